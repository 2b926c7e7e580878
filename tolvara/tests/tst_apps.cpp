/*
 * Tests the screen that shows app cards, recents and one project tab per installed app. A typical
 * test installs stub apps, writes recents and projects to disk, builds the view, hands it a
 * session, and then reads tabs, rows and cards back by object name. That order matters, since the
 * view takes its state from disk when it is built or shown a session. Opening a row starts a stub
 * in another process, so its recorded arguments are waited for. A return to the foreground is
 * imitated by emitting the application's state signal by hand.
 */
#include "lanzador.h"

#include "testsupport/modaldriver.h"
#include "testsupport/testselect.h"
#include "tolvara/colortarjeta.h"
#include "tolvara/vistaapps.h"

#include "suite/catalogo.h"
#include "suite/recientes.h"
#include "suite/sesion.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using murcano::ArchivoReciente;
using tolvara::VistaApps;

namespace {

// The ids double as keys of the recents files, so a test can write and list each member's recents
// with them.
const murcano::Integrante kAna{QStringLiteral("u-ana"), QStringLiteral("Ana"), QString()};
const murcano::Integrante kLuis{QStringLiteral("u-luis"), QStringLiteral("Luis"), QString()};

// A whole second, so a time built from it survives being saved as ISO text and can be compared for
// equality afterwards.
const QDateTime kBase(QDate(2026, 3, 2), QTime(9, 30));

// `minutos` counts forward from kBase: 10 gives 09:40 and is more recent than 5, which gives
// 09:35.
ArchivoReciente reciente(const QString& ruta, const QString& app, int minutos)
{
    ArchivoReciente entrada;
    entrada.ruta = ruta;
    entrada.app = app;
    entrada.ultimoUso = kBase.addSecs(minutos * 60);
    return entrada;
}

// The session has no other owner, while the view receives only the raw pointer. The tests declare
// it after the view, so it is destroyed first and the view must not use it while being destroyed.
std::unique_ptr<murcano::Sesion> nuevaSesion(const QList<murcano::Integrante>& integrantes)
{
    return std::unique_ptr<murcano::Sesion>(murcano::Sesion::iniciar(
        murcano::ModoSesion::Ferusa, QStringLiteral("t"), QStringLiteral("g"), integrantes, 0,
        nullptr));
}

// Looks the list up on each call, because a rebuild of the screen may replace the pages and leave
// an earlier pointer dangling.
QListWidget* pagina(VistaApps& vista, int indice)
{
    return qobject_cast<QListWidget*>(vista.findChild<QTabWidget*>(QStringLiteral("pestanas"))->widget(indice));
}

QStringList pestanas(VistaApps& vista)
{
    auto* tabs = vista.findChild<QTabWidget*>(QStringLiteral("pestanas"));
    QStringList textos;
    for (int i = 0; i < tabs->count(); ++i)
        textos.append(tabs->tabText(i));
    return textos;
}

// A placeholder row carries no path and yields an empty string, so an empty screen reads as a list
// with one empty string, not as an empty list.
QStringList rutas(QListWidget* lista)
{
    QStringList todas;
    for (int i = 0; i < lista->count(); ++i)
        todas.append(lista->item(i)->data(Qt::UserRole).toString());
    return todas;
}

// Activates a row as a pupil does: makes it current and presses Return.
void activar(QListWidget* lista, int fila)
{
    // Return acts on the current item, so the row has to be made current first.
    lista->setCurrentRow(fila);
    QTest::keyClick(lista, Qt::Key_Return);
}

} // namespace

// QTest runs the private slots as tests; a slot ending in `_data` supplies the rows for the one it
// is named after. As the class is declared in a .cpp file, its moc output is included at the end.
class TestApps : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and again before each data row, so files and a fixed clock never
    // carry over to the next one.
    void init() { limpiarDatosSuite(); }

    void colorTexto_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<int>("oscurecimientos");

        // The number is how many darkening steps the colour needs before it is used as text. Each
        // step divides the HSV value by 1.15, so four leave about 57 percent of the brightness and
        // six leave about 43 percent.
        QTest::newRow("carvilo-cuatro-veces") << "#F9A825" << 4;
        QTest::newRow("fendra-tal-cual") << "#00838F" << 0;
        QTest::newRow("blanco-seis-veces") << "#FFFFFF" << 6;
    }

    void colorTexto()
    {
        QFETCH(QString, color);
        QFETCH(int, oscurecimientos);
        // The expected colour is reached by repeating the same QColor steps, so rounding matches
        // exactly. name() gives lower-case hex, which means that even an untouched "#00838F" has
        // to come back as "#00838f".
        QColor esperado(color);
        for (int i = 0; i < oscurecimientos; ++i)
            esperado = esperado.darker(115);
        QCOMPARE(tolvara::colorTextoTarjeta(color), esperado.name());
    }

    void contraste_valoresConocidos()
    {
        // The ratio is (1 + 0.05) / (L + 0.05), L being the colour's relative luminance. Black has
        // L = 0, hence 1.05 / 0.05 = 21, the largest possible value. The 4.52 of the second colour
        // is already enough for colorTexto to expect no darkening, while 1.97 is not.
        QVERIFY(qAbs(tolvara::contrasteContraBlanco(QStringLiteral("#F9A825")) - 1.97) < 0.01);
        QVERIFY(qAbs(tolvara::contrasteContraBlanco(QStringLiteral("#00838F")) - 4.52) < 0.01);
        QVERIFY(qAbs(tolvara::contrasteContraBlanco(QStringLiteral("#000000")) - 21.0) < 0.01);
    }

    void tarjetas_instaladaONo()
    {
        CarpetaLanzador lanzador;
        // Only one app is installed, so the loop below meets both the enabled card and the
        // disabled ones in a single view.
        QVERIFY(lanzador.instalar(QStringLiteral("zurel")));
        VistaApps vista(lanzador.ruta());
        for (const murcano::AppInfo& app : murcano::appsTolvara()) {
            auto* tarjeta = vista.findChild<QToolButton*>(QStringLiteral("tarjeta_") + app.id);
            QVERIFY2(tarjeta, qPrintable(app.id));
            QCOMPARE(tarjeta->text(), app.titulo);
            QCOMPARE(tarjeta->size(), QSize(150, 132));
            QCOMPARE(tarjeta->iconSize(), QSize(64, 64));
            QVERIFY(!tarjeta->icon().isNull());
            // Ties the card to the darkened text colour instead of the catalogue's raw one, which
            // may be too pale on white.
            QVERIFY(tarjeta->styleSheet().contains(QStringLiteral("color: %1;").arg(tolvara::colorTextoTarjeta(app.color))));
            const bool instalada = app.id == QLatin1String("zurel");
            QCOMPARE(tarjeta->isEnabled(), instalada);
            QCOMPARE(tarjeta->toolTip(), instalada ? QStringLiteral("Abrir Zurel")
                                                   : app.titulo + QStringLiteral(" no está instalada en esta computadora."));
        }
    }

    void encabezado_data()
    {
        QTest::addColumn<QList<murcano::Integrante>>("integrantes");
        QTest::addColumn<QString>("texto");
        QTest::newRow("una") << QList<murcano::Integrante>{kAna} << "Sesión de Ana";
        QTest::newRow("dos") << QList<murcano::Integrante>{kAna, kLuis} << "Sesión grupal: Ana, Luis";
        // Only more than one member switches to the group wording, so an empty list gets the
        // single form with nothing after the space.
        QTest::newRow("ninguna") << QList<murcano::Integrante>{} << "Sesión de ";
    }

    void encabezado()
    {
        QFETCH(QList<murcano::Integrante>, integrantes);
        QFETCH(QString, texto);
        CarpetaLanzador lanzador;
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion(integrantes);
        QVERIFY(sesion);
        vista.mostrarSesion(sesion.get());
        QCOMPARE(vista.findChild<QLabel*>(QStringLiteral("encabezado"))->text(), texto);
    }

    void recientes_mezcla()
    {
        // Given two members who share a file and one spelled with other letter case
        const QString tema = crearCarpetaProyecto("p/tema");
        const QString dibujo = crearCarpetaProyecto("p/dibujo");
        const QString dibujoMayuscula = crearCarpetaProyecto("p/Dibujo");
        const QString viejo = crearCarpetaProyecto("p/viejo/");
        // The file `tema` appears in both lists, at minute 10 for Ana and minute 30 for Luis. Ana
        // comes first in the session, so her entry wins and Luis's is dropped although it is
        // newer. The order by time is then 20, 10, 5, 1. Keeping the newest entry instead would
        // put `tema` on top with the other app.
        QVERIFY(escribirRecientes(kAna.id, {reciente(tema, "zurel", 10), reciente(dibujo, "fendra", 5)}));
        QVERIFY(escribirRecientes(kLuis.id, {reciente(tema, "fendra", 30), reciente(dibujoMayuscula, "otra", 20),
                                             reciente(viejo, "zurel", 1)}));
        CarpetaLanzador lanzador;
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna, kLuis});
        vista.mostrarSesion(sesion.get());

        // Then one row per path, the earlier member's entry kept, latest first
        QListWidget* lista = pagina(vista, 0);
        QCOMPARE(pestanas(vista).value(0), QStringLiteral("Recientes"));
        // Paths are compared with case, so `Dibujo` and `dibujo` stay two rows even where the file
        // system treats them as one folder.
        QCOMPARE(rutas(lista), (QStringList{dibujoMayuscula, tema, dibujo, viejo}));
        QListWidgetItem* fila = lista->item(1);
        QCOMPARE(fila->text(), QStringLiteral("tema"));
        QCOMPARE(fila->toolTip(), tema);
        // Qt::UserRole holds the path and the role after it the app id; opening a row depends on
        // both.
        QCOMPARE(fila->data(Qt::UserRole + 1).toString(), QStringLiteral("zurel"));
        QCOMPARE(fila->background().color(), QColor(murcano::appPorId("zurel")->colorClaro));
        QVERIFY(!fila->icon().isNull());
        // An app outside the catalogue: no icon, no background
        QListWidgetItem* ajeno = lista->item(0);
        QVERIFY(ajeno->icon().isNull());
        QCOMPARE(ajeno->background().style(), Qt::NoBrush);
        // This path ends in a slash, so there is no name after the last separator and the row's
        // text is empty.
        QCOMPARE(lista->item(3)->text(), QString());
    }

    void vacias_filaSinDatos()
    {
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.instalar(QStringLiteral("fendra")));
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna});
        vista.mostrarSesion(sesion.get());
        // An installed app gets its tab even without projects; apps that are not installed get
        // none.
        QCOMPARE(pestanas(vista), (QStringList{"Recientes", "Fendra"}));
        const QStringList textos{"Todavía no hay nada reciente. Lo que abras o guardes va a aparecer acá.",
                                 "Todavía no hay trabajos de Fendra."};
        for (int i = 0; i < 2; ++i) {
            QListWidget* lista = pagina(vista, i);
            QCOMPARE(lista->count(), 1);
            QCOMPARE(lista->item(0)->text(), textos.at(i));
            // With no flags the row can be neither selected nor activated, so it is text only.
            QCOMPARE(lista->item(0)->flags(), Qt::NoItemFlags);
            QVERIFY(lista->item(0)->data(Qt::UserRole).toString().isEmpty());
        }
        // Activating the placeholder starts nothing: a start would happen inside the key
        // press and stamp the session's activity there.
        const QDateTime antes = sesion->ultimaActividad;
        // Moving the clock a minute on makes a stamp visible: any start would set the activity to
        // a time different from `antes`.
        fijarReloj(antes.addSecs(60));
        activar(pagina(vista, 1), 0);
        QCOMPARE(sesion->ultimaActividad, antes);
        QVERIFY(!lanzador.argumentos(QStringLiteral("fendra")));
    }

    void proyectos_filas()
    {
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.instalar(QStringLiteral("zurel")));
        const QString carpeta = crearProyectoZurel(QStringLiteral("p-1"), QStringLiteral("Mi tema"));
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna});
        vista.mostrarSesion(sesion.get());

        QCOMPARE(pestanas(vista), (QStringList{"Recientes", "Zurel"}));
        QListWidget* lista = pagina(vista, 1);
        QCOMPARE(lista->count(), 1);
        QListWidgetItem* fila = lista->item(0);
        // The date shown is that of project.json, not of the folder, whose own time does not
        // change when the file is merely rewritten.
        const QDateTime fecha = QFileInfo(carpeta + QStringLiteral("/project.json")).lastModified();
        QCOMPARE(fila->text(), QStringLiteral("Mi tema    —    ") + fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        QCOMPARE(fila->toolTip(), carpeta);
        QCOMPARE(fila->data(Qt::UserRole).toString(), carpeta);
        QCOMPARE(fila->data(Qt::UserRole + 1).toString(), QStringLiteral("zurel"));
        QVERIFY(!fila->icon().isNull());
    }

    void proyectos_nombreDanoYBorrado_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("cambio");       // "nada", "escribir" or "borrar"
        QTest::addColumn<QByteArray>("contenido"); // what "escribir" leaves in project.json
        QTest::addColumn<QString>("texto");        // the row in both lists; empty: no row

        // The song and the drawing of the issue's folder names.
        struct Obra { const char* app; const char* prefijo; const char* clave; const char* nombre; const char* carpeta; };
        const Obra obras[] = {{"zurel", "cancion", "name", "Canción del río", "canci_n_del_r_o"},
                              {"fendra", "dibujo", "projectName", "Mi casa", "mi-casa-8d7d0e9b"}};
        for (const Obra& obra : obras) {
            const QString nombre = QString::fromUtf8(obra.nombre);
            const QString carpeta = QString::fromUtf8(obra.carpeta);
            // Names the row, such as "cancion-con-nombre", and fills the first column, so each
            // line below supplies only the change, the content and the expected text.
            const auto fila = [&](const char* caso) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(obra.prefijo, caso))) << obra.app;
            };
            const QByteArray clave = QByteArray("\"") + obra.clave + "\": ";
            fila("con-nombre") << "nada" << QByteArray() << nombre;
            // The folder keeps its old name here, so the row has to follow the name stored in the
            // file.
            fila("nombre-cambiado") << "escribir" << "{" + clave + "\"Otro nombre\", \"x\": []}" << "Otro nombre";
            fila("carpeta-borrada") << "borrar" << QByteArray() << "";
            // The text stops inside nested arrays and does not parse, but the name was complete
            // before the cut. It can still be recovered and is shown with the damage mark.
            fila("archivo-cortado") << "escribir" << "{" + clave + "\"" + obra.nombre + "\", \"z\": [{\"a\": ["
                            << nombre + " (dañado)";
            // The comma before the name's key is missing, so parsing breaks before the name is
            // reached and the row falls back to the folder name.
            fila("json-roto") << "escribir" << "{\"app\": 1 " + clave + "\"" + obra.nombre + "\"}"
                              << carpeta + " (dañado)";
            // This is valid JSON, but its top level is an array. A name inside it does not count,
            // and the project is treated as damaged.
            fila("lista") << "escribir" << "[{" + clave + "\"" + obra.nombre + "\"}]" << carpeta + " (dañado)";
            fila("archivo-vacio") << "escribir" << QByteArray() << carpeta + " (dañado)";
        }
    }

    void proyectos_nombreDanoYBorrado()
    {
        QFETCH(QString, app);
        QFETCH(QString, cambio);
        QFETCH(QByteArray, contenido);
        QFETCH(QString, texto);

        // Given a named project of the app, recent for Ana, on the screen
        CarpetaLanzador lanzador;
        // Both apps are installed, so both tabs exist and a start that does not happen cannot be
        // put down to a missing program.
        QVERIFY(lanzador.instalar(QStringLiteral("zurel")));
        QVERIFY(lanzador.instalar(QStringLiteral("fendra")));
        const bool esCancion = app == QLatin1String("zurel");
        const QString carpeta = esCancion
            ? crearCarpetaProyecto("Zurel/canci_n_del_r_o",
                                   R"({"app": "zurel", "bpm": 100, "name": "Canción del río", "tracks": []})")
            : crearCarpetaProyecto("Fendra/proyectos/mi-casa-8d7d0e9b",
                                   R"({"app": "fendra", "projectName": "Mi casa", "shapes": []})");
        const ArchivoReciente entrada = reciente(carpeta, app, 0);
        QVERIFY(escribirRecientes(kAna.id, {entrada}));
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna});
        vista.mostrarSesion(sesion.get());
        QCOMPARE(pagina(vista, 0)->count(), 1);

        // When the project changes on disk while the launcher waits
        if (cambio == QLatin1String("borrar")) {
            // No state signal is sent in this branch: activating the stale row must by itself make
            // the view notice the missing folder.
            QVERIFY(QDir(carpeta).removeRecursively());
            // a row left from before: opening it starts nothing, and the screen catches up
            activar(pagina(vista, 0), 0);
        } else {
            // With "nada" the file stays as it was but the signal is still sent, so the rebuild
            // has to produce the same row again.
            if (cambio == QLatin1String("escribir")) {
                QFile archivo(carpeta + QStringLiteral("/project.json"));
                QVERIFY(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QCOMPARE(archivo.write(contenido), contenido.size());
            }
            // The checks below follow without running the event loop, so they need the lists to be
            // rebuilt before this emit returns.
            emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        }

        // Then the recents and the app's tab show it under its own name, marked when damaged,
        // and a gone project in neither
        QListWidget* recientes = pagina(vista, 0);
        // The tab is found by title because its position depends on the installed apps: here
        // Fendra is 1 and Zurel is 2.
        QListWidget* guardados = pagina(vista, pestanas(vista).indexOf(esCancion ? "Zurel" : "Fendra"));
        if (texto.isEmpty()) {
            QCOMPARE(rutas(recientes), QStringList{QString()});
            QCOMPARE(rutas(guardados), QStringList{QString()});
            QVERIFY(!lanzador.argumentos(app).has_value());
            // The entry is still in the file with its old time: the view hides a gone project
            // without deleting its record or marking it as used.
            QCOMPARE(murcano::Recientes::listar(kAna.id).value(0).ultimoUso, entrada.ultimoUso);
            return;
        }
        QCOMPARE(recientes->count(), 1);
        QCOMPARE(recientes->item(0)->text(), texto);
        QCOMPARE(recientes->item(0)->data(Qt::UserRole).toString(), carpeta);
        QCOMPARE(guardados->count(), 1);
        // The prefix includes the separator before the date, so a row with an unexpected damage
        // mark after the name would not pass.
        QVERIFY2(guardados->item(0)->text().startsWith(texto + QStringLiteral("    —    ")),
                 qPrintable(guardados->item(0)->text()));

        // When it is opened, a damaged one too: its editor says why
        activar(recientes, 0);
        QTRY_VERIFY(lanzador.argumentos(app).has_value());
        // The argument is the folder name, not the title on the row: a song now called "Otro
        // nombre" is still opened as "canci_n_del_r_o".
        QCOMPARE(*lanzador.argumentos(app), (QStringList{"--proyecto", QFileInfo(carpeta).fileName()}));
    }

    void argumentos_data()
    {
        QTest::addColumn<QString>("como"); // "tarjeta", "proyecto", "reciente"
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QStringList>("esperados");

        // Recent paths are under the documents folder.
        QTest::newRow("tarjeta-sin-argumentos") << "tarjeta" << "" << QStringList{};
        QTest::newRow("proyecto") << "proyecto" << "" << QStringList{"--proyecto", "p-7"};
        // The space must not split the name: the stub has to count two arguments, not three.
        QTest::newRow("reciente-carpeta") << "reciente" << "obras/Mi tema" << QStringList{"--proyecto", "Mi tema"};
        // Nothing follows the last slash, so the name is empty but is still passed; the stub
        // records it as [].
        QTest::newRow("reciente-barra-final") << "reciente" << "obras/tema/" << QStringList{"--proyecto", ""};
        // Quotes, the semicolon and spaces reach the app unchanged as one argument, which would
        // fail if the command line went through a shell.
        QTest::newRow("reciente-con-comillas") << "reciente" << "o/a'b; rm -rf x" << QStringList{"--proyecto", "a'b; rm -rf x"};
    }

    void argumentos()
    {
        QFETCH(QString, como);
        QFETCH(QString, ruta);
        QFETCH(QStringList, esperados);

        // Given the music editor installed as a stub that records its arguments
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.instalar(QStringLiteral("zurel")));
        if (como == QLatin1String("proyecto"))
            crearProyectoZurel(QStringLiteral("p-7"), QStringLiteral("Cumbia"));
        if (como == QLatin1String("reciente"))
            QVERIFY(escribirRecientes(kAna.id, {reciente(crearCarpetaProyecto(ruta), "zurel", 0)}));
        // The view is built once the project and the recents are on disk, so the row to activate
        // is there from the start.
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna});
        vista.mostrarSesion(sesion.get());

        // When the pupil clicks the card or activates the row
        if (como == QLatin1String("tarjeta"))
            QTest::mouseClick(vista.findChild<QToolButton*>(QStringLiteral("tarjeta_zurel")), Qt::LeftButton);
        else
            activar(pagina(vista, como == QLatin1String("proyecto") ? 1 : 0), 0);

        // Then the app runs with exactly those arguments
        QTRY_VERIFY_WITH_TIMEOUT(lanzador.argumentos(QStringLiteral("zurel")).has_value(), 30000);
        // For the card the record is just the count 0, which reads as an empty list and not as
        // nullopt, so a start without arguments differs from no start.
        QCOMPARE(*lanzador.argumentos(QStringLiteral("zurel")), esperados);
    }

    void abrir_registraParaTodosYRefresca()
    {
        const QDateTime ahora = QDateTime::currentDateTime().addSecs(-100);
        fijarReloj(ahora);
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.instalar(QStringLiteral("zurel")));
        const QString carpeta = crearProyectoZurel(QStringLiteral("p-9"), QStringLiteral("Zamba"));
        // Only Luis has recents beforehand, so the opening must work both for a member without a
        // file and for one whose list already has an entry.
        QVERIFY(escribirRecientes(kLuis.id, {reciente(crearCarpetaProyecto("p/otro"), "zurel", 0)}));
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna, kLuis});
        vista.mostrarSesion(sesion.get());
        auto* tabs = vista.findChild<QTabWidget*>(QStringLiteral("pestanas"));
        tabs->setCurrentIndex(1);

        // The session began at `ahora`; opening the project a minute later lets the last check
        // tell a fresh activity stamp from the initial one.
        fijarReloj(ahora.addSecs(60));
        activar(pagina(vista, 1), 0);
        // The stub runs as a separate process, so the wait is 30 seconds instead of QTRY_VERIFY's
        // default of 5.
        QTRY_VERIFY_WITH_TIMEOUT(lanzador.argumentos(QStringLiteral("zurel")).has_value(), 30000);

        // Whoever presses the key, the opening counts for the whole group and goes to the front of
        // each member's list.
        for (const murcano::Integrante& integrante : {kAna, kLuis}) {
            const QList<ArchivoReciente> propias = murcano::Recientes::listar(integrante.id);
            QVERIFY(!propias.isEmpty());
            QCOMPARE(propias.first().ruta, carpeta);
            QCOMPARE(propias.first().app, QStringLiteral("zurel"));
            QVERIFY(!propias.first().temporal);
        }
        // The screen was rebuilt on the new recents and keeps the tab position
        QTRY_COMPARE(rutas(pagina(vista, 0)).value(0), carpeta);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(sesion->ultimaActividad, ahora.addSecs(60));
    }

    void abrir_appNoInstalada_avisaYNoRegistra()
    {
        CarpetaLanzador lanzador;
        const QString dibujo = crearCarpetaProyecto("Fendra/proyectos/dibujo");
        QVERIFY(escribirRecientes(kAna.id, {reciente(dibujo, "fendra", 5),
                                            reciente(crearProyectoZurel("tema", "Tema"), "zurel", 0)}));
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna});
        vista.mostrarSesion(sesion.get());
        // With nothing installed there are no project tabs, so an app that is not installed can
        // only be reached through the recents.
        QCOMPARE(pestanas(vista), QStringList{"Recientes"});

        QString aviso;
        testsupport::whenModalShown([&](QWidget* dialogo) {
            auto* caja = qobject_cast<QMessageBox*>(dialogo);
            QVERIFY(caja);
            aviso = caja->windowTitle() + QLatin1Char('|') + caja->text();
            caja->button(QMessageBox::Ok)->click();
        });
        // Row 1 is the older entry, minute 0 against 5. The notice is answered inside this key
        // press, so `aviso` is already filled on return.
        activar(pagina(vista, 0), 1);

        QCOMPARE(aviso, QStringLiteral("Tolvara|No se pudo abrir Zurel."));
        // Had the failed opening been recorded, the project of row 1 would now be first.
        QCOMPARE(murcano::Recientes::listar(kAna.id).first().ruta, dibujo);
    }

    void abrir_appDesconocida_nadaNiSeRegistra()
    {
        CarpetaLanzador lanzador;
        const QString a = crearProyectoZurel("a", "A");
        // The entry of the unknown app is the older one, so it sits in row 1 and would move to the
        // front if it were recorded.
        QVERIFY(escribirRecientes(kAna.id, {reciente(a, "zurel", 5),
                                            reciente(crearCarpetaProyecto("Otra/b"), "desconocida", 0)}));
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna});
        vista.mostrarSesion(sesion.get());
        // No driver: a box here would fail the test.
        activar(pagina(vista, 0), 1);
        // The unknown app's row also stays on the list: activating it neither opens nor removes
        // it.
        QCOMPARE(pagina(vista, 0)->count(), 2);
        QCOMPARE(murcano::Recientes::listar(kAna.id).first().ruta, a);
    }

    void abrir_sinApp_avisa()
    {
        CarpetaLanzador lanzador;
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna});
        vista.mostrarSesion(sesion.get());
        QString aviso;
        testsupport::whenModalShown([&](QWidget* dialogo) {
            auto* caja = qobject_cast<QMessageBox*>(dialogo);
            QVERIFY(caja);
            aviso = caja->text();
            caja->button(QMessageBox::Ok)->click();
        });
        // Called directly, without a row. The folder does not exist either, yet the notice
        // expected is the one about the missing app.
        vista.abrirReciente(reciente("/p/sin-app", QString(), 0));
        QCOMPARE(aviso, QStringLiteral("No se reconoce con qué app abrir este proyecto."));
        QVERIFY(murcano::Recientes::listar(kAna.id).isEmpty());
    }

    void activacion_reconstruyeYConservaLaPosicion_data()
    {
        QTest::addColumn<int>("actual");
        QTest::addColumn<QString>("despues"); // the tab shown at that position afterwards
        QTest::newRow("recientes") << 0 << "Recientes";
        // Position 2 is Zurel before the rebuild and Fendra after it, because the new tab goes in
        // between. It is the index that is kept, not the tab's title.
        QTest::newRow("tercera-posicion") << 2 << "Fendra";
    }

    void activacion_reconstruyeYConservaLaPosicion()
    {
        QFETCH(int, actual);
        QFETCH(QString, despues);
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.instalar(QStringLiteral("carvilo")));
        QVERIFY(lanzador.instalar(QStringLiteral("zurel")));
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna});
        vista.mostrarSesion(sesion.get());
        QCOMPARE(pestanas(vista), (QStringList{"Recientes", "Carvilo", "Zurel"}));
        auto* tabs = vista.findChild<QTabWidget*>(QStringLiteral("pestanas"));
        tabs->setCurrentIndex(actual);

        // Another app gets installed and a file saved while the launcher was in the background
        QVERIFY(lanzador.instalar(QStringLiteral("fendra")));
        // The file and the recents entry are written after the view was built, so only a rebuild
        // can bring them to the screen.
        const QString nuevo = crearCarpetaProyecto("Fendra/proyectos/nuevo");
        QVERIFY(escribirRecientes(kAna.id, {reciente(nuevo, "fendra", 0)}));
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);

        QCOMPARE(pestanas(vista), (QStringList{"Recientes", "Carvilo", "Fendra", "Zurel"}));
        QCOMPARE(tabs->currentIndex(), actual);
        QCOMPARE(tabs->tabText(actual), despues);
        QCOMPARE(rutas(pagina(vista, 0)), QStringList{nuevo});
        // Cards keep the state they got when the screen was built
        QVERIFY(!vista.findChild<QToolButton*>(QStringLiteral("tarjeta_fendra"))->isEnabled());
    }

    void activacion_trasCerrarSesion_noTocaNada()
    {
        CarpetaLanzador lanzador;
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna});
        vista.mostrarSesion(sesion.get());
        QSignalSpy pedido(&vista, &VistaApps::cerrarSesionPedido);
        // Only the spy listens to the signal, so the view has to let go of the session on its own
        // before it is released below.
        QTest::mouseClick(vista.findChild<QPushButton*>(QStringLiteral("cerrarSesion")), Qt::LeftButton);
        QCOMPARE(pedido.count(), 1);

        sesion.reset(); // the main window releases the session
        // This new entry makes a wrong rebuild visible: it would replace the placeholder with a
        // row for the project.
        QVERIFY(escribirRecientes(kAna.id, {reciente(crearProyectoZurel("despues", "Después"), "zurel", 0)}));
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCoreApplication::processEvents(); // where a rebuild the signal queued would run
        QCOMPARE(rutas(pagina(vista, 0)), QStringList{QString()}); // still the old placeholder
    }
};

// The entry point that main.cpp lists; the test object lives on the stack for the whole run.
int runAppsTests(int argc, char** argv)
{
    TestApps test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_apps.moc"
