#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace tolvara {

// One pending update of an installed component.
struct Actualizacion
{
    QString componente; // "launcher" or a suite app id, as in "versiones.json"
    QString actual;     // installed version
    QString nueva;      // version named by the manifest

    bool operator==(const Actualizacion& otra) const
    {
        return componente == otra.componente && actual == otra.actual && nueva == otra.nueva;
    }
};

} // namespace tolvara

Q_DECLARE_METATYPE(tolvara::Actualizacion)
