/*
 * Runs a complete VentanaLauncher against local servers and temporary folders and checks which
 * screen it shows, what session it keeps and what it asks the network. A test prepares config,
 * version or session files first, because the window picks its first screen while it is
 * constructed. It then acts as the user, by clicking widgets or emitting a view's own signals.
 * Session state lives in a Sesion child of the window and in the session file, so both are
 * checked. Handlers for modal dialogs are registered before the step that opens the dialog, since
 * that step does not return until it closes.
 */
#include "banco.h"
#include "lanzador.h"

#include "testsupport/loopbackhttpserver.h"
#include "testsupport/modaldriver.h"
#include "testsupport/requestsinflight.h"
#include "testsupport/testselect.h"
#include "testsupport/zipbuilder.h"
#include "tolvara/actualizador.h"
#include "tolvara/ventanalauncher.h"
#include "tolvara/vistaapps.h"
#include "tolvara/vistalogin.h"
#include "tolvara/vistaperfiles.h"

#include "suite/authferusa.h"
#include "suite/catalogo.h"
#include "suite/perfiles.h"
#include "suite/recientes.h"
#include "suite/reloj.h"
#include "suite/sesion.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QDir>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

using tolvara::VentanaLauncher;

namespace {

// Depends on the object name "pantallas"; if the widget is renamed, findChild returns null here.
QWidget* pantallaActual(VentanaLauncher& ventana)
{
    return ventana.findChild<QStackedWidget*>(QStringLiteral("pantallas"))->currentWidget();
}

// The views exist as children of the window even while hidden, so finding one proves nothing. Only
// the type of the stack's current widget tells which screen is shown.
template <typename Vista>
bool muestra(VentanaLauncher& ventana)
{
    return qobject_cast<Vista*>(pantallaActual(ventana)) != nullptr;
}

// Tests reach the timer by name to read its state and to shorten its interval.
QTimer* timerExpiracion(VentanaLauncher& ventana)
{
    return ventana.findChild<QTimer*>(QStringLiteral("timerExpiracion"));
}

// The session is a direct child of the window, and null means that none is active. After a session
// ends the object may outlive the call for a moment, so tests that end one wait for null with
// QTRY_VERIFY.
murcano::Sesion* sesionActiva(VentanaLauncher& ventana)
{
    return ventana.findChild<murcano::Sesion*>(QString(), Qt::FindDirectChildrenOnly);
}

// Searched at any depth, unlike the session. Tests use it to watch the ping and its answer.
murcano::AuthFerusa* servicioDe(VentanaLauncher& ventana)
{
    return ventana.findChild<murcano::AuthFerusa*>();
}

// Requests the window sent and are still on their way, after one turn of the event loop
// (where a request queued by the start would go out).
int peticionesEnCurso(QObject* origen)
{
    QCoreApplication::processEvents();
    return testsupport::requestsInFlight(origen);
}

// The school service: answers the ping.
struct ServicioEscolar
{
    ServicioEscolar() { servidor.route(QStringLiteral("/api/ping"), testsupport::HttpReply::json("{}")); }
    bool iniciar() { return servidor.start(); }
    // Points the launcher's ferusa_url at this local server; a test that wants the service unknown
    // leaves the key empty or writes no config.
    QJsonObject config() const
    {
        return {{QStringLiteral("ferusa_url"), servidor.baseUrl().toString()}};
    }
    // Counts the ping path only. The test without an address looks at the full request log
    // instead, so a request to any other path would fail it too.
    int pings() const
    {
        return int(servidor.requestedPaths().count(QStringLiteral("/api/ping")));
    }

    testsupport::LoopbackHttpServer servidor;
};

// Ids and names differ in form, so a session that stored one in place of the other would be
// noticed.
const murcano::Integrante kAna{QStringLiteral("u-ana"), QStringLiteral("Ana"), QString()};
const murcano::Integrante kLuis{QStringLiteral("u-luis"), QStringLiteral("Luis"), QString()};
const murcano::Integrante kMora{QStringLiteral("u-mora"), QStringLiteral("Mora"), QString()};

} // namespace

// Lets the list of members be a column of the sesionFerusa_grupo table.
Q_DECLARE_METATYPE(QList<murcano::Integrante>)

class TestVentana : public QObject
{
    Q_OBJECT

private slots:
    // The session file and profiles lie outside the launcher's temporary folder. Clearing before
    // each test removes what an interrupted run left, and clearing afterwards also happens when a
    // check has failed.
    void init() { limpiarDatosSuite(); }
    void cleanup() { limpiarDatosSuite(); }

    // Apart from the first row, each case must give an empty string instead of an error, whatever
    // is wrong with the file.
    void leerConfig_data()
    {
        QTest::addColumn<QByteArray>("contenido"); // empty: no file
        QTest::addColumn<QString>("esperado");

        QTest::newRow("texto") << QByteArray("{\"ferusa_url\": \"https://f.example\"}")
                               << "https://f.example";
        QTest::newRow("sin-archivo") << QByteArray() << "";
        QTest::newRow("falta-la-clave") << QByteArray(R"({"manifiesto_url": "x"})") << "";
        // The number 8080 is not converted to the text "8080"; a value of the wrong type counts as
        // absent.
        QTest::newRow("no-es-texto") << QByteArray(R"({"ferusa_url": 8080})") << "";
        // The key's name does appear, but as an element of an array, where there is nothing to
        // look up.
        QTest::newRow("no-es-objeto") << QByteArray(R"(["ferusa_url"])") << "";
        // The text stops inside the value, and the part already read must not be returned.
        QTest::newRow("json-roto") << QByteArray("{\"ferusa_url\": \"https://f") << "";
    }

    void leerConfig()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(QString, esperado);
        CarpetaLanzador lanzador;
        // Empty content means no file at all, so the table has no row for an existing file of zero
        // bytes.
        if (!contenido.isEmpty())
            QVERIFY(lanzador.escribir(QStringLiteral("config.json"), contenido));
        VentanaLauncher ventana(lanzador.ruta());
        QCOMPARE(ventana.leerConfig(QStringLiteral("ferusa_url")), esperado);
    }

    void leerConfig_seLeeEnCadaLlamada()
    {
        // The window is built before config.json exists, so a value read once at the start would
        // stay empty. The second write, from "a" to "b", shows that the first call's result is not
        // kept either.
        CarpetaLanzador lanzador;
        VentanaLauncher ventana(lanzador.ruta());
        QVERIFY(lanzador.escribirConfig({{QStringLiteral("descargas_base"), QStringLiteral("a")}}));
        QCOMPARE(ventana.leerConfig(QStringLiteral("descargas_base")), QStringLiteral("a"));
        QVERIFY(lanzador.escribirConfig({{QStringLiteral("descargas_base"), QStringLiteral("b")}}));
        QCOMPARE(ventana.leerConfig(QStringLiteral("descargas_base")), QStringLiteral("b"));
    }

    void inicio_sesionGuardada_muestraAppsSinPing()
    {
        // Given a reachable service and a saved session still within its time
        ServicioEscolar servicio;
        QVERIFY(servicio.iniciar());
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.escribirConfig(servicio.config()));
        // Saved by the test and not by the window, as if an earlier run had left it.
        QVERIFY(guardarSesion(murcano::ModoSesion::Ferusa, {kAna, kLuis}));

        // When the launcher starts
        VentanaLauncher ventana(lanzador.ruta());

        // Then the apps are shown at once, the expiry check runs and nobody pings
        QVERIFY(muestra<tolvara::VistaApps>(ventana));
        QVERIFY(timerExpiracion(ventana)->isActive());
        // The interval is in milliseconds, so the session is checked once a minute.
        QCOMPARE(timerExpiracion(ventana)->interval(), 60000);
        QVERIFY(sesionActiva(ventana));
        QCOMPARE(sesionActiva(ventana)->integrantes.size(), 2);
        // The server's count alone could still be 0 for a ping on its way. This call lets the
        // event loop turn once and then looks for unfinished requests, so the two checks together
        // rule out both cases.
        QCOMPARE(peticionesEnCurso(servicioDe(ventana)), 0);
        QCOMPARE(servicio.pings(), 0);
        // Asked again after the event loop has turned, in case something queued at the start
        // changed the screen.
        QVERIFY(muestra<tolvara::VistaApps>(ventana));
    }

    void inicio_sesionVencida_seBorraYMuestraPerfiles()
    {
        // The session is saved with the clock five hours back and read with the real one. That
        // exceeds the four-hour limit seen in the expiracion rows, so it is expired on arrival.
        fijarReloj(QDateTime::currentDateTime().addSecs(-5 * 3600));
        QVERIFY(guardarSesion(murcano::ModoSesion::Standalone, {kAna}));
        // Only the clock returns to normal; the saved session has to stay, since it is what the
        // window must find and delete.
        limpiarRelojSolo();
        CarpetaLanzador lanzador;
        VentanaLauncher ventana(lanzador.ruta());
        QVERIFY(muestra<tolvara::VistaPerfiles>(ventana));
        QVERIFY(!QFileInfo::exists(murcano::Sesion::rutaArchivo()));
        QVERIFY(!timerExpiracion(ventana)->isActive());
    }

    void inicio_sinDireccion_perfilesYNingunaPeticion()
    {
        ServicioEscolar servicio;
        QVERIFY(servicio.iniciar());
        CarpetaLanzador lanzador;
        // The service is running and reachable, but the key is present with an empty value, so
        // silence can only come from the missing address.
        QVERIFY(lanzador.escribirConfig({{QStringLiteral("ferusa_url"), QString()}}));
        VentanaLauncher ventana(lanzador.ruta());
        QVERIFY(muestra<tolvara::VistaPerfiles>(ventana));
        // The search covers the whole window and not just the school service, so a request from
        // any of its parts would count.
        QCOMPARE(peticionesEnCurso(&ventana), 0);
        QVERIFY(muestra<tolvara::VistaPerfiles>(ventana));
        QVERIFY(servicio.servidor.requests().isEmpty());
    }

    void inicio_servicioAlcanzable_perfilesLuegoLoginVacio()
    {
        ServicioEscolar servicio;
        QVERIFY(servicio.iniciar());
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.escribirConfig(servicio.config()));

        VentanaLauncher ventana(lanzador.ruta());
        // The profiles screen comes first and does not wait for the ping; the login replaces it
        // once the answer arrives.
        QVERIFY(muestra<tolvara::VistaPerfiles>(ventana));
        // Left over from an earlier group: the answer must find a fresh screen.
        auto* usuario = ventana.findChild<QLineEdit*>(QStringLiteral("usuario"));
        // Text is typed while the login is still hidden, so the empty field at the end proves a
        // reset and not merely an unused screen.
        usuario->setText(QStringLiteral("resto"));

        QTRY_VERIFY(muestra<tolvara::VistaLogin>(ventana));
        QCOMPARE(servicio.pings(), 1);
        QVERIFY(usuario->text().isEmpty());
    }

    void inicio_respuestaTrasElegirPerfil_seIgnora()
    {
        ServicioEscolar servicio;
        QVERIFY(servicio.iniciar());
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.escribirConfig(servicio.config()));
        // Created before the window, so the list already has a row 0 to pick.
        QVERIFY(!murcano::PerfilesLocales::crear(QStringLiteral("Leo")).isEmpty());

        // The ping is on its way when the pupil picks a profile
        VentanaLauncher ventana(lanzador.ruta());
        // The spy is attached before the event loop runs, so the answer cannot slip past it.
        QSignalSpy respuesta(servicioDe(ventana), &murcano::AuthFerusa::disponible);
        ventana.findChild<tolvara::VistaPerfiles*>()->elegirFila(0);
        QVERIFY(muestra<tolvara::VistaApps>(ventana));

        // The window heard the answer before the spy did: it connected first.
        QTRY_COMPARE_WITH_TIMEOUT(respuesta.count(), 1, 30000);
        QCOMPARE(servicio.pings(), 1);
        // By now the answer has been handled, so this shows that it did not pull the pupil away
        // from the apps to the login.
        QVERIFY(muestra<tolvara::VistaApps>(ventana));
    }

    // The first member gives the group its name, with "Grupo de" in front only when there are
    // several. The second row puts Luis before Ana to show that the order of the list decides, not
    // the alphabet.
    void sesionFerusa_grupo_data()
    {
        QTest::addColumn<QList<murcano::Integrante>>("integrantes");
        QTest::addColumn<int>("minutos");
        QTest::addColumn<QString>("grupo");

        QTest::newRow("tres") << QList<murcano::Integrante>{kAna, kLuis, kMora} << 90
                              << "Grupo de Ana";
        QTest::newRow("dos") << QList<murcano::Integrante>{kLuis, kAna} << 0 << "Grupo de Luis";
        QTest::newRow("una") << QList<murcano::Integrante>{kAna} << 0 << "Ana";
    }

    void sesionFerusa_grupo()
    {
        QFETCH(QList<murcano::Integrante>, integrantes);
        QFETCH(int, minutos);
        QFETCH(QString, grupo);

        CarpetaLanzador lanzador;
        VentanaLauncher ventana(lanzador.ruta());
        auto* login = ventana.findChild<tolvara::VistaLogin*>();
        // Stands for a completed login, so no school service is needed; the window receives the
        // token, members and minutes exactly as given.
        emit login->sesionLista(QStringLiteral("t-1"), integrantes, minutos);

        QVERIFY(muestra<tolvara::VistaApps>(ventana));
        QVERIFY(timerExpiracion(ventana)->isActive());
        // Read back from the file, because that is what other programs and the next start see.
        const QJsonObject guardada = sesionGuardada();
        QCOMPARE(guardada.value("grupo").toString(), grupo);
        QCOMPARE(guardada.value("modo").toString(), QStringLiteral("ferusa"));
        QCOMPARE(guardada.value("duracion_estimada_min").toInt(), minutos);
        const QJsonArray miembros = guardada.value("integrantes").toArray();
        QCOMPARE(miembros.size(), integrantes.size());
        // Compared by position, since the order of the members also decides the group's name.
        for (int i = 0; i < integrantes.size(); ++i)
            QCOMPARE(miembros.at(i).toObject().value("id").toString(), integrantes.at(i).id);
        QCOMPARE(sesionActiva(ventana)->token, QStringLiteral("t-1"));
    }

    void sesionStandalone_perfilLeo()
    {
        CarpetaLanzador lanzador;
        VentanaLauncher ventana(lanzador.ruta());
        const murcano::Perfil leo{QStringLiteral("p-leo"), QStringLiteral("Leo"),
                                  QStringLiteral("#2E8B57")};
        // Emitting the signal skips the list, so the profile need not exist on disk.
        emit ventana.findChild<tolvara::VistaPerfiles*>()->perfilElegido(leo);

        QVERIFY(muestra<tolvara::VistaApps>(ventana));
        const QJsonObject guardada = sesionGuardada();
        QCOMPARE(guardada.value("modo").toString(), QStringLiteral("standalone"));
        QCOMPARE(guardada.value("grupo").toString(), QStringLiteral("Leo"));
        // The default of -1 separates a missing key from a stored 0: only a 0 that was really
        // written passes.
        QCOMPARE(guardada.value("duracion_estimada_min").toInt(-1), 0);
        // A local profile has no login behind it, so the token must be empty here and also in
        // memory, which the last check covers.
        QVERIFY(guardada.value("token").toString().isEmpty());
        const QJsonArray miembros = guardada.value("integrantes").toArray();
        QCOMPARE(miembros.size(), 1);
        const QJsonObject miembro = miembros.first().toObject();
        QCOMPARE(miembro.value("id").toString(), leo.id);
        QCOMPARE(miembro.value("nombre").toString(), leo.nombre);
        // The colour chosen for the profile has to travel into the session's member.
        QCOMPARE(miembro.value("color").toString(), leo.color);
        QVERIFY(sesionActiva(ventana)->token.isEmpty());
    }

    void sesion_archivoImposible_avisaYSeQueda()
    {
        // A folder where the session file goes: the save cannot replace it.
        QVERIFY(QDir().mkpath(murcano::Sesion::rutaArchivo()));
        CarpetaLanzador lanzador;
        VentanaLauncher ventana(lanzador.ruta());
        QVERIFY(muestra<tolvara::VistaPerfiles>(ventana));

        QString titulo, texto;
        // Registered before the signal below. The click on Ok is what lets the emit return;
        // without it the dialog would stay open and block the test.
        testsupport::whenModalShown([&](QWidget* dialogo) {
            auto* caja = qobject_cast<QMessageBox*>(dialogo);
            // A failed QVERIFY in a lambda leaves only the lambda, so it prevents the use of a
            // null pointer without ending the test function itself.
            QVERIFY(caja);
            titulo = caja->windowTitle();
            texto = caja->text();
            caja->button(QMessageBox::Ok)->click();
        });
        emit ventana.findChild<tolvara::VistaPerfiles*>()->perfilElegido(
            {QStringLiteral("p-1"), QStringLiteral("Leo"), QStringLiteral("#2E8B57")});

        // If no dialog had appeared, both strings would still be empty and the comparison would
        // fail.
        QCOMPARE(titulo, QStringLiteral("Tolvara"));
        QCOMPARE(texto, QStringLiteral("No se pudo crear el archivo de sesión."));
        QVERIFY(muestra<tolvara::VistaPerfiles>(ventana));
        // After a failed save there must be no half-started session: neither the object nor the
        // running timer may remain.
        QVERIFY(!sesionActiva(ventana));
        QVERIFY(!timerExpiracion(ventana)->isActive());
    }

    void actividad_data()
    {
        // Event types travel as int and are turned back into QEvent::Type in the test.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("cuenta");

        QTest::newRow("pulsar-boton") << int(QEvent::MouseButtonPress) << true;
        QTest::newRow("mover") << int(QEvent::MouseMove) << true;
        QTest::newRow("pulsar-tecla") << int(QEvent::KeyPress) << true;
        QTest::newRow("rueda") << int(QEvent::Wheel) << true;
        QTest::newRow("soltar-boton") << int(QEvent::MouseButtonRelease) << false;
        QTest::newRow("soltar-tecla") << int(QEvent::KeyRelease) << false;
        // A real double click is preceded by an ordinary press, which has already counted, so
        // ignoring this type loses nothing.
        QTest::newRow("doble-clic") << int(QEvent::MouseButtonDblClick) << false;
        QTest::newRow("foco") << int(QEvent::FocusIn) << false;
    }

    void actividad()
    {
        QFETCH(int, tipo);
        QFETCH(bool, cuenta);

        // Ten minutes back, so the later moment, 100 s after the start, is still 500 s in the past
        // and the session is far from expiring.
        const QDateTime inicio = QDateTime::currentDateTime().addSecs(-600);
        fijarReloj(inicio);
        CarpetaLanzador lanzador;
        VentanaLauncher ventana(lanzador.ruta());
        emit ventana.findChild<tolvara::VistaPerfiles*>()->perfilElegido(
            {QStringLiteral("p-1"), QStringLiteral("Leo"), QStringLiteral("#2E8B57")});
        // Kept across the event: the same object must carry the new stamp.
        murcano::Sesion* sesion = sesionActiva(ventana);
        QVERIFY(sesion);

        // When, 100 s later, one event of that type reaches any object of the program
        const QDateTime despues = inicio.addSecs(100);
        fijarReloj(despues);
        // A button deep inside the window is used, not the window, so activity must be noticed
        // wherever the event is delivered.
        QWidget* destino = ventana.findChild<QPushButton*>(QStringLiteral("cerrarSesion"));
        const QPointF punto(5, 5);
        std::unique_ptr<QEvent> evento;
        switch (QEvent::Type(tipo)) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The right button does not trigger a QPushButton, so the test can press the close
            // button without ending the session it is measuring.
            evento = std::make_unique<QMouseEvent>(QEvent::Type(tipo), punto, destino->mapToGlobal(punto),
                                                   Qt::RightButton, Qt::RightButton, Qt::NoModifier);
            break;
        case QEvent::MouseMove:
            evento = std::make_unique<QMouseEvent>(QEvent::MouseMove, punto, destino->mapToGlobal(punto),
                                                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Shift alone neither types nor activates the focused button, yet it is a key press
            // like any other.
            evento = std::make_unique<QKeyEvent>(QEvent::Type(tipo), Qt::Key_Shift, Qt::NoModifier);
            break;
        case QEvent::Wheel:
            // An angle delta of 120 is one notch of a common mouse wheel.
            evento = std::make_unique<QWheelEvent>(punto, destino->mapToGlobal(punto), QPoint(),
                                                   QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                                   Qt::NoScrollPhase, false);
            break;
        // The focus row is the only one in the table that arrives here.
        default:
            evento = std::make_unique<QFocusEvent>(QEvent::FocusIn);
            break;
        }
        // sendEvent delivers at once and passes through the application's event filters, so the
        // result can be read on the next line.
        QCoreApplication::sendEvent(destino, evento.get());

        // Then only presses, moves and the wheel stamp activity, in memory and in the file
        const QDateTime esperado = cuenta ? despues : inicio;
        QCOMPARE(sesion->ultimaActividad, esperado);
        // The file's ISO text has no milliseconds. Sending the expected time through the same
        // format drops them on both sides; otherwise equal moments would compare as different.
        QCOMPARE(QDateTime::fromString(sesionGuardada().value("ultima_actividad").toString(),
                                       Qt::ISODate),
                 QDateTime::fromString(esperado.toString(Qt::ISODate), Qt::ISODate));
        QVERIFY(muestra<tolvara::VistaApps>(ventana)); // never consumed, nothing else happens
    }

    // Two limits are at work in these rows: idle time and total time. At 100 minutes without
    // activity the session ends, but a stamp at minute 85 leaves only 15 idle minutes and keeps
    // it. At minute 242 a stamp at 240 leaves 2 idle minutes, yet the total has passed 240 and the
    // session ends anyway.
    void expiracion_data()
    {
        QTest::addColumn<int>("minutosDesdeInicio");
        QTest::addColumn<int>("actividadAjenaMin"); // -1: none; else minutes after the start
        QTest::addColumn<bool>("termina");

        QTest::newRow("a-tiempo") << 60 << -1 << false;
        QTest::newRow("sin-actividad-tras-91-min") << 100 << -1 << true;
        QTest::newRow("otro-programa-registro-actividad") << 100 << 85 << false;
        QTest::newRow("pasadas-las-4-horas") << 242 << 240 << true;
    }

    void expiracion()
    {
        QFETCH(int, minutosDesdeInicio);
        QFETCH(int, actividadAjenaMin);
        QFETCH(bool, termina);

        // Given a local-profile session (no planned time) shown by the launcher
        const QDateTime inicio = QDateTime::currentDateTime().addSecs(-8 * 3600);
        fijarReloj(inicio);
        CarpetaLanzador lanzador;
        VentanaLauncher ventana(lanzador.ruta());
        emit ventana.findChild<tolvara::VistaPerfiles*>()->perfilElegido(
            {QStringLiteral("p-1"), QStringLiteral("Leo"), QStringLiteral("#2E8B57")});
        QVERIFY(muestra<tolvara::VistaApps>(ventana));

        // and maybe an editor that stamped activity in the session file meanwhile
        if (actividadAjenaMin >= 0) {
            // The clock is moved first because the call below takes its stamp from it.
            fijarReloj(inicio.addSecs(actividadAjenaMin * 60));
            // Writes to the session file behind the window's back. The window's own copy still
            // shows the start time, so the row that survives 100 minutes passes only if the check
            // takes the file's stamp into account.
            murcano::Recientes::registrarEnSesionActiva(QStringLiteral("/tmp/tema"),
                                                        QStringLiteral("zurel"), false);
        }

        // When the expiry check runs later
        fijarReloj(inicio.addSecs(minutosDesdeInicio * 60));
        bool avisado = false;
        QString texto;
        // Registered for the rows that must not end as well, so an unexpected notice is recorded
        // in avisado and closed instead of blocking the run.
        testsupport::whenModalShown([&](QWidget* dialogo) {
            auto* caja = qobject_cast<QMessageBox*>(dialogo);
            QVERIFY(caja);
            avisado = true;
            texto = caja->text();
            QCOMPARE(caja->windowTitle(), QStringLiteral("Tolvara"));
            caja->button(QMessageBox::Ok)->click();
        });
        QSignalSpy comprobaciones(timerExpiracion(ventana), &QTimer::timeout);
        // Changing the interval of a running QTimer restarts it, so the check comes after 10 ms
        // instead of a minute. The session's age depends on the fixed clock and not on this wait.
        timerExpiracion(ventana)->setInterval(10);
        if (termina) {
            QTRY_VERIFY(avisado);
            QCOMPARE(texto, QStringLiteral("La sesión terminó. Volvé a iniciar sesión."));
            QTRY_VERIFY(muestra<tolvara::VistaPerfiles>(ventana));
            QVERIFY(!timerExpiracion(ventana)->isActive());
            QVERIFY(!QFileInfo::exists(murcano::Sesion::rutaArchivo()));
            // Waits, because the session object may be deleted a little later than the screen
            // changes.
            QTRY_VERIFY(!sesionActiva(ventana));
        } else {
            // The check ran once (the window's slot comes before the spy's) and ended nothing.
            QVERIFY(comprobaciones.wait(30000));
            QVERIFY(!avisado);
            QVERIFY(muestra<tolvara::VistaApps>(ventana));
            QVERIFY(timerExpiracion(ventana)->isActive());
        }
    }

    void cerrarSesion_borraArchivoYVuelve()
    {
        ServicioEscolar servicio;
        QVERIFY(servicio.iniciar());
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.escribirConfig(servicio.config()));
        // Starting with a saved session causes no ping, so the single ping counted at the end
        // belongs to the closing.
        QVERIFY(guardarSesion(murcano::ModoSesion::Ferusa, {kAna}));
        VentanaLauncher ventana(lanzador.ruta());
        QVERIFY(muestra<tolvara::VistaApps>(ventana));

        QTest::mouseClick(ventana.findChild<QPushButton*>(QStringLiteral("cerrarSesion")),
                          Qt::LeftButton);

        // mouseClick returns after the click is handled, so the file, the timer and the screen are
        // checked without waiting.
        QVERIFY(!QFileInfo::exists(murcano::Sesion::rutaArchivo()));
        QVERIFY(!timerExpiracion(ventana)->isActive());
        QVERIFY(muestra<tolvara::VistaPerfiles>(ventana));
        // A new screen decision, with a new reachability check
        QTRY_VERIFY(muestra<tolvara::VistaLogin>(ventana));
        QCOMPARE(servicio.pings(), 1);
        QTRY_VERIFY(!sesionActiva(ventana));
    }

    void recorrido_perfilNuevoAbrirGuardarYReabrir()
    {
        // Given a fresh computer with both editors installed and no school service
        CarpetaLanzador lanzador;
        // What is installed here records the arguments it was started with, and
        // lanzador.argumentos reads them back.
        QVERIFY(lanzador.instalar(QStringLiteral("zurel")));
        QVERIFY(lanzador.instalar(QStringLiteral("fendra")));
        VentanaLauncher ventana(lanzador.ruta());
        QVERIFY(muestra<tolvara::VistaPerfiles>(ventana));

        // When the pupil creates a profile
        crearPerfil(ventana, QStringLiteral("Mora"));

        // Then her session starts on the apps screen
        QVERIFY(muestra<tolvara::VistaApps>(ventana));
        QCOMPARE(ventana.findChild<QLabel*>(QStringLiteral("encabezado"))->text(),
                 QStringLiteral("Sesión de Mora"));
        QCOMPARE(sesionGuardada().value("grupo").toString(), QStringLiteral("Mora"));

        // When she opens each editor from its card and saves a work in it
        const QStringList apps{QStringLiteral("zurel"), QStringLiteral("fendra")};
        // These three lists run in parallel with apps: index 0 is Zurel's work and index 1
        // Fendra's. The names must equal those inside the project files, because the recents list
        // is searched by them.
        const QStringList nombres{QStringLiteral("Tema 1"), QStringLiteral("Dibujo 1")};
        const QStringList trabajos{
            crearCarpetaProyecto("Zurel/tema-1", R"({"name": "Tema 1"})"),
            crearCarpetaProyecto("Fendra/proyectos/dibujo-1", R"({"projectName": "Dibujo 1"})")};
        for (int i = 0; i < apps.size(); ++i) {
            QTest::mouseClick(ventana.findChild<QToolButton*>(QStringLiteral("tarjeta_") + apps.at(i)),
                              Qt::LeftButton);
            // The program starts as a separate process, so its arguments appear some time after
            // the click. An empty optional means that it has not reported yet.
            QTRY_VERIFY_WITH_TIMEOUT(lanzador.argumentos(apps.at(i)).has_value(), 30000);
            // Opening from a card passes no project, in contrast with the reopening below.
            QCOMPARE(*lanzador.argumentos(apps.at(i)), QStringList());
            // what the editor does after each save
            murcano::Recientes::registrarEnSesionActiva(trabajos.at(i), apps.at(i), false);
        }

        // and comes back to the launcher, then reopens both from the recents
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // The recents are the first tab. The window has to refresh them when the application
        // becomes active, since both works were registered while it was already open.
        auto* recientes = qobject_cast<QListWidget*>(
            ventana.findChild<QTabWidget*>(QStringLiteral("pestanas"))->widget(0));
        QCOMPARE(recientes->count(), 2);
        for (int i = 0; i < apps.size(); ++i) {
            // The record of the first start is deleted; otherwise the wait below would be
            // satisfied by the old file, before the program had started again.
            QFile::remove(lanzador.ruta() + QLatin1Char('/') + murcano::appPorId(apps.at(i))->carpeta
                          + QStringLiteral("/argumentos.txt"));
            // The list is looked up anew in each round, so the test does not rely on the same
            // widget surviving an opening.
            QListWidget* lista = qobject_cast<QListWidget*>(
                ventana.findChild<QTabWidget*>(QStringLiteral("pestanas"))->widget(0));
            QList<QListWidgetItem*> filas = lista->findItems(nombres.at(i), Qt::MatchExactly);
            QCOMPARE(filas.size(), 1);
            lista->setCurrentItem(filas.first());
            // Return on the current row stands for the pupil opening it from the keyboard.
            QTest::keyClick(lista, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(lanzador.argumentos(apps.at(i)).has_value(), 30000);
            // Only the folder's name is passed, not its path: for Zurel/tema-1 the arguments are
            // --proyecto and tema-1.
            QCOMPARE(*lanzador.argumentos(apps.at(i)),
                     (QStringList{QStringLiteral("--proyecto"), QFileInfo(trabajos.at(i)).fileName()}));
        }
    }

    void reinicio_dentroDelTiempo_mismaSesion()
    {
        CarpetaLanzador lanzador;
        {
            // The block destroys the first window before the second is built, so the session can
            // only pass from one to the other through its file.
            VentanaLauncher primera(lanzador.ruta());
            emit primera.findChild<tolvara::VistaPerfiles*>()->perfilElegido(
                {QStringLiteral("p-1"), QStringLiteral("Leo"), QStringLiteral("#2E8B57")});
        }
        // Closing the window leaves the session in place
        QVERIFY(QFileInfo::exists(murcano::Sesion::rutaArchivo()));
        VentanaLauncher segunda(lanzador.ruta());
        QVERIFY(muestra<tolvara::VistaApps>(segunda));
        // value(0) gives an empty member if the list is empty, so a lost member fails the
        // comparison instead of crashing.
        QCOMPARE(sesionActiva(segunda)->integrantes.value(0).nombre, QStringLiteral("Leo"));
    }

    void equipoDeFerusa_sinPeticionDeActualizacion()
    {
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        servidor.route(QStringLiteral("/manifiesto.json"),
                       testsupport::HttpReply::json(R"({"launcher": "1.1"})"));
        CarpetaLanzador lanzador;
        // Everything an offer needs is in place: addresses, a manifest with 1.1 and an installed
        // 1.0. Only equipo.json, written below, can account for the silence.
        QVERIFY(lanzador.escribirConfig(configActualizaciones(servidor)));
        QVERIFY(lanzador.escribir(QStringLiteral("versiones.json"), R"({"launcher": "1.0"})"));
        QVERIFY(lanzador.escribir(QStringLiteral("tolvara.viejo"), "viejo"));
        // Written under the ProgramData folder of the environment, outside the launcher's folder;
        // its content is an empty object, so its presence is enough.
        QVERIFY(escribir(qEnvironmentVariable("ProgramData") + QStringLiteral("/Orvane/equipo.json"), "{}"));

        VentanaLauncher ventana(lanzador.ruta());
        QCOMPARE(peticionesEnCurso(&ventana), 0);
        QVERIFY(servidor.requests().isEmpty());
        // No updater object may exist either, which is stronger than an updater that has merely
        // sent nothing yet.
        QVERIFY(!ventana.findChild<tolvara::Actualizador*>());
        // Leftovers of earlier updates still go
        QVERIFY(!QFileInfo::exists(lanzador.ruta() + QStringLiteral("/tolvara.viejo")));
    }

    void oferta_textoYMasTarde()
    {
        // Given two components with newer versions on the update server
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        servidor.route(QStringLiteral("/manifiesto.json"),
                       testsupport::HttpReply::json(R"({"launcher": "1.1", "zurel": "0.4"})"));
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.escribirConfig(configActualizaciones(servidor)));
        QVERIFY(lanzador.escribir(QStringLiteral("versiones.json"),
                                  R"({"launcher": "1.0", "zurel": "0.3"})"));

        // Two starts in a row show that postponing is not remembered: the second must make the
        // same offer. The request log is cleared each time so that each start accounts for its own
        // requests.
        for (int arranque = 0; arranque < 2; ++arranque) {
            // When the launcher starts and the pupil answers "Más tarde"
            servidor.clearLog();
            QString titulo, texto, porDefecto;
            QStringList botones;
            bool ofrecida = false;
            // The details are copied out because the dialog may be gone by the time they are
            // compared.
            testsupport::whenModalShown([&](QWidget* dialogo) {
                auto* caja = qobject_cast<QMessageBox*>(dialogo);
                QVERIFY(caja);
                ofrecida = true;
                titulo = caja->windowTitle();
                texto = caja->text();
                QCOMPARE(caja->icon(), QMessageBox::Information);
                for (QAbstractButton* boton : caja->buttons())
                    botones.append(boton->text());
                porDefecto = caja->defaultButton() ? caja->defaultButton()->text() : QString();
                // Found by its text and not by its position, since the order of the buttons
                // depends on the platform's style.
                QAbstractButton* luego = nullptr;
                for (QAbstractButton* boton : caja->buttons()) {
                    if (boton->text() == QStringLiteral("Más tarde"))
                        luego = boton;
                }
                QVERIFY(luego);
                luego->click();
            });
            VentanaLauncher ventana(lanzador.ruta());
            QTRY_VERIFY(ofrecida);

            // Then the offer lists both, and nothing is downloaded
            QCOMPARE(titulo, QStringLiteral("Hay una versión nueva de Tolvara"));
            // The identifiers of the manifest appear with their display names, launcher as Tolvara
            // and zurel as Zurel, one component per line.
            QVERIFY2(texto.contains(QStringLiteral("Tolvara: de la 1.0 a la 1.1\nZurel: de la 0.3 a la 0.4")),
                     qPrintable(texto));
            // Sorted for the same reason, so the comparison holds on every platform.
            botones.sort();
            QCOMPARE(botones, (QStringList{QStringLiteral("Actualizar ahora"), QStringLiteral("Más tarde")}));
            QCOMPARE(porDefecto, QStringLiteral("Actualizar ahora"));
            // Checked together with the log below: no request still on its way and none received
            // apart from the manifest.
            QCOMPARE(peticionesEnCurso(&ventana), 0);
            QCOMPARE(servidor.requestedPaths(), QStringList{QStringLiteral("/manifiesto.json")});
        }
        // Compared byte for byte, so even a rewrite with the same versions but another layout
        // would be noticed.
        QCOMPARE(leer(lanzador.ruta() + QStringLiteral("/versiones.json")),
                 QByteArray(R"({"launcher": "1.0", "zurel": "0.3"})"));
    }

    void oferta_actualizarAhora_instalaYLoDiceEnLaBarra()
    {
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        servidor.route(QStringLiteral("/manifiesto.json"),
                       testsupport::HttpReply::json(R"({"zurel": "0.4"})"));
        testsupport::ZipBuilder paquete;
        // A file the installed copy lacks, so finding it later proves that the package was
        // unpacked into the component's folder.
        paquete.addFile("nuevo.txt", "0.4");
        servidor.route(QStringLiteral("/paquetes/zurel-0.4.zip"),
                       testsupport::HttpReply::bytes(paquete.build(), "application/zip"));
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.escribirConfig(configActualizaciones(servidor)));
        QVERIFY(lanzador.escribir(QStringLiteral("versiones.json"), R"({"zurel": "0.3"})"));
        QVERIFY(lanzador.instalar(QStringLiteral("zurel")));

        testsupport::whenModalShown([](QWidget* dialogo) {
            auto* caja = qobject_cast<QMessageBox*>(dialogo);
            // The default button is the one that updates, as the test above establishes, so it is
            // clicked without searching for its text.
            QVERIFY(caja && caja->defaultButton());
            caja->defaultButton()->click();
        });
        VentanaLauncher ventana(lanzador.ruta());

        // Download, unpacking and replacement run after the constructor returns, so the message
        // has to be waited for.
        QTRY_COMPARE(ventana.statusBar()->currentMessage(), QStringLiteral("zurel actualizado a 0.4"));
        QCOMPARE(leer(lanzador.ruta() + QStringLiteral("/Zurel/nuevo.txt")), QByteArray("0.4"));
    }

    void oferta_errorEnLaBarra()
    {
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        servidor.route(QStringLiteral("/manifiesto.json"),
                       testsupport::HttpReply::json(R"({"zurel": "0.4"})"));
        // The server has no route for the package, so the offer can be accepted but the download
        // cannot succeed.
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.escribirConfig(configActualizaciones(servidor)));
        QVERIFY(lanzador.escribir(QStringLiteral("versiones.json"), R"({"zurel": "0.3"})"));

        testsupport::whenModalShown([](QWidget* dialogo) {
            qobject_cast<QMessageBox*>(dialogo)->defaultButton()->click();
        });
        VentanaLauncher ventana(lanzador.ruta());
        // Waiting for the request first ties the message that follows to the package's failure and
        // not to something earlier.
        QTRY_VERIFY(servidor.requestedPaths().contains(QStringLiteral("/paquetes/zurel-0.4.zip")));
        QTRY_VERIFY(!ventana.statusBar()->currentMessage().isEmpty());
        // The record must still say 0.3, so the next start can offer the update again.
        QCOMPARE(leer(lanzador.ruta() + QStringLiteral("/versiones.json")),
                 QByteArray(R"({"zurel": "0.3"})"));
    }

private:
    // The package address is formed from descargas_base, component and version: /paquetes becomes
    // /paquetes/zurel-0.4.zip.
    static QJsonObject configActualizaciones(const ServidorActualizaciones& servidor)
    {
        return {{QStringLiteral("manifiesto_url"), servidor.https(QStringLiteral("/manifiesto.json")).toString()},
                {QStringLiteral("descargas_base"), servidor.https(QStringLiteral("/paquetes")).toString()}};
    }

    // An empty value brings back the real clock and leaves the stored session alone.
    static void limpiarRelojSolo() { murcano::reloj::fijarParaPruebas({}); }
};

// The class is local to this source file, so this function is the way for other code to run it.
int runVentanaTests(int argc, char** argv)
{
    TestVentana test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_ventana.moc"
