// A member's recent files ("recientes/<member>.json"): filing a project puts it first and
// keeps every other entry the file held (up to the limit), and a file that is not JSON at
// all survives somewhere in the recents folder.
#include "fuzzsupport.h"

#include "suite/recientes.h"
#include "suite/sesion.h"

#include <QDir>
#include <QFileInfo>

namespace {

using murcano::ArchivoReciente;
using murcano::Recientes;

const QString kClave = QStringLiteral("integrante-1");

// To the second, as the file holds the date.
bool mismas(const ArchivoReciente& a, const ArchivoReciente& b)
{
    return a.ruta == b.ruta && a.app == b.app && a.temporal == b.temporal
           && a.ultimoUso.toString(Qt::ISODate) == b.ultimoUso.toString(Qt::ISODate);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString ruta = Recientes::rutaArchivo(kClave);
    const QString carpeta = QFileInfo(ruta).absolutePath();
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta);
    const QByteArray original = fuzzsupport::bytes(data, size);
    fuzzsupport::writeInput(ruta, original);

    const QList<ArchivoReciente> antes = Recientes::listar(kClave);
    ArchivoReciente entrada;
    entrada.ruta = QStringLiteral("/home/alumno/Zurel/cancion");
    entrada.app = QStringLiteral("zurel");
    entrada.ultimoUso = QDateTime(QDate(2030, 3, 4), QTime(10, 0));
    QString error;
    FUZZ_CHECK(Recientes::registrar(kClave, entrada, &error), error);

    QList<ArchivoReciente> esperadas{entrada};
    for (const ArchivoReciente& vieja : antes) {
        if (vieja.ruta != entrada.ruta && esperadas.size() < Recientes::kMaximo)
            esperadas.append(vieja);
    }
    const QList<ArchivoReciente> despues = Recientes::listar(kClave);
    FUZZ_CHECK(despues.size() == esperadas.size(),
               QStringLiteral("%1 entries expected, %2 read").arg(esperadas.size()).arg(despues.size()));
    for (qsizetype i = 0; i < despues.size(); ++i)
        FUZZ_CHECK(mismas(despues[i], esperadas[i]), esperadas[i].ruta);

    FUZZ_CHECK(fuzzsupport::keptIfDamaged(original, murcano::Sesion::dirDatos()),
               QStringLiteral("a damaged recents file was overwritten"));
    return 0;
}
