// The launcher's "versiones.json" and the update server's manifest. The input holds both,
// the local file first, split at the first NUL byte. Every update offered downloads from
// under the package base address and nowhere else.
#include "fuzzsupport.h"

#include "tolvara/direccionpaquete.h"
#include "tolvara/manifiesto.h"
#include "tolvara/ofertaactualizacion.h"
#include "tolvara/versioneslocales.h"

#include <QUrl>

namespace {

const QUrl kDescargas(QStringLiteral("https://actualizaciones.escuela.example:8443/orvane/paquetes"));

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzzsupport::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QByteArray locales = split < 0 ? input : input.left(split);
    const QByteArray manifiesto = split < 0 ? QByteArray() : input.mid(split + 1);

    const QList<tolvara::Actualizacion> pendientes =
        tolvara::actualizacionesPendientes(tolvara::versionesDelTexto(locales), manifiesto);
    tolvara::textoOferta(pendientes);
    for (const tolvara::Actualizacion& pendiente : pendientes) {
        const QUrl paquete = tolvara::direccionPaquete(kDescargas, pendiente.componente, pendiente.nueva);
        // As a server sees the path: with "." and ".." segments resolved.
        const QString ruta = QUrl(paquete.toString(QUrl::NormalizePathSegments)).path();
        FUZZ_CHECK(paquete.scheme() == kDescargas.scheme() && paquete.host() == kDescargas.host()
                       && paquete.port() == kDescargas.port() && !paquete.hasQuery()
                       && !paquete.hasFragment()
                       && ruta.startsWith(kDescargas.path() + QLatin1Char('/')),
                   paquete.toString());
    }
    return 0;
}
