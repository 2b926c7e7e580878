#include "zurel/app/localstorageprovider.h"

#include "zurel/model/project.h"

#include "common/links.h"
#include "common/pathsegment.h"
#include "common/savefile.h"
#include "platform/platform.h"
#include "suite/recientes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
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
    return info.exists() || info.isSymLink();
}

// The parsed "project.json" of a folder; false when it cannot be read or is not an object.
bool readProjectObject(const QString& folder, QJsonObject* object)
{
    QFile file(folder + QLatin1Char('/') + kProjectFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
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
    const QStringList names = oldDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        const QString target = root + QLatin1Char('/') + name;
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
        QDir().mkpath(m_root);
        moveOlderProjects(m_root);
    }
    QDir().mkpath(m_root);
}

bool LocalStorageProvider::isAcceptedId(const QString& id)
{
    return orvane::isSinglePathSegment(id);
}

QString LocalStorageProvider::projectFolder(const QString& id) const
{
    return m_root + QLatin1Char('/') + id;
}

QString LocalStorageProvider::createProjectId(const QString& name)
{
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]+"));
    QString base = name.toLower();
    base.replace(outside, QStringLiteral("_"));
    base.truncate(kMaxBaseLength);
    if (base.isEmpty())
        base = QStringLiteral("proyecto");

    QString id = base;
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
        QJsonObject object;
        if (!readProjectObject(path, &object))
            continue;
        ProjectInfo info;
        info.id = folder.fileName();
        const QJsonValue name = object.value(QStringLiteral("name"));
        info.name = name.isString() ? name.toString() : info.id;
        info.modified = QFileInfo(path + QLatin1Char('/') + kProjectFile).lastModified();
        info.folder = path;
        projects.append(info);
    }
    return projects;
}

Project* LocalStorageProvider::loadProject(const QString& id, QObject* parent)
{
    if (!isAcceptedId(id))
        return nullptr;
    const QString folder = projectFolder(id);
    QJsonObject object;
    if (!readProjectObject(folder, &object))
        return nullptr;
    murcano::Recientes::registrarEnSesionActiva(folder, kAppId, false);
    return Project::fromJson(object, parent);
}

bool LocalStorageProvider::saveProject(const QString& id, const Project& project)
{
    if (!isAcceptedId(id))
        return false;
    const QString folder = projectFolder(id);
    if (!QDir().mkpath(folder))
        return false;
    // Replaced whole or not at all: a full disk must not destroy the last save.
    const QByteArray text = QJsonDocument(project.toJson()).toJson(QJsonDocument::Indented);
    if (!orvane::saveFile(folder + QLatin1Char('/') + kProjectFile, text, nullptr, m_root))
        return false;
    murcano::Recientes::registrarEnSesionActiva(folder, kAppId, false);
    return true;
}

bool LocalStorageProvider::deleteProject(const QString& id)
{
    if (!isAcceptedId(id))
        return false;
    const QString folder = projectFolder(id);
    if (!QFileInfo(folder).isDir())
        return false;
    // A linked project folder: the link goes, what it points to stays.
    return orvane::removeFolderTree(folder);
}
