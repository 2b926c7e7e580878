/*
 * Stores each song as a project.json inside its own folder, the folder's name being the project's
 * id. Ids are made from song names by createProjectId(), and the methods that load, save, keep or
 * delete a project test the id before they build a path from it. Listing takes a quick look at
 * each file, while loading reads it whole and turns it into a Project. Loads and saves also file
 * the folder in the recents.
 */
#include "zurel/app/localstorageprovider.h"

#include "zurel/model/project.h"

#include "common/links.h"
#include "common/originalcopy.h"
#include "common/pathsegment.h"
#include "common/savefile.h"
#include "platform/platform.h"
#include "suite/archivoproyecto.h"
#include "suite/recientes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString kAppId = QStringLiteral("zurel");
const QString kProjectFile = QStringLiteral("project.json");
constexpr int kMaxBaseLength = 40;

// Any entry counts, a plain file or a dangling link included: a project folder cannot be
// created over it.
bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone, so such a link needs the
    // second test.
    return info.exists() || info.isSymLink();
}

const QString kNameKey = QStringLiteral("name");

QString tr(const char* text)
{
    return QCoreApplication::translate("LocalStorageProvider", text);
}

// Older versions kept projects in the application data folder. Names already taken under
// the new root stay behind, and so does the old folder then.
void moveOlderProjects(const QString& root)
{
    const QString oldRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                            + QStringLiteral("/proyectos");
    QDir oldDir(oldRoot);
    if (!oldDir.exists())
        return;
    // Only folders are collected. A loose file in the old root is not moved, and it keeps the
    // rmdir() at the end from succeeding.
    const QStringList names = oldDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        const QString target = root + QLatin1Char('/') + name;
        // A folder that cannot be renamed stays where it is and is tried again the next time a
        // provider is made with an empty root.
        if (!entryExists(target))
            QDir().rename(oldRoot + QLatin1Char('/') + name, target);
    }
    QDir().rmdir(oldRoot); // only succeeds when it is empty
}

} // namespace

LocalStorageProvider::LocalStorageProvider(const QString& root) : m_root(root)
{
    if (m_root.isEmpty()) {
        m_root = orvane::platform::documentsFolder() + QStringLiteral("/Zurel");
        // The root has to exist before the move, because rename() does not create the parent
        // folder of its target.
        QDir().mkpath(m_root);
        moveOlderProjects(m_root);
    }
    QDir().mkpath(m_root);
}

bool LocalStorageProvider::isAcceptedId(const QString& id)
{
    // An id is used as a folder name directly under the root, so it must be one path segment and
    // cannot lead into another folder.
    return orvane::isSinglePathSegment(id);
}

// Joins the two parts without testing the id; callers that take an id from outside call
// isAcceptedId() first.
QString LocalStorageProvider::projectFolder(const QString& id) const
{
    return m_root + QLatin1Char('/') + id;
}

QString LocalStorageProvider::createProjectId(const QString& name)
{
    // Each run of other characters becomes one underscore, accented letters included: "Canción 2"
    // turns into "canci_n_2". A name made up of such characters alone gives "_", so the default
    // below serves the empty name.
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]+"));
    QString base = name.toLower();
    base.replace(outside, QStringLiteral("_"));
    base.truncate(kMaxBaseLength);
    if (base.isEmpty())
        base = QStringLiteral("proyecto");

    QString id = base;
    // Counting starts at 2: with "vals" and "vals_2" taken the result is "vals_3". The suffix
    // comes after the truncation, so an id can be longer than kMaxBaseLength. No folder is created
    // here, so the same name gives the same id until something exists under it.
    for (int suffix = 2; entryExists(projectFolder(id)); ++suffix)
        id = base + QLatin1Char('_') + QString::number(suffix);
    return id;
}

QList<ProjectInfo> LocalStorageProvider::listProjects()
{
    QList<ProjectInfo> projects;
    const QFileInfoList folders =
        QDir(m_root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time);
    for (const QFileInfo& folder : folders) {
        const QString path = m_root + QLatin1Char('/') + folder.fileName();
        // Only the name is read, so a long song does not slow the list down.
        const murcano::VistazoProyecto look =
            murcano::ArchivoProyecto::vistazo(path + QLatin1Char('/') + kProjectFile, kNameKey);
        // A folder without a project file is not listed. A damaged file still gets its entry,
        // marked as damaged, with the id standing in when no name could be read.
        if (look.estado == murcano::EstadoArchivo::Falta)
            continue;
        ProjectInfo info;
        info.id = folder.fileName();
        info.name = look.nombre.value_or(info.id);
        info.modified = look.modificado;
        info.folder = path;
        info.damaged = look.estado == murcano::EstadoArchivo::Danado;
        projects.append(info);
    }
    return projects;
}

Project* LocalStorageProvider::loadProject(const QString& id, QObject* parent, QString* error,
                                           SongReadReport* report)
{
    if (!isAcceptedId(id))
        return nullptr;
    const QString folder = projectFolder(id);
    const QString file = folder + QLatin1Char('/') + kProjectFile;
    QJsonObject object;
    QString reason;
    const murcano::EstadoArchivo state = murcano::ArchivoProyecto::leer(file, &object, &reason);
    // The message prefers the song's name, which the quick look may still find in a damaged file,
    // and falls back to the id. The other refusals return null and leave `error` untouched.
    if (state == murcano::EstadoArchivo::Danado && error) {
        const QString name = murcano::ArchivoProyecto::vistazo(file, kNameKey).nombre.value_or(id);
        *error = tr("La obra «%1» está dañada y no la pude abrir: %2.").arg(name, reason);
    }
    if (state != murcano::EstadoArchivo::Legible)
        return nullptr;
    murcano::Recientes::registrarEnSesionActiva(folder, kAppId, false);
    return Project::fromJson(object, parent, report);
}

bool LocalStorageProvider::saveProject(const QString& id, const Project& project)
{
    if (!isAcceptedId(id))
        return false;
    const QString folder = projectFolder(id);
    // mkpath() also succeeds when the folder is already there, so a first save and a later one
    // take the same path.
    if (!QDir().mkpath(folder))
        return false;
    // Replaced whole or not at all: a full disk must not destroy the last save.
    const QByteArray text = QJsonDocument(project.toJson()).toJson(QJsonDocument::Indented);
    if (!orvane::saveFile(folder + QLatin1Char('/') + kProjectFile, text, nullptr, m_root))
        return false;
    // Reached only after a successful write, so a failed save does not touch the recents.
    murcano::Recientes::registrarEnSesionActiva(folder, kAppId, false);
    return true;
}

bool LocalStorageProvider::keepOriginal(const QString& id, QString* error)
{
    if (!isAcceptedId(id))
        return false;
    return orvane::keepOriginal(projectFolder(id) + QLatin1Char('/') + kProjectFile, m_root, error);
}

bool LocalStorageProvider::deleteProject(const QString& id)
{
    if (!isAcceptedId(id))
        return false;
    const QString folder = projectFolder(id);
    // isDir() follows links, so a linked project folder passes this test; an id without a folder
    // gives false.
    if (!QFileInfo(folder).isDir())
        return false;
    // A linked project folder: the link goes, what it points to stays.
    return orvane::removeFolderTree(folder);
}
