#pragma once

#include <QDialog>
#include <QString>

class ProjectStorageProvider;
class QListWidget;

// The stored projects as thumbnails: the caller shows it modally and then reads
// requestedAction (1: start a new drawing, 2: open selectedProjectId).
class ProjectGallery : public QDialog
{
    Q_OBJECT

public:
    ProjectGallery(ProjectStorageProvider* storage, QWidget* parent);
    ~ProjectGallery() override;

    void reload();
    void openSelected();

    ProjectStorageProvider* storage = nullptr; // not owned
    QListWidget* list = nullptr;
    int requestedAction = 0; // 0 nothing chosen, 1 new project, 2 open selectedProjectId
    QString selectedProjectId;

private:
    void deleteCurrent();
};
