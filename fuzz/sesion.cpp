// The work session ("sesion.json"): a session that loads saves and reloads to the same
// session, and filing a project under its members writes only their recents files in the
// data folder.
#include "fuzzsupport.h"

#include "suite/recientes.h"
#include "suite/reloj.h"
#include "suite/sesion.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

using murcano::Integrante;
using murcano::Sesion;

// The seed sessions start around this time; a fixed clock keeps them valid on any day.
const QDateTime kAhora(QDate(2030, 3, 4), QTime(10, 0));

// Dates as the file holds them: to the second.
QString enArchivo(const QDateTime& fecha)
{
    return fecha.toString(Qt::ISODate);
}

bool mismosIntegrantes(const QList<Integrante>& a, const QList<Integrante>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].nombre != b[i].nombre || a[i].color != b[i].color)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    murcano::reloj::fijarParaPruebas([] { return kAhora; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString datos = Sesion::dirDatos();
    QDir(datos + QStringLiteral("/recientes")).removeRecursively();
    fuzzsupport::writeInput(Sesion::rutaArchivo(), fuzzsupport::bytes(data, size));
    const QStringList antes = fuzzsupport::entriesUnder(fuzzsupport::workDir());

    const std::unique_ptr<Sesion> sesion(Sesion::cargar(nullptr));
    if (!sesion)
        return 0;

    QString error;
    FUZZ_CHECK(sesion->guardar(&error), error);
    const std::unique_ptr<Sesion> otra(Sesion::cargar(nullptr));
    FUZZ_CHECK(otra, QStringLiteral("a saved session did not load again"));
    FUZZ_CHECK(otra->modo == sesion->modo && otra->grupo == sesion->grupo
                   && enArchivo(otra->inicio) == enArchivo(sesion->inicio)
                   && enArchivo(otra->ultimaActividad) == enArchivo(sesion->ultimaActividad)
                   && otra->duracionEstimadaMin == sesion->duracionEstimadaMin
                   && mismosIntegrantes(otra->integrantes, sesion->integrantes),
               QStringLiteral("the session changed on its way through the file"));

    murcano::Recientes::registrarEnSesionActiva(QStringLiteral("/home/alumno/Zurel/cancion"),
                                                QStringLiteral("zurel"), false);
    const QString recientes = QDir(fuzzsupport::workDir()).relativeFilePath(datos)
                              + QStringLiteral("/recientes");
    for (const QString& entrada : fuzzsupport::entriesUnder(fuzzsupport::workDir())) {
        if (antes.contains(entrada) || entrada == recientes)
            continue;
        FUZZ_CHECK(entrada.startsWith(recientes + QLatin1Char('/'))
                       && entrada.endsWith(QStringLiteral(".json"))
                       && !entrada.mid(recientes.size() + 1).contains(QLatin1Char('/')),
                   entrada);
    }
    return 0;
}
