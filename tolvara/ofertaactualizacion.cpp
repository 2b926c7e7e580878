/*
 * Words the update offer: each pending update becomes a line named through nombreComponente, and
 * the joined lines fill the message. An empty list still gives the whole message.
 */
#include "ofertaactualizacion.h"

#include "tolvaratr.h"

#include <QStringList>

namespace tolvara {

QString nombreComponente(const QString& componente)
{
    if (componente == QLatin1String("launcher"))
        return QStringLiteral("Tolvara");
    if (componente.isEmpty())
        return componente;
    return componente.left(1).toUpper() + componente.mid(1);
}

QString textoOferta(const QList<Actualizacion>& pendientes)
{
    QStringList lineas;
    for (const Actualizacion& pendiente : pendientes) {
        // One arg call fills all three places, so a "%2" inside a version is not taken for a
        // placeholder.
        lineas.append(Tr::tr("%1: de la %2 a la %3")
                          .arg(nombreComponente(pendiente.componente), pendiente.actual,
                               pendiente.nueva));
    }
    return Tr::tr("Hay versiones nuevas para bajar:\n\n%1\n\nSe bajan solo las partes que "
                  "cambiaron. Si ahora no es buen momento, te lo volvemos a ofrecer la próxima "
                  "vez que abras Tolvara.")
        .arg(lineas.join(QLatin1Char('\n')));
}

} // namespace tolvara
