/*
 * Exercises the local profile picker: its rows and colour dots, choosing a row, and creating a
 * profile through the name dialog. Profiles are written and read through PerfilesLocales, so the
 * tests compare what is stored, what the list shows and what perfilElegido emits. Choices are
 * gathered in Elegidos, connected before the action under test. Because the dialogs are modal,
 * their answers are queued with responderNombre before the click or call that opens them.
 */
#include "lanzador.h"

#include "testsupport/modaldriver.h"
#include "testsupport/testselect.h"
#include "tolvara/vistaperfiles.h"

#include "suite/perfiles.h"
#include "suite/sesion.h"

#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>

using tolvara::VistaPerfiles;

Q_DECLARE_METATYPE(murcano::Perfil)

namespace {

// A list and not a single profile, so that a choice made twice, or none at all, shows in its size.
struct Elegidos
{
    QList<murcano::Perfil> perfiles;
};

void escuchar(VistaPerfiles* vista, Elegidos* elegidos)
{
    // Bound to the view's lifetime; the pointer to elegidos must stay valid until the last
    // emission.
    QObject::connect(vista, &VistaPerfiles::perfilElegido, vista,
                     [elegidos](const murcano::Perfil& perfil) { elegidos->perfiles.append(perfil); });
}

// Answers the next "Nuevo perfil" dialog with `nombre`, or cancels it; `despues` then
// waits for the next modal dialog.
void responderNombre(const QString& nombre, bool aceptar, QString* titulo = nullptr,
                     std::function<void(QWidget*)> despues = {})
{
    // Copies its captures, because it runs after responderNombre has returned. titulo is copied as
    // a pointer, so the caller's string has to be alive when the dialog shows.
    testsupport::whenModalShown([=](QWidget* dialogo) {
        auto* pregunta = qobject_cast<QInputDialog*>(dialogo);
        // On failure this leaves the handler, not the test.
        QVERIFY(pregunta);
        // Joined with a bar so that one comparison covers both title and label, as in "Nuevo
        // perfil|Nombre:".
        if (titulo)
            *titulo = pregunta->windowTitle() + QLatin1Char('|') + pregunta->labelText();
        pregunta->setTextValue(nombre);
        // Must come before accept(): accepting lets the view go on to the next dialog, and its
        // handler has to be waiting by then.
        if (despues)
            testsupport::whenModalShown(despues);
        if (aceptar)
            pregunta->accept();
        else
            pregunta->reject();
    });
}

} // namespace

class TestPerfiles : public QObject
{
    Q_OBJECT

private slots:
    void init() { limpiarDatosSuite(); }

    void refrescar_filasConPuntoDeColor()
    {
        const murcano::Perfil ana = murcano::PerfilesLocales::crear(QStringLiteral("Ana"));
        const murcano::Perfil leo = murcano::PerfilesLocales::crear(QStringLiteral("Leo"));
        VistaPerfiles vista;
        auto* lista = vista.findChild<QListWidget*>(QStringLiteral("lista"));
        QCOMPARE(lista->count(), 0); // loaded only by refrescar
        vista.refrescar();
        QCOMPARE(lista->count(), 2);
        QCOMPARE(lista->iconSize(), QSize(24, 24));
        const QList<murcano::Perfil> perfiles{ana, leo};
        for (int i = 0; i < perfiles.size(); ++i) {
            QCOMPARE(lista->item(i)->text(), perfiles.at(i).nombre);
            const QImage icono = lista->item(i)->icon().pixmap(24, 24).toImage();
            QCOMPARE(icono.size(), QSize(24, 24));
            // The centre of the 24x24 icon carries the profile's colour and the corner is
            // transparent, which tells a dot from a filled square.
            QCOMPARE(icono.pixelColor(12, 12), QColor(perfiles.at(i).color));
            QCOMPARE(icono.pixelColor(0, 0).alpha(), 0);
        }
    }

    void elegirFila_fueraDeRango_noHaceNada()
    {
        murcano::PerfilesLocales::crear(QStringLiteral("Ana"));
        VistaPerfiles vista;
        vista.refrescar();
        Elegidos elegidos;
        escuchar(&vista, &elegidos);
        // With one profile the valid row is 0, so -1 and 1 are its neighbours on either side. The
        // call with 0 then shows that the connection works and that the silence before it meant
        // something.
        vista.elegirFila(-1);
        vista.elegirFila(1);
        QVERIFY(elegidos.perfiles.isEmpty());
        vista.elegirFila(0);
        QCOMPARE(elegidos.perfiles.size(), 1);
    }

    void activarFila_conTeclado()
    {
        murcano::PerfilesLocales::crear(QStringLiteral("Ana"));
        const murcano::Perfil leo = murcano::PerfilesLocales::crear(QStringLiteral("Leo"));
        VistaPerfiles vista;
        vista.refrescar();
        Elegidos elegidos;
        escuchar(&vista, &elegidos);
        auto* lista = vista.findChild<QListWidget*>(QStringLiteral("lista"));
        // The second row, so that a view which chose the first one regardless would fail.
        lista->setCurrentRow(1);
        QTest::keyClick(lista, Qt::Key_Return);
        QCOMPARE(elegidos.perfiles.size(), 1);
        QCOMPARE(elegidos.perfiles.first().id, leo.id);
        QCOMPARE(elegidos.perfiles.first().nombre, QStringLiteral("Leo"));
        QCOMPARE(elegidos.perfiles.first().color, leo.color);
    }

    void crearPerfil_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("aceptar");
        QTest::addColumn<QString>("creado"); // empty: nothing is created

        // The name is trimmed before it is stored and before it is tested for emptiness: "  Mora "
        // becomes "Mora", and three blanks create nothing.
        QTest::newRow("nombre") << "  Mora " << true << "Mora";
        QTest::newRow("solo-blancos") << "   " << true << "";
        QTest::newRow("vacio") << "" << true << "";
        QTest::newRow("cancelado") << "Mora" << false << "";
    }

    void crearPerfil()
    {
        QFETCH(QString, nombre);
        QFETCH(bool, aceptar);
        QFETCH(QString, creado);
        // One profile exists beforehand, so the counts below are 1 when nothing is created and 2
        // otherwise.
        murcano::PerfilesLocales::crear(QStringLiteral("Ana"));
        VistaPerfiles vista;
        vista.refrescar();
        Elegidos elegidos;
        escuchar(&vista, &elegidos);

        QString titulo;
        responderNombre(nombre, aceptar, &titulo);
        // Returns once the dialog has been answered, so the results can be read straight away.
        QTest::mouseClick(vista.findChild<QPushButton*>(QStringLiteral("crearPerfil")), Qt::LeftButton);

        QCOMPARE(titulo, QStringLiteral("Nuevo perfil|Nombre:"));
        const QList<murcano::Perfil> guardados = murcano::PerfilesLocales::listar();
        auto* lista = vista.findChild<QListWidget*>(QStringLiteral("lista"));
        if (creado.isEmpty()) {
            QCOMPARE(guardados.size(), 1);
            QVERIFY(elegidos.perfiles.isEmpty());
            QCOMPARE(lista->count(), 1);
            return;
        }
        QCOMPARE(guardados.size(), 2);
        QCOMPARE(guardados.last().nombre, creado);
        // The list holds the new row without a second call to refrescar from here.
        QCOMPARE(lista->count(), 2);
        QCOMPARE(lista->item(1)->text(), creado);
        QCOMPARE(elegidos.perfiles.size(), 1);
        // A new profile is also chosen at once, and it is the stored one: same id.
        QCOMPARE(elegidos.perfiles.first().id, guardados.last().id);
    }

    void crearPerfil_noSeGuarda_avisaYNoElige()
    {
        // A folder where the profiles file goes: the save cannot replace it.
        QVERIFY(QDir().mkpath(murcano::PerfilesLocales::rutaArchivo()));
        VistaPerfiles vista;
        Elegidos elegidos;
        escuchar(&vista, &elegidos);
        QString aviso;
        // Capturing by reference is fine here, since crearPerfil returns after this box closes and
        // the locals are still alive.
        responderNombre(QStringLiteral("Mora"), true, nullptr, [&](QWidget* dialogo) {
            auto* caja = qobject_cast<QMessageBox*>(dialogo);
            QVERIFY(caja);
            aviso = caja->windowTitle() + QLatin1Char('|') + caja->text();
            // Closes the warning; crearPerfil would not return without it.
            caja->button(QMessageBox::Ok)->click();
        });
        vista.crearPerfil();
        // Just the start is compared, and the whole text is printed if it differs.
        QVERIFY2(aviso.startsWith(QStringLiteral("Tolvara|No se pudo guardar el perfil")),
                 qPrintable(aviso));
        // A profile that could not be saved must not be handed on as chosen.
        QVERIFY(elegidos.perfiles.isEmpty());
    }
};

// Runs the class above and returns its result.
int runPerfilesTests(int argc, char** argv)
{
    TestPerfiles test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_perfiles.moc"
