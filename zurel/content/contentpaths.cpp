/*
 * Checks and builds bank paths as plain text: nothing here touches the disk, so a path that passes
 * need not exist.
 */
#include "zurel/content/contentpaths.h"

#include <QRegularExpression>
#include <QStringList>

namespace contentpaths {

bool isContainedRelativePath(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')))
        return false;
    // "C:..." is absolute or drive-relative on Windows; either leaves the folder.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        return false;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Splitting first makes only a whole segment count: "a/../b" is refused, while "a..b/c"
    // passes. An empty path passes too.
    const QStringList segments = path.split(separators);
    return !segments.contains(QStringLiteral(".."));
}

QString downloadedBankPath(const QString& instrumentId)
{
    return QStringLiteral("instruments/") + instrumentId + QStringLiteral(".sf2");
}

} // namespace contentpaths
