#include "manifiesto.h"

#include "common/jsonread.h"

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
        if (nueva.isEmpty() || nueva == it.value())
            continue;
        pendientes.append(Actualizacion{it.key(), it.value(), nueva});
    }
    return pendientes;
}

} // namespace tolvara
