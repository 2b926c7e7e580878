#pragma once

#include <QString>

namespace tolvara {

// The first of the names from `raiz` down to `raiz`/`relativa` (`raiz` itself left out)
// that is a symbolic link, as a full path; empty when none is. A name that does not exist
// ends the walk: whatever is created below it is a real folder. `relativa` uses "/".
QString primerEnlace(const QString& raiz, const QString& relativa);

// "No pude guardar <ruta>: es un enlace.", the reason given for every refused link.
QString textoEnlace(const QString& ruta);

} // namespace tolvara
