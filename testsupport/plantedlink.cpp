/*
 * Fills a victim folder, records its contents and puts a link to it where a store is about to
 * write. Later the folder is read again the same way and compared with that record, so plant must
 * have succeeded before victimUntouched says anything useful.
 */
#include "testsupport/plantedlink.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

namespace {

// Every file below a folder by relative path, links not entered.
QMap<QString, QByteArray> contents(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        // A folder is recorded with a trailing slash, so "a/" turning into an empty file "a"
        // counts as a change.
        if (info.isDir() && !info.isSymLink()) {
            files.insert(name + QLatin1Char('/'), QByteArray());
            continue;
        }
        QFile file(info.filePath());
        // The marker keeps a file that cannot be opened distinct from an empty one.
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

PlantedLink::PlantedLink(const QString& scratch)
    : m_victim(scratch + QStringLiteral("/otro-usuario"))
{
}

bool PlantedLink::plant(At at, const QString& path, bool victimHasFile)
{
    const QString name = QFileInfo(path).fileName();
    if (!QDir().mkpath(m_victim)
        || (victimHasFile
            && !writeFile(m_victim + QLatin1Char('/') + name, "datos de otro usuario\n"))
        || !writeFile(m_victim + QStringLiteral("/vecino.txt"), "no se toca\n"))
        return false;
    // Recorded before the link exists, so a change made through the link can never be part of the
    // record.
    m_planted = contents(m_victim);
    if (at == At::File) {
        return QDir().mkpath(QFileInfo(path).path())
               && QFile::link(m_victim + QLatin1Char('/') + name, path);
    }
    // For /s/a/b.txt this makes /s only and then links /s/a to the victim, as the link needs a
    // free name.
    const QString folder = QFileInfo(path).path();
    return QDir().mkpath(QFileInfo(folder).path()) && !QFileInfo::exists(folder)
           && QFile::link(m_victim, folder);
}

bool PlantedLink::victimUntouched(QString* difference) const
{
    const QMap<QString, QByteArray> now = contents(m_victim);
    if (now == m_planted)
        return true;
    if (difference) {
        QStringList names = now.keys();
        // Names only in the record are files deleted since; now.keys() alone would leave them out
        // of the message.
        for (const QString& name : m_planted.keys()) {
            if (!names.contains(name))
                names.append(name);
        }
        QStringList changed;
        for (const QString& name : std::as_const(names)) {
            if (now.value(name, "<missing>") != m_planted.value(name, "<missing>"))
                changed.append(name);
        }
        *difference = QStringLiteral("changed in the victim folder: ") + changed.join(QStringLiteral(", "));
    }
    return false;
}

} // namespace testsupport
