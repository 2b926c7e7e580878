// The local profiles ("perfiles.json"): creating a profile keeps every profile the file
// held, and a file that is not JSON at all survives somewhere in the data folder.
#include "fuzzsupport.h"

#include "suite/perfiles.h"
#include "suite/sesion.h"

#include <QDir>

namespace {

using murcano::Perfil;
using murcano::PerfilesLocales;

bool mismos(const Perfil& a, const Perfil& b)
{
    return a.id == b.id && a.nombre == b.nombre && a.color == b.color;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString datos = murcano::Sesion::dirDatos();
    QDir(datos).removeRecursively();
    QDir().mkpath(datos);
    const QByteArray original = fuzzsupport::bytes(data, size);
    fuzzsupport::writeInput(PerfilesLocales::rutaArchivo(), original);

    const QList<Perfil> antes = PerfilesLocales::listar();
    QString error;
    const Perfil nuevo = PerfilesLocales::crear(QStringLiteral("Nuevo perfil"), &error);
    FUZZ_CHECK(!nuevo.isEmpty(), error);
    const QList<Perfil> despues = PerfilesLocales::listar();
    FUZZ_CHECK(despues.size() == antes.size() + 1 && mismos(despues.last(), nuevo),
               QStringLiteral("%1 profiles before, %2 after").arg(antes.size()).arg(despues.size()));
    for (qsizetype i = 0; i < antes.size(); ++i)
        FUZZ_CHECK(mismos(despues[i], antes[i]), antes[i].id);

    FUZZ_CHECK(fuzzsupport::keptIfDamaged(original, datos),
               QStringLiteral("a damaged perfiles.json was overwritten"));
    return 0;
}
