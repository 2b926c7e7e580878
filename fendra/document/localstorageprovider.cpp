/*
 * Keeps drawing projects on disk, one folder per project under `root`, with the JSON, the
 * reference picture and the thumbnail as separate files. An id is the folder's name, so loading,
 * saving, deleting and keeping the original check it with isValidId before projectDir makes a path
 * of it. Saving writes the files in turn and registers the folder in the recents last; loading
 * registers it when the object read is not empty. The class holds no state but the root, so
 * nothing has to be refreshed between calls.
 */
#include "fendra/document/localstorageprovider.h"

#include "fendra/document/imagefile.h"

#include "common/links.h"
#include "common/originalcopy.h"
#include "common/pathsegment.h"
#include "common/savefile.h"
#include "platform/platform.h"
#include "suite/archivoproyecto.h"
#include "suite/recientes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

namespace {

const QString kAppId = QStringLiteral("fendra");
const QString kProjectFile = QStringLiteral("project.json");
const QString kReferenceFile = QStringLiteral("reference.png");
const QString kThumbnailFile = QStringLiteral("thumbnail.png");
const QString kNameKey = QStringLiteral("projectName");
// The id's part before the hyphen and the 8 hexadecimal digits, in bytes of the folder
// name, as the music editor cuts its ids: file systems refuse names over 255 bytes.
constexpr qsizetype kMaxIdBaseBytes = 40;

// The longest start of `text` whose UTF-8 form has at most `maxBytes` bytes; a character
// is never split.
QString leadingUtf8(const QString& text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size()
                          && text.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                   : char32_t(text.at(i).unicode());
        // UTF-8 size by code point: "a" takes 1 byte, "ñ" (U+00F1) 2, "€" (U+20AC) 3 and a
        // surrogate pair 4. With `maxBytes` 2, "añ" is cut to "a", since 1 + 2 is over 2.
        const qsizetype size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

// The context string has to match the one in the translation files; without a match Qt returns the
// Spanish source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("LocalStorageProvider", text);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

LocalStorageProvider::LocalStorageProvider()
    : LocalStorageProvider(orvane::platform::documentsFolder() + QStringLiteral("/Fendra/proyectos"))
{
}

LocalStorageProvider::LocalStorageProvider(const QString& rootFolder) : root(rootFolder)
{
    QDir().mkpath(root);
}

bool LocalStorageProvider::isValidId(const QString& id)
{
    // On Windows a colon in a path can name a drive or an alternate data stream, so a single
    // segment is not enough.
    return orvane::isSinglePathSegment(id) && !id.contains(QLatin1Char(':'));
}

// Joins without checking; validate `id` first.
QString LocalStorageProvider::projectDir(const QString& id) const
{
    return root + QLatin1Char('/') + id;
}

QString LocalStorageProvider::createProjectId(const QString& name)
{
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]+"));
    QString id = name.toLower();
    // Each run of other characters becomes one hyphen: "Mi Dibujo ñ 2" gives "mi-dibujo-2". What
    // is left is ASCII, so the byte limit below is also a limit of 40 characters, and the whole id
    // has at most 40 + 1 + 8 = 49.
    id.replace(outside, QStringLiteral("-"));
    id = leadingUtf8(id, kMaxIdBaseBytes);
    if (id.isEmpty())
        id = QStringLiteral("proyecto");
    return id + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

bool LocalStorageProvider::saveProject(const QString& id, const QJsonObject& project,
                                       const QImage& reference, const QImage& thumbnail,
                                       QString* error)
{
    if (!isValidId(id)) {
        setError(error, tr("El identificador del proyecto no es válido."));
        return false;
    }
    const QString dir = projectDir(id);
    if (!QDir().mkpath(dir)) {
        setError(error, tr("No se pudo crear la carpeta del proyecto."));
        return false;
    }

    // Each file is replaced whole or not at all, so a failed save leaves the previous one.
    QString reason;
    // The JSON goes first. If an image fails afterwards, the new JSON stays beside the earlier
    // images and the folder is not registered in the recents.
    if (!orvane::saveFile(dir + QLatin1Char('/') + kProjectFile, QJsonDocument(project).toJson(),
                          &reason, root)) {
        setError(error, tr("No se pudo guardar el proyecto: %1").arg(reason));
        return false;
    }
    const QString referencePath = dir + QLatin1Char('/') + kReferenceFile;
    if (reference.isNull()) {
        // Without this the next load would bring back a picture the project no longer has.
        QFile::remove(referencePath);
    } else if (!imagefile::savePng(referencePath, reference, &reason, root)) {
        setError(error, tr("No se pudo guardar la imagen de referencia: %1").arg(reason));
        return false;
    }
    // A null thumbnail leaves the one already on disk, unlike a null reference.
    if (!thumbnail.isNull()
        && !imagefile::savePng(dir + QLatin1Char('/') + kThumbnailFile, thumbnail, &reason, root)) {
        setError(error, tr("No se pudo guardar la miniatura: %1").arg(reason));
        return false;
    }
    murcano::Recientes::registrarEnSesionActiva(dir, kAppId, false);
    return true;
}

QJsonObject LocalStorageProvider::loadProject(const QString& id, QImage* reference,
                                              QString* error)
{
    if (!isValidId(id))
        return QJsonObject();
    const QString dir = projectDir(id);
    const QString file = dir + QLatin1Char('/') + kProjectFile;
    QJsonObject project;
    QString reason;
    const murcano::EstadoArchivo state = murcano::ArchivoProyecto::leer(file, &project, &reason);
    // A missing project returns with `reference` and `error` untouched, just as an invalid id
    // does.
    if (state == murcano::EstadoArchivo::Falta)
        return QJsonObject();
    if (state == murcano::EstadoArchivo::Danado && error) {
        // The message shows the project's name if the peek can still find it in the damaged file,
        // else the id.
        const QString name =
            murcano::ArchivoProyecto::vistazo(file, kNameKey).nombre.value_or(id);
        *error = tr("El proyecto «%1» está dañado y no se pudo abrir: %2.").arg(name, reason);
    }
    if (reference)
        *reference = QImage(dir + QLatin1Char('/') + kReferenceFile);
    // A damaged project stays out of the recents, and so does a file holding just "{}".
    if (!project.isEmpty())
        murcano::Recientes::registrarEnSesionActiva(dir, kAppId, false);
    return project;
}

QList<ProjectInfo> LocalStorageProvider::listProjects()
{
    QList<ProjectInfo> projects;
    // QDir::Time puts the most recently modified folders first, and the list keeps that order.
    const QFileInfoList folders =
        QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time);
    for (const QFileInfo& folder : folders) {
        // Only the name is read; the shapes that follow it can be long.
        const murcano::VistazoProyecto look = murcano::ArchivoProyecto::vistazo(
            folder.absoluteFilePath() + QLatin1Char('/') + kProjectFile, kNameKey);
        if (look.estado == murcano::EstadoArchivo::Falta)
            continue;
        ProjectInfo info;
        info.id = folder.fileName();
        info.name = look.nombre.value_or(info.id);
        info.modified = look.modificado;
        info.damaged = look.estado == murcano::EstadoArchivo::Danado;
        info.thumbnail = QImage(folder.absoluteFilePath() + QLatin1Char('/') + kThumbnailFile);
        projects.append(info);
    }
    return projects;
}

bool LocalStorageProvider::deleteProject(const QString& id)
{
    // This check guards the whole store: an empty id would make projectDir return the root itself,
    // and ".." its parent, and the tree removal would take everything there.
    if (!isValidId(id))
        return false;
    return orvane::removeFolderTree(projectDir(id));
}

bool LocalStorageProvider::keepOriginal(const QString& id, QString* error)
{
    if (!isValidId(id)) {
        setError(error, tr("El identificador del proyecto no es válido."));
        return false;
    }
    return orvane::keepOriginal(projectDir(id) + QLatin1Char('/') + kProjectFile, root, error);
}
