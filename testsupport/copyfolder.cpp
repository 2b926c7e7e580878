/*
 * Copies a folder tree file by file, stopping at the first failure and leaving what was already
 * copied.
 */
#include "copyfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

bool copyFolder(const QString& from, const QString& to, Links links)
{
    // Only files are visited, so a folder without any is not recreated.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return false;
        // QFile::copy and QFile::link both refuse an existing target.
        QFile::remove(target);
        const QFileInfo info(source);
        const bool copied = links == Links::Keep && info.isSymLink()
                                ? QFile::link(info.symLinkTarget(), target)
                                : QFile::copy(source, target);
        if (!copied)
            return false;
    }
    return true;
}

} // namespace testsupport
