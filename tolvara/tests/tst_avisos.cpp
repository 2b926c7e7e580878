#include "lanzador.h"

#include "testsupport/modaldriver.h"
#include "testsupport/testselect.h"
#include "tolvara/ventanalauncher.h"
#include "tolvara/vistaapps.h"
#include "tolvara/vistaperfiles.h"

#include "suite/perfiles.h"
#include "suite/recientes.h"
#include "suite/sesion.h"

#include <QCoreApplication>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>

using tolvara::VentanaLauncher;

namespace {

QByteArray leer(const QString& ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

bool escribir(const QString& ruta, const QByteArray& datos)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly) && archivo.write(datos) == datos.size();
}

// The title and text of the next modal box, answered with its Ok button.
struct Aviso
{
    void esperar()
    {
        testsupport::whenModalShown([this](QWidget* dialogo) {
            auto* caja = qobject_cast<QMessageBox*>(dialogo);
            QVERIFY(caja);
            titulo = caja->windowTitle();
            texto = caja->text();
            caja->button(QMessageBox::Ok)->click();
        });
    }
    QString titulo;
    QString texto;
};

// Creates a profile named `nombre` on the window's profile screen; `aviso` then waits for
// the box that may follow.
void crearPerfil(VentanaLauncher& ventana, const QString& nombre, Aviso* aviso)
{
    ::crearPerfil(ventana, nombre, [aviso](QWidget*) { aviso->esperar(); });
}

// Starts the launcher as a pupil does; true when a box came up while it started.
bool arrancar(const CarpetaLanzador& lanzador, std::unique_ptr<VentanaLauncher>* ventana)
{
    return testsupport::modalShownDuring([&] {
        *ventana = std::make_unique<VentanaLauncher>(lanzador.ruta());
        QCoreApplication::sendPostedEvents();
    });
}

} // namespace

class TestAvisos : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        limpiarDatosSuite();
        QSettings(QStringLiteral("Orvane"), QStringLiteral("Tolvara")).clear();
    }
    void cleanup() { limpiarDatosSuite(); }

    void perfilesDanados_seAvisaUnaVezPorArchivoApartado()
    {
        const QString ruta = murcano::PerfilesLocales::rutaArchivo();
        // Cut short in the middle of the second profile.
        const QByteArray danado = "[{\"id\": \"a\", \"nombre\": \"Ana\"}, {\"id\": \"b";
        QVERIFY(escribir(ruta, danado));
        CarpetaLanzador lanzador;

        // Given a launcher started on a damaged profiles file: nothing is set aside yet
        std::unique_ptr<VentanaLauncher> ventana;
        QVERIFY(!arrancar(lanzador, &ventana));
        QCOMPARE(leer(ruta), danado);

        // When a profile is created, the file is kept aside and the box names it
        Aviso aviso;
        crearPerfil(*ventana, QStringLiteral("Dani"), &aviso);
        QTRY_VERIFY(!aviso.texto.isEmpty());
        QCOMPARE(aviso.titulo, QStringLiteral("Tolvara"));
        QVERIFY2(aviso.texto.contains(ruta + QStringLiteral(".dañado\n")), qPrintable(aviso.texto));
        QCOMPARE(leer(ruta + QStringLiteral(".dañado")), danado);
        QCOMPARE(murcano::PerfilesLocales::listar().size(), 1);

        // Then the next start on the profile screen says nothing more
        murcano::Sesion::cerrar();
        ventana.reset();
        QVERIFY(!arrancar(lanzador, &ventana));

        // and a file damaged again is kept under a free name and told on its own
        QVERIFY(escribir(ruta, "{"));
        Aviso otro;
        crearPerfil(*ventana, QStringLiteral("Eli"), &otro);
        QTRY_VERIFY(!otro.texto.isEmpty());
        QVERIFY(otro.texto.contains(ruta + QStringLiteral(".dañado-2")));
        QVERIFY(!otro.texto.contains(ruta + QStringLiteral(".dañado\n")));
    }

    void recientesApartadosPorUnEditor_seAvisanAlLeerlos()
    {
        // Given a two-member session whose members' recents an editor found damaged
        const murcano::Integrante ana{QStringLiteral("u-ana"), QStringLiteral("Ana"), QString()};
        const murcano::Integrante luis{QStringLiteral("u-luis"), QStringLiteral("Luis"), QString()};
        QVERIFY(guardarSesion(murcano::ModoSesion::Ferusa, {ana, luis}));
        for (const murcano::Integrante& integrante : {ana, luis})
            QVERIFY(escribir(murcano::Recientes::rutaArchivo(integrante.id), "[{\"ruta\": "));
        murcano::Recientes::registrarEnSesionActiva(QStringLiteral("/docs/Zurel/zamba"),
                                                    QStringLiteral("zurel"), false);
        const std::unique_ptr<murcano::Sesion> sesion(murcano::Sesion::cargar(nullptr));
        QVERIFY(sesion);

        // When the launcher lists the session's recents, one box names both kept files
        CarpetaLanzador lanzador;
        tolvara::VistaApps vista(lanzador.ruta());
        Aviso aviso;
        aviso.esperar();
        vista.mostrarSesion(sesion.get());
        QTRY_VERIFY(!aviso.texto.isEmpty());
        for (const murcano::Integrante& integrante : {ana, luis}) {
            const QString apartado = murcano::Recientes::rutaArchivo(integrante.id)
                                     + QStringLiteral(".dañado");
            QVERIFY2(aviso.texto.contains(apartado), qPrintable(aviso.texto));
            QCOMPARE(leer(apartado), QByteArray("[{\"ruta\": "));
        }

        // Then listing them again says nothing more
        QVERIFY(!testsupport::modalShownDuring([&] {
            vista.mostrarSesion(sesion.get());
            QCoreApplication::sendPostedEvents();
        }));
    }
};

int runAvisosTests(int argc, char** argv)
{
    TestAvisos test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_avisos.moc"
