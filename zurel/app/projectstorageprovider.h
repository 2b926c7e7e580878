#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class Project;
class QObject;
struct SongReadReport;

// One listed project.
struct ProjectInfo
{
    QString id;         // the folder name
    QString name;       // "name" of its "project.json", else the id
    QDateTime modified; // of "project.json"
    QString folder;     // full path of the project folder
    bool damaged = false; // its "project.json" is there but does not read as a JSON object
};

// The music editor's project store. An id is one path segment (not empty, no "/" or "\",
// neither "." nor ".."); any other id is refused before a file is touched.
class ProjectStorageProvider
{
public:
    virtual ~ProjectStorageProvider() = default;

    // Every folder with a "project.json", damaged ones marked, newest folder first.
    virtual QList<ProjectInfo> listProjects() = 0;
    // A new project parented to `parent`; null for a refused id, a missing project or a
    // damaged file. For a damaged one `error` says why, in Spanish; else it stays as it was.
    // `report` (optional) receives what the song's reader replaced with defaults.
    virtual Project* loadProject(const QString& id, QObject* parent, QString* error = nullptr,
                                 SongReadReport* report = nullptr) = 0;
    // True only when the whole file was written; the previous save survives a failure.
    virtual bool saveProject(const QString& id, const Project& project) = 0;
    // Keeps "project.json" as it is now beside it, as "project.json.original", unless that
    // copy is there already; for a file that did not read cleanly, before it is saved over.
    // False, with the reason in `error`, when the copy could not be made.
    virtual bool keepOriginal(const QString& id, QString* error = nullptr) = 0;
    virtual bool deleteProject(const QString& id) = 0;
    // An unused id derived from the display name; nothing is created.
    virtual QString createProjectId(const QString& name) = 0;
    // The root, "/" and the id as given; the empty id names the root itself.
    virtual QString projectFolder(const QString& id) const = 0;
};
