#pragma once

#include "actualizacion.h"

#include <QList>
#include <QString>

namespace tolvara {

// "Tolvara" for the component "launcher"; any other id with its first letter upper-cased.
QString nombreComponente(const QString& componente);

// The text of the update offer, one line per pending update.
QString textoOferta(const QList<Actualizacion>& pendientes);

} // namespace tolvara
