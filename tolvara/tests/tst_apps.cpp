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

const murcano::Integrante kAna{QStringLiteral("u-ana"), QStringLiteral("Ana"), QString()};
const murcano::Integrante kLuis{QStringLiteral("u-luis"), QStringLiteral("Luis"), QString()};

const QDateTime kBase(QDate(2026, 3, 2), QTime(9, 30));

ArchivoReciente reciente(const QString& ruta, const QString& app, int minutos)
{
    ArchivoReciente entrada;
    entrada.ruta = ruta;
    entrada.app = app;
    entrada.ultimoUso = kBase.addSecs(minutos * 60);
    return entrada;
}

std::unique_ptr<murcano::Sesion> nuevaSesion(const QList<murcano::Integrante>& integrantes)
{
    return std::unique_ptr<murcano::Sesion>(murcano::Sesion::iniciar(
        murcano::ModoSesion::Ferusa, QStringLiteral("t"), QStringLiteral("g"), integrantes, 0,
        nullptr));
}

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
    lista->setCurrentRow(fila);
    QTest::keyClick(lista, Qt::Key_Return);
}

} // namespace

class TestApps : public QObject
{
    Q_OBJECT

private slots:
    void init() { limpiarDatosSuite(); }

    void colorTexto_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<int>("oscurecimientos");

        QTest::newRow("carvilo-cuatro-veces") << "#F9A825" << 4;
        QTest::newRow("fendra-tal-cual") << "#00838F" << 0;
        QTest::newRow("blanco-seis-veces") << "#FFFFFF" << 6;
    }

    void colorTexto()
    {
        QFETCH(QString, color);
        QFETCH(int, oscurecimientos);
        QColor esperado(color);
        for (int i = 0; i < oscurecimientos; ++i)
            esperado = esperado.darker(115);
        QCOMPARE(tolvara::colorTextoTarjeta(color), esperado.name());
    }

    void contraste_valoresConocidos()
    {
        QVERIFY(qAbs(tolvara::contrasteContraBlanco(QStringLiteral("#F9A825")) - 1.97) < 0.01);
        QVERIFY(qAbs(tolvara::contrasteContraBlanco(QStringLiteral("#00838F")) - 4.52) < 0.01);
        QVERIFY(qAbs(tolvara::contrasteContraBlanco(QStringLiteral("#000000")) - 21.0) < 0.01);
    }

    void tarjetas_instaladaONo()
    {
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.instalar(QStringLiteral("zurel")));
        VistaApps vista(lanzador.ruta());
        for (const murcano::AppInfo& app : murcano::appsTolvara()) {
            auto* tarjeta = vista.findChild<QToolButton*>(QStringLiteral("tarjeta_") + app.id);
            QVERIFY2(tarjeta, qPrintable(app.id));
            QCOMPARE(tarjeta->text(), app.titulo);
            QCOMPARE(tarjeta->size(), QSize(150, 132));
            QCOMPARE(tarjeta->iconSize(), QSize(64, 64));
            QVERIFY(!tarjeta->icon().isNull());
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
        QVERIFY(escribirRecientes(kAna.id, {reciente("/p/tema", "zurel", 10), reciente("/p/dibujo", "fendra", 5)}));
        QVERIFY(escribirRecientes(kLuis.id, {reciente("/p/tema", "fendra", 30), reciente("/p/Dibujo", "otra", 20),
                                             reciente("/p/viejo/", "zurel", 1)}));
        CarpetaLanzador lanzador;
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna, kLuis});
        vista.mostrarSesion(sesion.get());

        // Then one row per path, the earlier member's entry kept, latest first
        QListWidget* lista = pagina(vista, 0);
        QCOMPARE(pestanas(vista).value(0), QStringLiteral("Recientes"));
        QCOMPARE(rutas(lista), (QStringList{"/p/Dibujo", "/p/tema", "/p/dibujo", "/p/viejo/"}));
        QListWidgetItem* tema = lista->item(1);
        QCOMPARE(tema->text(), QStringLiteral("tema"));
        QCOMPARE(tema->toolTip(), QStringLiteral("/p/tema"));
        QCOMPARE(tema->data(Qt::UserRole + 1).toString(), QStringLiteral("zurel"));
        QCOMPARE(tema->background().color(), QColor(murcano::appPorId("zurel")->colorClaro));
        QVERIFY(!tema->icon().isNull());
        // An app outside the catalogue: no icon, no background
        QListWidgetItem* ajeno = lista->item(0);
        QVERIFY(ajeno->icon().isNull());
        QCOMPARE(ajeno->background().style(), Qt::NoBrush);
        QCOMPARE(lista->item(3)->text(), QString());
    }

    void vacias_filaSinDatos()
    {
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.instalar(QStringLiteral("fendra")));
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna});
        vista.mostrarSesion(sesion.get());
        QCOMPARE(pestanas(vista), (QStringList{"Recientes", "Fendra"}));
        const QStringList textos{"Todavía no hay nada reciente. Lo que abras o guardes va a aparecer acá.",
                                 "Todavía no hay trabajos de Fendra."};
        for (int i = 0; i < 2; ++i) {
            QListWidget* lista = pagina(vista, i);
            QCOMPARE(lista->count(), 1);
            QCOMPARE(lista->item(0)->text(), textos.at(i));
            QCOMPARE(lista->item(0)->flags(), Qt::NoItemFlags);
            QVERIFY(lista->item(0)->data(Qt::UserRole).toString().isEmpty());
        }
        // Activating the placeholder starts nothing: a start would happen inside the key
        // press and stamp the session's activity there.
        const QDateTime antes = sesion->ultimaActividad;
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
        const QDateTime fecha = QFileInfo(carpeta + QStringLiteral("/project.json")).lastModified();
        QCOMPARE(fila->text(), QStringLiteral("Mi tema    —    ") + fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        QCOMPARE(fila->toolTip(), carpeta);
        QCOMPARE(fila->data(Qt::UserRole).toString(), carpeta);
        QCOMPARE(fila->data(Qt::UserRole + 1).toString(), QStringLiteral("zurel"));
        QVERIFY(!fila->icon().isNull());
    }

    void argumentos_data()
    {
        QTest::addColumn<QString>("como"); // "tarjeta", "proyecto", "reciente"
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QStringList>("esperados");

        QTest::newRow("tarjeta-sin-argumentos") << "tarjeta" << "" << QStringList{};
        QTest::newRow("proyecto") << "proyecto" << "" << QStringList{"--proyecto", "p-7"};
        QTest::newRow("reciente-carpeta") << "reciente" << "/obras/Mi tema" << QStringList{"--proyecto", "Mi tema"};
        QTest::newRow("reciente-barra-final") << "reciente" << "/obras/tema/" << QStringList{"--proyecto", ""};
        QTest::newRow("reciente-con-comillas") << "reciente" << "/o/a'b; rm -rf x" << QStringList{"--proyecto", "a'b; rm -rf x"};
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
            QVERIFY(escribirRecientes(kAna.id, {reciente(ruta, "zurel", 0)}));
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
        QCOMPARE(*lanzador.argumentos(QStringLiteral("zurel")), esperados);
    }

    void abrir_registraParaTodosYRefresca()
    {
        const QDateTime ahora = QDateTime::currentDateTime().addSecs(-100);
        fijarReloj(ahora);
        CarpetaLanzador lanzador;
        QVERIFY(lanzador.instalar(QStringLiteral("zurel")));
        const QString carpeta = crearProyectoZurel(QStringLiteral("p-9"), QStringLiteral("Zamba"));
        QVERIFY(escribirRecientes(kLuis.id, {reciente("/p/otro", "zurel", 0)}));
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna, kLuis});
        vista.mostrarSesion(sesion.get());
        auto* tabs = vista.findChild<QTabWidget*>(QStringLiteral("pestanas"));
        tabs->setCurrentIndex(1);

        fijarReloj(ahora.addSecs(60));
        activar(pagina(vista, 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(lanzador.argumentos(QStringLiteral("zurel")).has_value(), 30000);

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
        QVERIFY(escribirRecientes(kAna.id, {reciente("/p/dibujo", "fendra", 5), reciente("/p/tema", "zurel", 0)}));
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna});
        vista.mostrarSesion(sesion.get());
        QCOMPARE(pestanas(vista), QStringList{"Recientes"});

        QString aviso;
        testsupport::whenModalShown([&](QWidget* dialogo) {
            auto* caja = qobject_cast<QMessageBox*>(dialogo);
            QVERIFY(caja);
            aviso = caja->windowTitle() + QLatin1Char('|') + caja->text();
            caja->button(QMessageBox::Ok)->click();
        });
        activar(pagina(vista, 0), 1);

        QCOMPARE(aviso, QStringLiteral("Tolvara|No se pudo abrir Zurel."));
        QCOMPARE(murcano::Recientes::listar(kAna.id).first().ruta, QStringLiteral("/p/dibujo"));
    }

    void abrir_appDesconocida_nadaNiSeRegistra()
    {
        CarpetaLanzador lanzador;
        QVERIFY(escribirRecientes(kAna.id, {reciente("/p/a", "zurel", 5), reciente("/p/b", "desconocida", 0)}));
        VistaApps vista(lanzador.ruta());
        auto sesion = nuevaSesion({kAna});
        vista.mostrarSesion(sesion.get());
        // No driver: a box here would fail the test.
        activar(pagina(vista, 0), 1);
        QCOMPARE(murcano::Recientes::listar(kAna.id).first().ruta, QStringLiteral("/p/a"));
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
        vista.abrirReciente(reciente("/p/sin-app", QString(), 0));
        QCOMPARE(aviso, QStringLiteral("No se reconoce con qué app abrir este proyecto."));
        QVERIFY(murcano::Recientes::listar(kAna.id).isEmpty());
    }

    void activacion_reconstruyeYConservaLaPosicion_data()
    {
        QTest::addColumn<int>("actual");
        QTest::addColumn<QString>("despues"); // the tab shown at that position afterwards
        QTest::newRow("recientes") << 0 << "Recientes";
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
        QVERIFY(escribirRecientes(kAna.id, {reciente("/p/nuevo", "fendra", 0)}));
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);

        QCOMPARE(pestanas(vista), (QStringList{"Recientes", "Carvilo", "Fendra", "Zurel"}));
        QCOMPARE(tabs->currentIndex(), actual);
        QCOMPARE(tabs->tabText(actual), despues);
        QCOMPARE(rutas(pagina(vista, 0)), QStringList{"/p/nuevo"});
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
        QTest::mouseClick(vista.findChild<QPushButton*>(QStringLiteral("cerrarSesion")), Qt::LeftButton);
        QCOMPARE(pedido.count(), 1);

        sesion.reset(); // the main window releases the session
        QVERIFY(escribirRecientes(kAna.id, {reciente("/p/despues", "zurel", 0)}));
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCoreApplication::processEvents(); // where a rebuild the signal queued would run
        QCOMPARE(rutas(pagina(vista, 0)), QStringList{QString()}); // still the old placeholder
    }
};

int runAppsTests(int argc, char** argv)
{
    TestApps test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_apps.moc"
