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
// given) receives the system's reason in Spanish (FailureReason: "el disco está lleno").
//
// QSaveFile writes through a link at the target name, so the save refuses a target that
// is a link and, for a store, any folder between `storeRoot` and the file that is one, with
// "No pude guardar %1: es un enlace.". The root itself is trusted. A path the user chose
// (an export) has no root: only the target is checked.
bool saveFile(const QString& path, const QByteArray& data, QString* error = nullptr,
              const QString& storeRoot = QString());

// The same, with the bytes produced by `write` (for example QImage::save on the device).
// `write` returns false when it could not produce every byte.
bool saveFileWith(const QString& path, const std::function<bool(QIODevice&)>& write,
                  QString* error = nullptr, const QString& storeRoot = QString());

// The link rule of the saves alone, with their message: for a step that must not run
// through a link before a save (a damaged file set aside), or a caller that words its own
// failure message but must not hide a refused link.
bool checkSaveTarget(const QString& path, const QString& storeRoot, QString* error = nullptr);

} // namespace orvane
