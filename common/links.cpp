/*
 * Finds links on the way to a file in a store and removes folder trees without following them. The
 * checks look at the disk at the moment of the call, so their answer holds for that moment.
 */
#include "common/links.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvane {

bool isLink(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() || info.isJunction();
}

QString firstLinkBelow(const QString& root, const QString& relative)
{
    QString current = root;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        if (isLink(current))
            return current;
        if (!QFileInfo::exists(current))
            return QString();
    }
    return QString();
}

QString linkRefusedText(const QString& path)
{
    return QCoreApplication::translate("orvane", "No pude guardar %1: es un enlace.").arg(path);
}

// With root "/d/Zurel" and path "/d/Zurel/a/b/project.json", `relative` is "a/b", and the walk
// tests "/d/Zurel/a" and then "/d/Zurel/a/b".
bool linkedFolderOnTheWay(const QString& path, const QString& storeRoot)
{
    if (storeRoot.isEmpty())
        return false;
    const QString root = QDir::cleanPath(QFileInfo(storeRoot).absoluteFilePath());
    const QString folder = QFileInfo(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).path();
    const QString relative = QDir(root).relativeFilePath(folder);
    if (relative == QLatin1String("."))
        return false;
    // relativeFilePath returns an absolute path when the two are on different Windows drives, so
    // that form also means outside the root.
    if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../"))
        || QDir::isAbsolutePath(relative))
        return true;
    return !firstLinkBelow(root, relative).isEmpty();
}

bool removeFolderTree(const QString& path)
{
    // QDir::removeRecursively removes the links it meets inside, but empties the folder a
    // link at the top leads to. A junction goes with rmdir, a symbolic link with remove.
    if (isLink(path))
        return QFile::remove(path) || QDir().rmdir(path);
    return QDir(path).removeRecursively();
}

} // namespace orvane
