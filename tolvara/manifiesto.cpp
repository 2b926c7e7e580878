#include "manifiesto.h"

#include "common/jsonread.h"
#include "common/pathsegment.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tolvara {

QList<Actualizacion> actualizacionesPendientes(const QMap<QString, QString>& instaladas,
                                               const QByteArray& manifiesto)
{
    const QJsonObject remoto = QJsonDocument::fromJson(manifiesto).object();
    QList<Actualizacion> pendientes;
    for (auto it = instaladas.cbegin(); it != instaladas.cend(); ++it) {
        const QString nueva = jsonread::toString(remoto.value(it.key()));
        // The version names the package file under the download address; one with a
        // separator (or "..") would fetch something else from the server.
        if (nueva == it.value() || !orvane::isSinglePathSegment(nueva))
            continue;
        pendientes.append(Actualizacion{it.key(), it.value(), nueva});
    }
    return pendientes;
}

} // namespace tolvara
