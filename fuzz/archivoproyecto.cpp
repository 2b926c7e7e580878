// The quick look at a saved project's file (the launcher's lists read only the name) beside
// the whole read the editors open it with: the look never calls damaged what the whole read
// opens, and finds no name where the file has none.
#include "fuzzsupport.h"

#include "suite/archivoproyecto.h"

#include <QJsonObject>

using murcano::ArchivoProyecto;
using murcano::EstadoArchivo;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString ruta = fuzzsupport::workDir() + QStringLiteral("/project.json");
    fuzzsupport::writeInput(ruta, fuzzsupport::bytes(data, size));

    QJsonObject objeto;
    QString motivo;
    const EstadoArchivo entero = ArchivoProyecto::leer(ruta, &objeto, &motivo);
    FUZZ_CHECK(entero != EstadoArchivo::Falta, ruta);
    FUZZ_CHECK(entero == EstadoArchivo::Legible || !motivo.isEmpty(),
               QStringLiteral("a damaged file without a reason"));

    // The song's key and the drawing's.
    for (const QString& clave : {QStringLiteral("name"), QStringLiteral("projectName")}) {
        const murcano::VistazoProyecto vistazo = ArchivoProyecto::vistazo(ruta, clave);
        if (entero != EstadoArchivo::Legible)
            continue;
        FUZZ_CHECK(vistazo.estado == EstadoArchivo::Legible, clave);
        // A key written twice is read by the look at its first place and by the whole read
        // at its last, so the names themselves are not compared.
        if (!objeto.contains(clave))
            FUZZ_CHECK(!vistazo.nombre, clave + QStringLiteral(": ") + *vistazo.nombre);
    }
    return 0;
}
