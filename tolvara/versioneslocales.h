#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace tolvara {

// "versiones.json" in the launcher's folder: component id -> installed version text.
QString archivoVersiones(const QString& dirApp);

// A missing or unreadable file, or one that is not a JSON object, reads as no entry; a
// value that is not a string as an empty version.
QMap<QString, QString> leerVersiones(const QString& dirApp);
// The same rules over the file's bytes.
QMap<QString, QString> versionesDelTexto(const QByteArray& contenido);

// Rewrites the file, indented and through the checked save, with `componente` set to
// `version`, or left out when `version` is empty (std::nullopt).
bool guardarVersion(const QString& dirApp, const QString& componente,
                    const std::optional<QString>& version, QString* error = nullptr);

} // namespace tolvara
