#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace orvane {

// Writes a file through QSaveFile so a reader sees either the old file or the whole new
// one. Every write is checked and the buffer is flushed before the commit: Qt 6.4's
// commit() reports success when its last buffered flush fails, leaving a truncated file.
// On any failure the temporary file is discarded, the old file stays and `error` (when
// given) receives the system's reason.
bool saveFile(const QString& path, const QByteArray& data, QString* error = nullptr);

// The same, with the bytes produced by `write` (for example QImage::save on the device).
// `write` returns false when it could not produce every byte.
bool saveFileWith(const QString& path, const std::function<bool(QIODevice&)>& write,
                  QString* error = nullptr);

} // namespace orvane
