#pragma once

#include "zurel/app/projectstorageprovider.h"

// Projects as folders under a root, by default "Zurel" in the user's documents. Every
// successful load and save files the folder in the active work session's recents.
class LocalStorageProvider : public ProjectStorageProvider
{
public:
    // The empty root selects the documents folder and moves over the projects that older
    // versions kept in the application data folder.
    explicit LocalStorageProvider(const QString& root);

    QList<ProjectInfo> listProjects() override;
    Project* loadProject(const QString& id, QObject* parent, QString* error = nullptr,
                         SongReadReport* report = nullptr) override;
    bool saveProject(const QString& id, const Project& project) override;
    bool keepOriginal(const QString& id, QString* error = nullptr) override;
    bool deleteProject(const QString& id) override;
    QString createProjectId(const QString& name) override;
    QString projectFolder(const QString& id) const override;

    QString root() const { return m_root; }

    static bool isAcceptedId(const QString& id);

private:
    QString m_root;
};
