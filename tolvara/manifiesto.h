#pragma once

#include "actualizacion.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace tolvara {

// The updates the server's manifest offers: every installed component whose version in the
// manifest is text and differs (an older one counts too). A version must be one path
// segment (not empty, no "/" or "\\", not "." or ".."), since it names the package file.
// A manifest that is not a JSON object offers none.
QList<Actualizacion> actualizacionesPendientes(const QMap<QString, QString>& instaladas,
                                               const QByteArray& manifiesto);

} // namespace tolvara
