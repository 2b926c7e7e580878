#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Writes `bytes` as the whole file, making its folder first; false when that fails.
bool writeBytes(const QString& path, const QByteArray& bytes);
// The whole file; a null array when it cannot be read.
QByteArray readBytes(const QString& path);

} // namespace testsupport
