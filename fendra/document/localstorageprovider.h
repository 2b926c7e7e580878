#pragma once

#include "fendra/document/projectstorageprovider.h"

// Projects as folders under "Fendra/proyectos" in the user's documents. Every save and
// every load that finds a project registers the folder in the active session's recents.
class LocalStorageProvider : public ProjectStorageProvider
{
public:
    LocalStorageProvider();
    // A store over another root; the program always uses the documents folder.
    explicit LocalStorageProvider(const QString& root);

    QList<ProjectInfo> listProjects() override;
    QString createProjectId(const QString& name) override;
    bool saveProject(const QString& id, const QJsonObject& project, const QImage& reference,
                     const QImage& thumbnail, QString* error = nullptr) override;
    QJsonObject loadProject(const QString& id, QImage* reference,
                            QString* error = nullptr) override;
    bool deleteProject(const QString& id) override;
    bool keepOriginal(const QString& id, QString* error = nullptr) override;

    // Not empty, not "." or "..", no "/", "\" or ":".
    static bool isValidId(const QString& id);
    QString projectDir(const QString& id) const;

    const QString root;
};
