/*
 * Appends the package name to the decoded base path and lets QUrl do the encoding: "/d",
 * "launcher" and "1.2" give "/d/launcher-1.2.zip".
 */
#include "direccionpaquete.h"

namespace tolvara {

QUrl direccionPaquete(const QUrl& descargas, const QString& componente, const QString& version)
{
    QString ruta = descargas.path(QUrl::FullyDecoded);
    if (!ruta.endsWith(QLatin1Char('/')))
        ruta += QLatin1Char('/');
    ruta += componente + QLatin1Char('-') + version + QStringLiteral(".zip");
    QUrl direccion = descargas;
    direccion.setPath(ruta, QUrl::DecodedMode);
    return direccion;
}

} // namespace tolvara
