#pragma once

#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>

// One listed project.
struct ProjectInfo
{
    QString id; // the folder name
    QString name;
    QDateTime modified; // of "project.json"
    QImage thumbnail;   // null when there is none
    bool damaged = false; // its "project.json" is there but does not read as a JSON object
};

// The drawing editor's project store. Ids are single path segments; any other id behaves
// as a project that does not exist.
class ProjectStorageProvider
{
public:
    virtual ~ProjectStorageProvider() = default;

    // Every folder with a "project.json", damaged ones marked; newest first.
    virtual QList<ProjectInfo> listProjects() = 0;
    virtual QString createProjectId(const QString& name) = 0;
    // Writes "project.json", "reference.png" (removed for a null image) and, when not null,
    // "thumbnail.png"; false, with the reason in `error`, when any of them fails.
    virtual bool saveProject(const QString& id, const QJsonObject& project, const QImage& reference,
                             const QImage& thumbnail, QString* error = nullptr) = 0;
    // An empty object when the project is missing or damaged; for a damaged one `error`
    // (optional) says why, in Spanish, else it stays as it was. `reference` (optional)
    // receives "reference.png", null when there is none.
    virtual QJsonObject loadProject(const QString& id, QImage* reference,
                                    QString* error = nullptr) = 0;
    virtual bool deleteProject(const QString& id) = 0;
    // Keeps "project.json" as it is now beside it, as "project.json.original", unless that
    // copy is there already; for a file that did not read cleanly, before it is saved over.
    // False, with the reason in `error`, when the copy could not be made.
    virtual bool keepOriginal(const QString& id, QString* error = nullptr) = 0;
};
