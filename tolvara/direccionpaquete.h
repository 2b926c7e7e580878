#pragma once

#include <QString>
#include <QUrl>

namespace tolvara {

// The address of the package of `componente` in `version` under the base address
// `descargas`: its path plus "/" (unless already there) plus "<componente>-<version>.zip";
// scheme, authority, query and fragment stay as they are.
QUrl direccionPaquete(const QUrl& descargas, const QString& componente, const QString& version);

} // namespace tolvara
