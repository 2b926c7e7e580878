// The updater's journal, "actualizacion-en-curso.json", as the next start finds it: the
// recovery finishes or undoes what it names, and touches nothing outside the launcher's
// folder, whatever the file says.
#include "fuzzsupport.h"

#include "tolvara/actualizador.h"
#include "tolvara/diarioactualizacion.h"

#include <QDir>

namespace {

// The launcher's folder with an installed app, beside a folder of someone else's files.
struct Escena
{
    QString dirApp;
    QString fuera;
};

Escena preparar(const QString& raiz)
{
    QDir(raiz).removeRecursively();
    Escena escena{raiz + QStringLiteral("/lanzador"), raiz + QStringLiteral("/fuera")};
    QDir().mkpath(escena.dirApp + QStringLiteral("/Zurel/resources"));
    QDir().mkpath(escena.fuera);
    fuzzsupport::writeInput(escena.dirApp + QStringLiteral("/versiones.json"),
                            R"({"zurel": "0.3"})");
    fuzzsupport::writeInput(escena.dirApp + QStringLiteral("/Zurel/zurel"), "programa viejo");
    fuzzsupport::writeInput(escena.dirApp + QStringLiteral("/Zurel/zurel.0123abcd.nuevo"),
                            "programa nuevo");
    fuzzsupport::writeInput(escena.dirApp + QStringLiteral("/Zurel/resources/a.json"), "{}");
    fuzzsupport::writeInput(escena.fuera + QStringLiteral("/ajeno.txt"), "de otro");
    return escena;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Escena escena = preparar(fuzzsupport::workDir() + QStringLiteral("/escena"));
    const QStringList fueraAntes = fuzzsupport::entriesUnder(escena.fuera);
    fuzzsupport::writeInput(tolvara::DiarioActualizacion::ruta(escena.dirApp),
                            fuzzsupport::bytes(data, size));

    tolvara::Actualizador::recuperarInstalacion(escena.dirApp);

    FUZZ_CHECK(fuzzsupport::entriesUnder(escena.fuera) == fueraAntes,
               fuzzsupport::entriesUnder(escena.fuera).join(QLatin1Char(',')));
    FUZZ_CHECK(fuzzsupport::readFile(escena.fuera + QStringLiteral("/ajeno.txt")) == "de otro",
               QStringLiteral("ajeno.txt"));
    const QStringList raiz = fuzzsupport::entriesUnder(fuzzsupport::workDir() + QStringLiteral("/escena"));
    for (const QString& entrada : raiz)
        FUZZ_CHECK(entrada.startsWith(QLatin1String("lanzador")) || entrada.startsWith(QLatin1String("fuera")),
                   entrada);
    return 0;
}
