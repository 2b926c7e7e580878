/*
 * Drives the launcher window on a real X server and checks what reaches the screen, not only what
 * the widgets claim. A test first puts profiles, a session, a config or a local server in place,
 * then builds the window, so the window starts from that state. It then saves a grab as PNG and
 * checks it for colours, contrast or changed pixels, and reads the visible texts from the widget
 * tree. Modal dialogs are handled by a callback registered before the step that opens them. Suite
 * data is cleared before each test, and each test skips itself when there is no real X server.
 */
#include "banco.h"
#include "lanzador.h"

#include "testsupport/loopbackhttpserver.h"
#include "testsupport/modaldriver.h"
#include "testsupport/pixelcontrast.h"
#include "testsupport/screenshot.h"
#include "testsupport/testselect.h"
#include "tolvara/ventanalauncher.h"
#include "tolvara/vistaapps.h"
#include "tolvara/vistalogin.h"
#include "tolvara/vistaperfiles.h"

#include "platform/platform.h"
#include "suite/catalogo.h"
#include "suite/perfiles.h"

#include <QFile>
#include <QCheckBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using tolvara::VentanaLauncher;

namespace {

constexpr const char* kNecesitaX =
    "needs a real X server; the tolvara_x_pantallas test runs it under xvfb-run";

// What the server shows of `widget`: the grab has the screen's size, and the widget's
// area is not one flat colour.
bool capturaValida(const QImage& pantalla, const QWidget* widget, QString* motivo)
{
    // The expected size is in device pixels: a 1280x800 screen at ratio 1 must give a 1280x800
    // grab. A null or partial grab is turned away here, before its pixels are read.
    const QSize esperado = QGuiApplication::primaryScreen()->geometry().size()
                           * QGuiApplication::primaryScreen()->devicePixelRatio();
    if (pantalla.isNull() || pantalla.size() != esperado) {
        *motivo = QStringLiteral("grab of size %1x%2").arg(pantalla.width()).arg(pantalla.height());
        return false;
    }
    // Clipping to the grab keeps pixel() within the image when the widget hangs over the screen
    // edge. A widget wholly off screen leaves an empty area, so the loops add nothing and the
    // check fails with 0 colours.
    const QRect area = QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).intersected(pantalla.rect());
    QSet<QRgb> colores;
    // Every third pixel in both directions is enough to tell a painted widget from a blank one: a
    // 300x200 area costs 100 x 67 = 6700 reads instead of 60000.
    for (int y = area.top(); y <= area.bottom(); y += 3) {
        for (int x = area.left(); x <= area.right(); x += 3)
            colores.insert(pantalla.pixel(x, y));
    }
    // An unpainted window shows one flat colour, perhaps with a border. Four distinct colours are
    // the least that counts as content.
    if (colores.size() < 4) {
        *motivo = QStringLiteral("%1 colours only").arg(colores.size());
        return false;
    }
    return true;
}

// Whether `color` appears inside `rect` (global coordinates) of the grab.
bool hayColor(const QImage& pantalla, const QRect& rect, const QColor& color)
{
    // The match is exact and one pixel is enough, so the colour sought must be drawn solid
    // somewhere: blended edge pixels have other values and do not count. An area outside the grab
    // gives false.
    const QRect area = rect.intersected(pantalla.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (pantalla.pixelColor(x, y) == color)
                return true;
        }
    }
    return false;
}

// Screen rectangle of a widget, in the coordinates the full-screen grabs are searched with.
QRect global(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Texts of the visible labels and buttons at any depth below `raiz`, labels first, so the order
// says nothing about the layout. isVisible() leaves out hidden pages of a stack and also
// everything in a closed dialog, so a dialog must be read while it is still open. QAbstractButton
// takes in check boxes and tool buttons as well as push buttons.
QStringList textos(const QWidget* raiz)
{
    QStringList todos;
    for (const QLabel* etiqueta : raiz->findChildren<QLabel*>()) {
        if (etiqueta->isVisible())
            todos.append(etiqueta->text());
    }
    for (const QAbstractButton* boton : raiz->findChildren<QAbstractButton*>()) {
        if (boton->isVisible())
            todos.append(boton->text());
    }
    return todos;
}

// Looks the page up afresh on each call, which lets the QTRY macros poll it until the window
// changes screen. A pointer kept from before such a change still points to the old page.
QWidget* actual(VentanaLauncher& ventana)
{
    return ventana.findChild<QStackedWidget*>(QStringLiteral("pantallas"))->currentWidget();
}

void mostrar(VentanaLauncher& ventana)
{
    ventana.move(40, 40);
    ventana.show();
    // A failure here is recorded and leaves only this helper; the calling test goes on to its own
    // checks.
    QVERIFY(testsupport::paintForScreenshot(&ventana));
}

// Shown, active and with the pointer resting in its corner (a hover mark is no focus mark).
void mostrarActiva(VentanaLauncher& ventana)
{
    mostrar(ventana);
    // Keyboard focus, and so the focus ring, shows only in the active window, so the tests that
    // press Tab wait for activation first.
    ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));
    QCursor::setPos(ventana.mapToGlobal(QPoint(ventana.width() - 4, ventana.height() - 4)));
}

// A session of Ana with Zurel installed: the apps screen with its cards, an empty
// "Recientes" list and Zurel's project tab.
bool mostrarApps(CarpetaLanzador& lanzador)
{
    // Only prepares data on disk and shows nothing itself, so it has to run before the window is
    // built. If the installation fails, no session is saved and the result is false.
    return lanzador.instalar(QStringLiteral("zurel"))
           && guardarSesion(murcano::ModoSesion::Ferusa,
                            {{QStringLiteral("u-1"), QStringLiteral("Ana"), QString()}});
}

// The ring drawn around a control (the focus frame) lies outside it.
constexpr int kMargenAnillo = 4;

// Paints a dialog on the server, saves the screen as `archivo` and checks what it shows.
bool fotografiar(QWidget* dialogo, const QString& archivo, QString* motivo)
{
    // `motivo` is written only on failure. The PNG is saved before it is judged, so a dialog that
    // fails the check still leaves its picture.
    if (!testsupport::paintForScreenshot(dialogo)) {
        *motivo = QStringLiteral("el diálogo no llegó a mostrarse");
        return false;
    }
    return capturaValida(testsupport::saveScreenshot(archivo), dialogo, motivo);
}

} // namespace

// In each test the launcher folder, and the server if there is one, is declared before the window,
// so the window is destroyed first and never outlives what it uses. Slots ending in _data supply
// the rows for the test of the same name. Because the class is defined in a .cpp file, its moc
// output is included at the end.
class TestPantallas : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so the "Ana"
    // created for one row does not pile up in the next.
    void init() { limpiarDatosSuite(); }

    void pantalla_perfiles()
    {
        if (!testsupport::onRealXServer())
            QSKIP(kNecesitaX);
        // The profiles must exist before the window is built. Ana's is kept because her colour is
        // looked for in the grab further down.
        const murcano::Perfil ana = murcano::PerfilesLocales::crear(QStringLiteral("Ana"));
        murcano::PerfilesLocales::crear(QStringLiteral("Leo"));
        CarpetaLanzador lanzador;
        VentanaLauncher ventana(lanzador.ruta());
        mostrar(ventana);
        // The cast gives null when another screen is showing, so the next check also proves that
        // the launcher opened on the profiles.
        auto* vista = qobject_cast<tolvara::VistaPerfiles*>(actual(ventana));
        QVERIFY(vista);

        const QImage pantalla = testsupport::saveScreenshot(QStringLiteral("tolvara-perfiles.png"));
        QString motivo;
        QVERIFY2(capturaValida(pantalla, &ventana, &motivo), qPrintable(motivo));
        const QStringList vistos = textos(vista);
        QVERIFY(vistos.contains(QStringLiteral("¿Quién va a trabajar?")));
        QVERIFY(vistos.contains(QStringLiteral("Sin conexión a Ferusa — perfiles de esta computadora.")));
        QVERIFY(vistos.contains(QStringLiteral("Crear nuevo perfil")));
        auto* lista = vista->findChild<QListWidget*>(QStringLiteral("lista"));
        QCOMPARE(lista->count(), 2);
        // Ana's dot, drawn in her colour in the first row
        const QRect fila = lista->visualItemRect(lista->item(0))
                               .translated(lista->viewport()->mapToGlobal(QPoint(0, 0)));
        // visualItemRect() answers in viewport coordinates, hence the shift to global ones. This
        // ties row 0 to Ana, so the check also depends on her being listed before Leo.
        QVERIFY(hayColor(pantalla, fila, QColor(ana.color)));
    }

    void pantalla_nuevoPerfil()
    {
        if (!testsupport::onRealXServer())
            QSKIP(kNecesitaX);
        CarpetaLanzador lanzador;
        VentanaLauncher ventana(lanzador.ruta());
        mostrar(ventana);

        bool visto = false;
        // Stays as the failure text if the callback never runs; otherwise fotografiar() replaces
        // it when it finds something wrong.
        QString motivo = QStringLiteral("the dialog never showed");
        QStringList vistos;
        // Registered before the click because the dialog is modal: the click does not return until
        // the dialog closes, and the callback is what closes it.
        testsupport::whenModalShown([&](QWidget* dialogo) {
            visto = fotografiar(dialogo, QStringLiteral("tolvara-nuevo-perfil.png"), &motivo);
            // Read before reject(), since textos() skips widgets that are no longer visible. The
            // title goes in front so that value(0) finds it, and value() gives an empty string
            // rather than failing if the callback never ran.
            vistos = textos(dialogo);
            vistos.prepend(dialogo->windowTitle());
            qobject_cast<QDialog*>(dialogo)->reject();
        });
        QTest::mouseClick(ventana.findChild<QPushButton*>(QStringLiteral("crearPerfil")), Qt::LeftButton);
        QVERIFY2(visto, qPrintable(motivo));
        QCOMPARE(vistos.value(0), QStringLiteral("Nuevo perfil"));
        QVERIFY(vistos.contains(QStringLiteral("Nombre:")));
        // init() left no profiles, so an empty list proves that cancelling the dialog created
        // none.
        QVERIFY(murcano::PerfilesLocales::listar().isEmpty());
    }

    void pantalla_login()
    {
        if (!testsupport::onRealXServer())
            QSKIP(kNecesitaX);
        testsupport::LoopbackHttpServer servicio;
        // The login screen comes up only when the configured service answers, so an empty JSON
        // object on this route is enough to stand in for it.
        servicio.route(QStringLiteral("/api/ping"), testsupport::HttpReply::json("{}"));
        QVERIFY(servicio.start());
        CarpetaLanzador lanzador;
        // The server is started before its base URL is read and written to the config, and the
        // window is built last so that it finds that address.
        QVERIFY(lanzador.escribirConfig({{QStringLiteral("ferusa_url"), servicio.baseUrl().toString()}}));
        VentanaLauncher ventana(lanzador.ruta());
        mostrar(ventana);
        // The window may start on another page and change once the ping is answered, so the page
        // is polled, for up to 30 seconds. It is then painted again, because the paint awaited in
        // mostrar() may have been of the earlier page.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<tolvara::VistaLogin*>(actual(ventana)), 30000);
        QVERIFY(testsupport::paintForScreenshot(&ventana));

        const QImage pantalla = testsupport::saveScreenshot(QStringLiteral("tolvara-login.png"));
        QString motivo;
        QVERIFY2(capturaValida(pantalla, &ventana, &motivo), qPrintable(motivo));
        const QStringList vistos = textos(actual(ventana));
        // The second argument of QVERIFY2 puts the missing text itself in the failure message. The
        // literals hold accented letters, hence fromUtf8().
        for (const char* texto : {"Iniciar sesión — Ferusa", "Usuario:", "Contraseña:", "Duración:",
                                  "Indicar duración estimada de la sesión", "Entrar",
                                  "Integrantes de la sesión:", "Empezar a trabajar"})
            QVERIFY2(vistos.contains(QString::fromUtf8(texto)), texto);
    }

    void pantalla_apps()
    {
        if (!testsupport::onRealXServer())
            QSKIP(kNecesitaX);
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.instalar(QStringLiteral("zurel")));
        QVERIFY(lanzador.instalar(QStringLiteral("fendra")));
        const QString tema = crearProyectoZurel(QStringLiteral("p-1"), QStringLiteral("Cumbia del patio"));
        // Two members make this a group session, which the heading "Sesión grupal: Ana, Luis"
        // checks below.
        QVERIFY(guardarSesion(murcano::ModoSesion::Ferusa,
                              {{QStringLiteral("u-1"), QStringLiteral("Ana"), QString()},
                               {QStringLiteral("u-2"), QStringLiteral("Luis"), QString()}}));
        // Recent: a named song, a drawing whose file was cut short and a song deleted since
        const QString dibujo = crearCarpetaProyecto("Fendra/proyectos/mi-casa-8d7d0e9b",
                                                    R"({"projectName": "Mi casa", "shapes": [{"x": )");
        // Only the path is built; nothing is created there, so this entry points to a project that
        // does not exist.
        const QString borrada = orvane::platform::documentsFolder() + "/Zurel/canci_n_del_r_o";
        QList<murcano::ArchivoReciente> entradas;
        for (const auto& [ruta, app] : {std::pair{tema, "zurel"}, {dibujo, "fendra"}, {borrada, "zurel"}}) {
            murcano::ArchivoReciente entrada;
            entrada.ruta = ruta;
            entrada.app = QString::fromLatin1(app);
            // The size of the list before the append sets the age: 0, 60 and 120 seconds ago for
            // the song, the drawing and the deleted song. The distinct times fix the order of the
            // rows checked below.
            entrada.ultimoUso = QDateTime::currentDateTime().addSecs(-60 * entradas.size());
            entradas.append(entrada);
        }
        // The list is stored for u-1, the first member of the session, and the window opened for
        // the group is expected to show it.
        QVERIFY(escribirRecientes(QStringLiteral("u-1"), entradas));

        VentanaLauncher ventana(lanzador.ruta());
        mostrar(ventana);
        QWidget* vista = actual(ventana);
        QVERIFY(qobject_cast<tolvara::VistaApps*>(vista));

        const QImage pantalla = testsupport::saveScreenshot(QStringLiteral("tolvara-apps.png"));
        QString motivo;
        QVERIFY2(capturaValida(pantalla, &ventana, &motivo), qPrintable(motivo));
        const QStringList vistos = textos(vista);
        QVERIFY(vistos.contains(QStringLiteral("Sesión grupal: Ana, Luis")));
        QVERIFY(vistos.contains(QStringLiteral("Cerrar sesión")));
        // Each app of the catalogue must have a visible card, installed or not; only zurel and
        // fendra, installed above, may be enabled.
        for (const murcano::AppInfo& app : murcano::appsTolvara()) {
            auto* tarjeta = vista->findChild<QToolButton*>(QStringLiteral("tarjeta_") + app.id);
            QVERIFY(tarjeta && tarjeta->isVisible());
            const bool instalada = app.id == QLatin1String("zurel") || app.id == QLatin1String("fendra");
            QCOMPARE(tarjeta->isEnabled(), instalada);
            // An installed app's icon shows in its colour; a missing one's is greyed
            QCOMPARE(hayColor(pantalla, global(tarjeta), QColor(app.color)), instalada);
        }
        auto* recientes = vista->findChild<QTabWidget*>(QStringLiteral("pestanas"));
        // Three tabs: the recent files plus one for each of the two installed apps.
        QCOMPARE(recientes->count(), 3);
        auto* lista = qobject_cast<QListWidget*>(recientes->widget(0));
        // Three entries went in and two rows come out: the deleted song is dropped, while the
        // damaged drawing stays and is marked as such.
        QCOMPARE(lista->count(), 2);
        QCOMPARE(lista->item(0)->text(), QStringLiteral("Cumbia del patio"));
        QCOMPARE(lista->item(1)->text(), QStringLiteral("Mi casa (dañado)"));
        for (int i = 0; i < lista->count(); ++i) {
            const QRect fila = lista->visualItemRect(lista->item(i))
                                   .translated(lista->viewport()->mapToGlobal(QPoint(0, 0)));
            const char* app = i == 0 ? "zurel" : "fendra";
            // Each row must contain its own app's light colour, which ties the row to the right
            // app and not just to the right name.
            QVERIFY2(hayColor(pantalla, fila, QColor(murcano::appPorId(app)->colorClaro)), app);
        }
    }

    // Every kind of control a pupil can reach with Tab shows where the focus is: a focused
    // control differs from the unfocused one by a ring the screen shows.
    void foco_controlConTab_muestraAnillo_data()
    {
        // `pantalla` chooses the data prepared and so the screen that opens; `control` is the
        // object name searched for on it, and also ends up in the name of the PNG.
        QTest::addColumn<QString>("pantalla");
        QTest::addColumn<QString>("control");
        QTest::newRow("lista de perfiles") << "perfiles" << "lista";
        QTest::newRow("crear perfil") << "perfiles" << "crearPerfil";
        QTest::newRow("usuario") << "login" << "usuario";
        QTest::newRow("duración marcada") << "login" << "indicarDuracion";
        QTest::newRow("duración") << "login" << "duracion";
        QTest::newRow("entrar") << "login" << "botonEntrar";
        QTest::newRow("tarjeta") << "apps" << "tarjeta_zurel";
        QTest::newRow("cerrar sesión") << "apps" << "cerrarSesion";
        QTest::newRow("pestañas") << "apps" << "pestanas";
    }

    void foco_controlConTab_muestraAnillo()
    {
        QFETCH(QString, pantalla);
        QFETCH(QString, control);
        if (!testsupport::onRealXServer())
            QSKIP(kNecesitaX);
        murcano::PerfilesLocales::crear(QStringLiteral("Ana"));
        CarpetaLanzador lanzador;
        // Declared outside the branch so that the server keeps answering for as long as the window
        // lives. Only the login rows start it.
        testsupport::LoopbackHttpServer servicio;
        if (pantalla == QLatin1String("login")) {
            servicio.route(QStringLiteral("/api/ping"), testsupport::HttpReply::json("{}"));
            QVERIFY(servicio.start());
            QVERIFY(lanzador.escribirConfig({{QStringLiteral("ferusa_url"), servicio.baseUrl().toString()}}));
        } else if (pantalla == QLatin1String("apps")) {
            QVERIFY(mostrarApps(lanzador));
        }
        VentanaLauncher ventana(lanzador.ruta());
        mostrarActiva(ventana);
        if (pantalla == QLatin1String("login")) {
            QTRY_VERIFY(qobject_cast<tolvara::VistaLogin*>(actual(ventana)));
            // Ticked before the control is looked up, so that the "duracion" row meets its field
            // in the state that goes with a ticked box. The other login rows run with it ticked
            // too.
            actual(ventana)->findChild<QCheckBox*>(QStringLiteral("indicarDuracion"))->setChecked(true);
        }
        QWidget* objetivo = actual(ventana)->findChild<QWidget*>(control);
        QVERIFY(objetivo);
        // A tab bar marks its current tab.
        QSize marcado;
        // In a QTabWidget it is the tab bar that takes the focus, so the bar becomes the target
        // and the size of its current tab is passed on as the marked part. For other controls
        // `marcado` stays an invalid size.
        if (auto* pestanas = qobject_cast<QTabWidget*>(objetivo)) {
            objetivo = pestanas->tabBar();
            marcado = pestanas->tabBar()->tabRect(pestanas->currentIndex()).size();
        }

        QImage sinFoco;
        // Brings the focus to the control with Tab and keeps its picture from before in `sinFoco`.
        // The same margin must be given here and to showsFocusMark(), or the two pictures would
        // not cover the same area; it is there because the ring lies outside the control.
        QVERIFY(testsupport::tabTo(objetivo, &sinFoco, kMargenAnillo));
        int cambiados = 0;
        // Polled because the ring may reach the screen some time after the focus changes. The
        // verdict is checked only after the screenshot, so a failing row still leaves its picture.
        const bool marcada = QTest::qWaitFor([&] {
            return testsupport::showsFocusMark(sinFoco, objetivo, kMargenAnillo, &cambiados, marcado);
        });
        QVERIFY(!testsupport::saveScreenshot(QStringLiteral("tolvara-foco-%1.png").arg(control)).isNull());
        QVERIFY2(marcada, qPrintable(QStringLiteral("%1: %2 pixels changed").arg(control).arg(cambiados)));
    }

    // A focused tab draws its ring where its padding was: its label stays where it was,
    // whole.
    void foco_pestana_dejaElRotuloEntero()
    {
        if (!testsupport::onRealXServer())
            QSKIP(kNecesitaX);
        CarpetaLanzador lanzador;
        QVERIFY(mostrarApps(lanzador));
        VentanaLauncher ventana(lanzador.ruta());
        mostrarActiva(ventana);
        QTabBar* barra = actual(ventana)->findChild<QTabWidget*>(QStringLiteral("pestanas"))->tabBar();
        // tabRect() is relative to the bar, and both pictures of the bar are taken without a
        // margin, so this rectangle can cut them directly.
        const QRect pestana = barra->tabRect(barra->currentIndex());

        QImage sinFoco;
        QVERIFY(testsupport::tabTo(barra, &sinFoco));
        // repaint() draws at once, whereas update() would only queue the drawing and the grab
        // could still show the bar without its ring.
        barra->repaint();
        const QImage conFoco = testsupport::grabOnScreen(barra);
        QVERIFY(!testsupport::saveScreenshot(QStringLiteral("tolvara-foco-pestana.png")).isNull());
        // Inside the ring (3 px) the tab shows what it showed without the focus.
        const QRect rotulo = pestana.adjusted(4, 4, -4, -4);
        // The cut starts 4 pixels in, one more than the ring's 3: a 100x30 tab is compared over
        // its inner 92x22. A label that moved, or was clipped by the ring, would change pixels
        // there.
        const int cambiados = testsupport::pixelsChangedBy(sinFoco.copy(rotulo), conFoco.copy(rotulo), 3.0);
        QVERIFY2(cambiados == 0, qPrintable(QStringLiteral("%1 pixels of the label changed").arg(cambiados)));
    }

    // A list shows its edge at 3:1 on the window without the focus, and its rows stay
    // where they are when the focus ring comes.
    void lista_muestraSuBordeYSusFilasNoSeMueven_data()
    {
        QTest::addColumn<QString>("pantalla");
        QTest::newRow("perfiles") << "perfiles";
        QTest::newRow("recientes") << "apps";
    }

    void lista_muestraSuBordeYSusFilasNoSeMueven()
    {
        QFETCH(QString, pantalla);
        if (!testsupport::onRealXServer())
            QSKIP(kNecesitaX);
        murcano::PerfilesLocales::crear(QStringLiteral("Ana"));
        CarpetaLanzador lanzador;
        if (pantalla == QLatin1String("apps"))
            QVERIFY(mostrarApps(lanzador));
        VentanaLauncher ventana(lanzador.ruta());
        mostrarActiva(ventana);
        auto* pestanas = actual(ventana)->findChild<QTabWidget*>(QStringLiteral("pestanas"));
        // Only the apps screen has the tab widget, so its absence selects the list of the profiles
        // screen. The first tab holds the recent files.
        auto* lista = pestanas ? qobject_cast<QListWidget*>(pestanas->widget(0))
                               : actual(ventana)->findChild<QListWidget*>(QStringLiteral("lista"));
        QVERIFY(lista && lista->isVisible());
        // The list may already have the focus when the window opens. It is moved to the window,
        // because the edge has to be measured without the ring.
        if (lista->hasFocus())
            ventana.setFocus();
        QTRY_VERIFY(!lista->hasFocus());
        ventana.repaint();

        // The list's outermost pixels against the window's just outside them, in the
        // middle of each side.
        const QImage pantallazo = testsupport::grabOnScreen(lista, 1);
        QVERIFY(!testsupport::saveScreenshot(QStringLiteral("tolvara-lista-%1.png").arg(pantalla)).isNull());
        // The grab has a margin of 1 pixel, so a 200x100 list gives a 202x102 image. Its left edge
        // is column 1 with the window at column 0, and its right edge is column 200 (ancho - 2)
        // with the window at 201.
        const int ancho = pantallazo.width();
        const int alto = pantallazo.height();
        const struct
        {
            QPoint borde;
            QPoint fuera;
        } lados[] = {
            {{1, alto / 2}, {0, alto / 2}},
            {{ancho - 2, alto / 2}, {ancho - 1, alto / 2}},
            {{ancho / 2, 1}, {ancho / 2, 0}},
            {{ancho / 2, alto - 2}, {ancho / 2, alto - 1}},
        };
        for (const auto& lado : lados) {
            // Each side is judged by one pair of neighbouring pixels, and one side below 3:1 fails
            // the test. The message names both colours and the ratio.
            const double contraste = testsupport::contrast(pantallazo.pixelColor(lado.borde),
                                                           pantallazo.pixelColor(lado.fuera));
            QVERIFY2(contraste >= 3.0, qPrintable(QStringLiteral("%1 on %2: %3")
                                                      .arg(pantallazo.pixelColor(lado.borde).name(),
                                                           pantallazo.pixelColor(lado.fuera).name())
                                                      .arg(contraste)));
        }

        // Taken while the list has no focus. If the ring took up room when it appears, the
        // viewport, and the rows with it, would move or shrink and the comparison after tabTo()
        // would fail.
        const QRect filas = lista->viewport()->geometry();
        QImage sinFoco;
        QVERIFY(testsupport::tabTo(lista, &sinFoco));
        QCOMPARE(lista->viewport()->geometry(), filas);
    }

    // The text a pupil reads on the apps screen: the placeholder of an empty list and the
    // name on the card of an app that is not installed (an inactive control, which WCAG
    // exempts, but its name says which app is missing).
    void textos_appsSinNada_seLeenSobreSuFondo()
    {
        if (!testsupport::onRealXServer())
            QSKIP(kNecesitaX);
        CarpetaLanzador lanzador;
        QVERIFY(mostrarApps(lanzador));
        VentanaLauncher ventana(lanzador.ruta());
        mostrar(ventana);
        QWidget* vista = actual(ventana);
        auto* recientes = qobject_cast<QListWidget*>(vista->findChild<QTabWidget*>(QStringLiteral("pestanas"))->widget(0));
        // The single row is the placeholder: no recent file was written for this session, yet the
        // list is not left without items.
        QVERIFY(recientes && recientes->count() == 1);
        ventana.repaint();
        const QImage pantalla = testsupport::saveScreenshot(QStringLiteral("tolvara-apps-vacia.png"));
        QVERIFY(!pantalla.isNull());

        const QRect fila = recientes->visualItemRect(recientes->item(0))
                               .translated(recientes->viewport()->mapToGlobal(QPoint(0, 0)));
        const QImage marcador = pantalla.copy(fila);
        // The pixel at (1, 1) of the cut row stands for the background, which holds as long as no
        // text reaches that corner. The strongest contrast against it is taken because the blended
        // edges of letters are always paler than their strokes.
        const double contrasteFila = testsupport::strongestContrast(marcador, marcador.pixelColor(1, 1));
        QVERIFY2(contrasteFila >= 4.5, qPrintable(QString::number(contrasteFila)));

        // mostrarApps() installs only zurel, so this card has to be present but disabled.
        auto* ausente = vista->findChild<QToolButton*>(QStringLiteral("tarjeta_quibel"));
        QVERIFY(ausente && !ausente->isEnabled());
        // Its name, below the icon.
        const QImage nombre = pantalla.copy(global(ausente).adjusted(8, 96, -8, -8));
        // The cut leaves out the top 96 pixels, where the icon is, and 8 on the other sides: a
        // 140x160 card leaves a strip of 124x56. An icon reaching into the strip would be measured
        // as if it were text.
        const double contrasteNombre = testsupport::strongestContrast(nombre, nombre.pixelColor(1, 1));
        QVERIFY2(contrasteNombre >= 4.5, qPrintable(QString::number(contrasteNombre)));
    }

    void pantalla_avisoDanado()
    {
        if (!testsupport::onRealXServer())
            QSKIP(kNecesitaX);
        // A damaged profiles file that a profile creation set aside.
        QFile danado(murcano::PerfilesLocales::rutaArchivo());
        // JSON cut off in the middle of an object, so it cannot be parsed. The file is closed
        // before the profile is created, so that the bytes are on disk when it is read.
        QVERIFY(danado.open(QIODevice::WriteOnly) && danado.write("[{\"id\": ") > 0);
        danado.close();
        QVERIFY(!murcano::PerfilesLocales::crear(QStringLiteral("Ana")).isEmpty());
        // Drops what the launcher has stored in its settings, so that nothing remembered from an
        // earlier run affects whether the notice appears.
        QSettings(QStringLiteral("Orvane"), QStringLiteral("Tolvara")).clear();

        bool visto = false;
        QString motivo = QStringLiteral("the notice never showed");
        QString texto;
        // Registered before the window exists because the notice comes without any click. Clicking
        // Ok closes the box, so its title and text are copied first.
        testsupport::whenModalShown([&](QWidget* dialogo) {
            visto = fotografiar(dialogo, QStringLiteral("tolvara-aviso-danado.png"), &motivo);
            auto* caja = qobject_cast<QMessageBox*>(dialogo);
            texto = caja->windowTitle() + QLatin1Char('|') + caja->text();
            caja->button(QMessageBox::Ok)->click();
        }, 10000);
        CarpetaLanzador lanzador;
        VentanaLauncher ventana(lanzador.ruta());
        mostrar(ventana);
        // The wait is longer than the 10 seconds given to the callback, so a notice that comes
        // late still has time to be read.
        QTRY_VERIFY_WITH_TIMEOUT(!texto.isEmpty(), 12000);
        QVERIFY2(visto, qPrintable(motivo));
        QVERIFY(texto.startsWith(QStringLiteral("Tolvara|Un archivo de datos estaba dañado")));
        QVERIFY(texto.contains(murcano::PerfilesLocales::rutaArchivo() + QStringLiteral(".dañado")));
    }

    void pantalla_oferta()
    {
        if (!testsupport::onRealXServer())
            QSKIP(kNecesitaX);
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        // The manifest offers newer versions than the versiones.json written below, 1.1 against
        // 1.0 and 0.4 against 0.3, so both programs must appear in the offer.
        servidor.route(QStringLiteral("/manifiesto.json"),
                       testsupport::HttpReply::json(R"({"launcher": "1.1", "zurel": "0.4"})"));
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.escribirConfig(
            {{QStringLiteral("manifiesto_url"), servidor.https(QStringLiteral("/manifiesto.json")).toString()},
             {QStringLiteral("descargas_base"), servidor.https(QStringLiteral("/paquetes")).toString()}}));
        QVERIFY(lanzador.escribir(QStringLiteral("versiones.json"), R"({"launcher": "1.0", "zurel": "0.3"})"));

        bool ofrecida = false;
        bool visto = false;
        QString motivo;
        QString texto;
        QStringList vistos;
        testsupport::whenModalShown([&](QWidget* dialogo) {
            ofrecida = true;
            visto = fotografiar(dialogo, QStringLiteral("tolvara-oferta.png"), &motivo);
            auto* caja = qobject_cast<QMessageBox*>(dialogo);
            texto = caja->text();
            vistos = textos(dialogo);
            // The button is found by its caption. "Más tarde" turns the offer down, so the test
            // ends without an update being started.
            for (QAbstractButton* boton : caja->buttons()) {
                if (boton->text() == QStringLiteral("Más tarde"))
                    boton->click();
            }
        });
        VentanaLauncher ventana(lanzador.ruta());
        ventana.move(40, 40);
        ventana.show();
        // The offer depends on the server's answer, so this wait keeps the event loop running.
        // `ofrecida` is set first in the callback, but the loop can test it only after the
        // callback has returned, when the texts are already filled in.
        QTRY_VERIFY_WITH_TIMEOUT(ofrecida, 30000);
        QVERIFY2(visto, qPrintable(motivo));
        QVERIFY(texto.contains(QStringLiteral("Tolvara: de la 1.0 a la 1.1\nZurel: de la 0.3 a la 0.4")));
        QVERIFY(vistos.contains(QStringLiteral("Actualizar ahora")));
        QVERIFY(vistos.contains(QStringLiteral("Más tarde")));
    }
};

// Runs the tests of this class for a caller that supplies the program's arguments, and hands back
// the result of the run.
int runPantallasTests(int argc, char** argv)
{
    TestPantallas test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_pantallas.moc"
