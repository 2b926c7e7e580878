/*
 * Moves whole files to and from memory in one call.
 */
#include "testsupport/filebytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Opening with WriteOnly empties an existing file, and a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testsupport
