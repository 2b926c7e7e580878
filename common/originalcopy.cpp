/*
 * Keeps a file's bytes beside it under a second name, once: later calls find the copy and succeed
 * without reading the file.
 */
#include "common/originalcopy.h"

#include "common/links.h"
#include "common/savefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace orvane {

QString originalCopyPath(const QString& path)
{
    return path + QStringLiteral(".original");
}

bool keepOriginal(const QString& path, const QString& storeRoot, QString* error)
{
    const QString copy = originalCopyPath(path);
    // Must come before the isFile test, which follows links and would take a link to some file for
    // a copy already kept.
    if (isLink(copy)) {
        if (error)
            *error = linkRefusedText(copy);
        return false;
    }
    if (QFileInfo(copy).isFile())
        return true;
    QFile file(path);
    if (!file.exists())
        return true;
    const auto unreadable = [&] {
        if (error)
            *error = QCoreApplication::translate("orvane", "No pude leer %1: %2")
                         .arg(path, file.errorString());
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error; saved, that partial copy would count as the
    // original from then on.
    if (file.error() != QFileDevice::NoError)
        return unreadable();
    return saveFile(copy, bytes, error, storeRoot);
}

} // namespace orvane
