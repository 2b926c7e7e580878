// Times the launcher's start-up to its first paint with hyperfine, beside a bare Qt window
// in the same run, on no work session and on a saved one with 300 projects per editor and
// 4 members with 30 recents each; then the cost of the activity filter per mouse move and
// how often it writes the session file. Runs on the X server in DISPLAY, else offscreen.
#include "testsupport/temporaryhome.h"
#include "tolvara/ventanalauncher.h"

#include "platform/platform.h"
#include "suite/catalogo.h"
#include "suite/recientes.h"
#include "suite/reloj.h"
#include "suite/sesion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Must stay at or above kIntegrantes * kRecientes (4 * 30 = 120): the recents point at projects by
// number, and a smaller count would leave some of them pointing at folders that were not created.
constexpr int kProyectos = 300;
constexpr int kIntegrantes = 4;
constexpr int kRecientes = 30;
// Also the length of the simulated run: at one millisecond per move, 100000 moves are 100
// simulated seconds, enough for several 29 s intervals.
constexpr int kMovimientos = 100000;

// Creates the parent folders first, since QFile does not. An existing file is emptied, and a short
// write counts as a failure.
bool escribir(const QString& ruta, const QByteArray& datos)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) && archivo.write(datos) == datos.size();
}

// Zurel and Fendra installed as empty programs: the launcher only checks that they exist.
bool prepararLanzador(const QString& dirApp)
{
    // Folder and program name come from the catalogue, so the layout follows what the suite
    // declares for each id.
    for (const char* id : {"zurel", "fendra"}) {
        const murcano::AppInfo* app = murcano::appPorId(QString::fromLatin1(id));
        const QString programa = dirApp + QLatin1Char('/') + app->carpeta + QLatin1Char('/')
                                 + orvane::platform::executableName(app->ejecutable);
        if (!escribir(programa, "#!/bin/sh\n")
            || !QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
    }
    return true;
}

// Needs the temporary home to be in place, because projects, recents and session all go to the
// user's folders. Stops at the first failed write and returns false.
bool prepararSesionGuardada()
{
    const QString documentos = orvane::platform::documentsFolder();
    for (int i = 0; i < kProyectos; ++i) {
        // Pads the number to three digits, so 7 gives "p-007". The recents below build their paths
        // with the same padding and must keep matching it.
        const QString id = QStringLiteral("p-%1").arg(i, 3, 10, QLatin1Char('0'));
        const QByteArray zurel = QJsonDocument(QJsonObject{{"name", QStringLiteral("Tema %1").arg(i)}}).toJson();
        const QByteArray fendra = QJsonDocument(QJsonObject{{"projectName", QStringLiteral("Dibujo %1").arg(i)}}).toJson();
        if (!escribir(documentos + QStringLiteral("/Zurel/") + id + QStringLiteral("/project.json"), zurel)
            || !escribir(documentos + QStringLiteral("/Fendra/proyectos/") + id + QStringLiteral("/project.json"), fendra))
            return false;
    }
    // The same list names the recents files and starts the session, so each recents file belongs
    // to a member of that session.
    QList<murcano::Integrante> integrantes;
    for (int m = 0; m < kIntegrantes; ++m)
        integrantes.append({QStringLiteral("u-%1").arg(m), QStringLiteral("Integrante %1").arg(m), QString()});
    const QDateTime ahora = QDateTime::currentDateTime();
    for (int m = 0; m < kIntegrantes; ++m) {
        QJsonArray lista;
        for (int r = 0; r < kRecientes; ++r) {
            // Even entries are Zurel projects and odd ones Fendra. Each member gets a separate
            // block of 30 numbers: member 2 with r = 5 gives 2 * 30 + 5 = 65, that is Fendra's
            // "p-065", last used 65 minutes ago. No two recents share a project or a time.
            const bool deZurel = r % 2 == 0;
            lista.append(QJsonObject{
                {"ruta", documentos + (deZurel ? QStringLiteral("/Zurel/") : QStringLiteral("/Fendra/proyectos/"))
                             + QStringLiteral("p-%1").arg(m * kRecientes + r, 3, 10, QLatin1Char('0'))},
                {"app", deZurel ? QStringLiteral("zurel") : QStringLiteral("fendra")},
                {"ultimo_uso", ahora.addSecs(-60 * (m * kRecientes + r)).toString(Qt::ISODate)},
                {"temporal", false}});
        }
        if (!escribir(murcano::Recientes::rutaArchivo(integrantes.at(m).id), QJsonDocument(lista).toJson()))
            return false;
    }
    // The pointer only frees the object on return. Later launches work from the session file on
    // disk, which filtroDeActividad moves aside and puts back.
    std::unique_ptr<murcano::Sesion> sesion(murcano::Sesion::iniciar(
        murcano::ModoSesion::Ferusa, QStringLiteral("t"), QStringLiteral("Grupo"), integrantes, 0, nullptr));
    return sesion != nullptr;
}

double media(const QJsonObject& resultado)
{
    // hyperfine exports its times in seconds; a mean of 0.045 becomes 45 ms.
    return resultado.value("mean").toDouble() * 1000.0;
}

// Runs both programs in one hyperfine call, then reads the means back from the exported file.
// `json` is overwritten by each scenario, so it holds the latest one only. The ratio is printed
// but does not decide the return value.
bool hyperfine(const QString& escenario, const QString& dirApp, const QString& json)
{
    // The bare window is built in bench/firstpaint, not beside this program.
    const QString propio = QStringLiteral(TOLVARA_FIRSTPAINT);
    const QString desnudo = QStringLiteral(QT_FIRSTPAINT);
    std::printf("\n== %s ==\n", qPrintable(escenario));
    // The child writes straight to the same output. Without the flush, a heading still in this
    // process's buffer could come out after hyperfine's own text when the output is a pipe or a
    // file.
    std::fflush(stdout);
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::ForwardedChannels);
    // "-N" starts the programs without a shell, which keeps shell start-up out of times this
    // short. Each "-n" label goes with the command in the same position, and that order is relied
    // on when the results are read.
    proceso.start(QStringLiteral("hyperfine"),
                  {QStringLiteral("-N"), QStringLiteral("--warmup"), QStringLiteral("3"),
                   QStringLiteral("--runs"), QStringLiteral("30"), QStringLiteral("--export-json"), json,
                   QStringLiteral("-n"), QStringLiteral("tolvara"), propio + QLatin1Char(' ') + dirApp,
                   QStringLiteral("-n"), QStringLiteral("qt_firstpaint"), desnudo});
    // Waits up to ten minutes. The wait also returns false when the program could not be started,
    // hence the hint in the message.
    if (!proceso.waitForFinished(600000) || proceso.exitCode() != 0) {
        std::fprintf(stderr, "hyperfine failed (is it installed?)\n");
        return false;
    }
    QFile archivo(json);
    if (!archivo.open(QIODevice::ReadOnly))
        return false;
    const QJsonArray resultados = QJsonDocument::fromJson(archivo.readAll()).object().value("results").toArray();
    // Unreadable JSON yields an empty array, so this check also covers that case and protects the
    // two fixed indexes below.
    if (resultados.size() != 2)
        return false;
    const double lanzador = media(resultados.at(0).toObject());
    const double base = media(resultados.at(1).toObject());
    std::printf("%s: tolvara %.1f ms, bare window %.1f ms, ratio %.2f (goal: at most 3)\n",
                qPrintable(escenario), lanzador, base, lanzador / base);
    return true;
}

// sendEvent delivers synchronously, so the elapsed time covers the whole handling of each move,
// with no event loop involved. One event object is reused to keep its construction out of the
// figure. 50 ms for the 100000 moves would give 500 ns each. `destino` must not be null.
double nsPorMovimiento(QWidget* destino)
{
    const QPointF punto(3, 3);
    QMouseEvent mover(QEvent::MouseMove, punto, destino->mapToGlobal(punto), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; i < kMovimientos; ++i)
        QCoreApplication::sendEvent(destino, &mover);
    return double(reloj.nsecsElapsed()) / kMovimientos;
}

// The activity filter on 100k mouse moves: timed on the real clock against the same moves
// without the launcher, then counted on a clock that moves one millisecond per move.
void filtroDeActividad(const QString& dirApp)
{
    // The same window without a session: the filter only tests the event type.
    const QString archivo = murcano::Sesion::rutaArchivo();
    const QString aparte = archivo + QStringLiteral(".aparte");
    double sinFiltro = 0;
    // With the session file out of the way the window starts without a session. It has to be put
    // back before the next window is built, or that one would be measured without a session too.
    // If the first rename fails, the figure without a session stays 0.
    if (QFile::rename(archivo, aparte)) {
        tolvara::VentanaLauncher ventana(dirApp);
        sinFiltro = nsPorMovimiento(ventana.findChild<QPushButton*>(QStringLiteral("cerrarSesion")));
        QFile::rename(aparte, archivo);
    }
    double conFiltro = 0;
    {
        // The inner block destroys this window before the counting one is built, so two launcher
        // windows never handle the same moves.
        tolvara::VentanaLauncher ventana(dirApp);
        conFiltro = nsPorMovimiento(ventana.findChild<QPushButton*>(QStringLiteral("cerrarSesion")));
    }

    qint64 pasoMs = 0;
    const QDateTime inicio = QDateTime::currentDateTime();
    // The lambda holds references to `pasoMs` and `inicio`: raising `pasoMs` is what moves the
    // clock. It is installed before the window is built, so the window lives on simulated time
    // from its start.
    murcano::reloj::fijarParaPruebas([&] { return inicio.addMSecs(pasoMs); });
    tolvara::VentanaLauncher ventana(dirApp);
    QWidget* destino = ventana.findChild<QPushButton*>(QStringLiteral("cerrarSesion"));
    const QPointF punto(3, 3);
    QMouseEvent mover(QEvent::MouseMove, punto, destino->mapToGlobal(punto), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    int escrituras = 0;
    QString anterior;
    QDateTime ultimaEscritura;
    // -1 means that no interval has been seen yet, and is what gets printed if no write is
    // counted.
    qint64 menorIntervaloS = -1;
    for (int i = 0; i < kMovimientos; ++i) {
        ++pasoMs;
        QCoreApplication::sendEvent(destino, &mover);
        // Reading the file after every move is slow, but this loop is not timed; it only has to
        // notice each change at the move that caused it.
        QFile archivo(murcano::Sesion::rutaArchivo());
        if (!archivo.open(QIODevice::ReadOnly))
            continue;
        const QString actividad = QJsonDocument::fromJson(archivo.readAll())
                                      .object()
                                      .value("ultima_actividad")
                                      .toString();
        // A write is recognised by a changed stamp, so saving the same text again does not count.
        // A missing stamp on the first read equals the empty `anterior` and is skipped as well.
        if (actividad == anterior)
            continue;
        const QDateTime cuando = QDateTime::fromString(actividad, Qt::ISODate);
        // The first stamp read is only the starting point: it may have been saved before the moves
        // began. If the stamps read are 10:00:00, 10:00:30 and 10:01:00, that makes two writes, 30
        // s apart.
        if (!anterior.isEmpty()) {
            ++escrituras;
            const qint64 intervalo = ultimaEscritura.secsTo(cuando);
            if (menorIntervaloS < 0 || intervalo < menorIntervaloS)
                menorIntervaloS = intervalo;
        }
        anterior = actividad;
        ultimaEscritura = cuando;
    }
    // The installed function refers to locals of this method, so it must be removed before they go
    // out of scope.
    murcano::reloj::fijarParaPruebas({});
    std::printf("\n== activity filter ==\n%d mouse moves: %.0f ns per move with a "
                "session, %.0f ns without one: %.0f ns per move for the activity stamp\n"
                "%d session-file writes in %d simulated seconds, at least %lld s apart "
                "(goal: one per 29 s at most)\n",
                kMovimientos, conFiltro, sinFiltro, conFiltro - sinFiltro, escrituras,
                kMovimientos / 1000, menorIntervaloS);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first so that whatever later looks up the user's folders, here or in the launched
    // programs, finds the temporary ones.
    testsupport::TemporaryHome home;
    if (!home.isValid())
        return 1;
    // Must precede QApplication, which picks its platform plugin when constructed. The programs
    // hyperfine starts inherit the variable, so they run on the same platform as this process.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    QTemporaryDir dirApp;
    if (!dirApp.isValid() || !prepararLanzador(dirApp.path()))
        return 1;
    const QString json = dirApp.filePath(QStringLiteral("hyperfine.json"));

    // This scenario has to run before prepararSesionGuardada, whose session file stays on disk for
    // everything after it.
    if (!hyperfine(QStringLiteral("no work session (profiles screen)"), dirApp.path(), json))
        return 1;
    if (!prepararSesionGuardada())
        return 1;
    if (!hyperfine(QStringLiteral("saved session, 300 projects per editor, 4 x 30 recents"),
                   dirApp.path(), json))
        return 1;
    // Relies on the session saved above: it is the file moved aside for the baseline and watched
    // for new stamps.
    filtroDeActividad(dirApp.path());
    return 0;
}
