/*
 * Exercises the sign-in screen against a loopback HTTP server that plays the school service, with
 * the real widgets and the real AuthFerusa client in between. Each test builds a Banco, types or
 * clicks through its controls, and reads back the message, the member list and the number of
 * requests. The start of a session is observed through the sesionLista signal, which escuchar()
 * copies into an Emitida. Answers arrive through the event loop, so tests wait for the sign-in
 * button to be enabled again before they check what depends on a reply.
 */
#include "lanzador.h"

#include "testsupport/loopbackhttpserver.h"
#include "testsupport/requestsinflight.h"
#include "testsupport/testselect.h"
#include "tolvara/vistalogin.h"

#include "suite/authferusa.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <memory>

using tolvara::VistaLogin;

Q_DECLARE_METATYPE(QList<murcano::Integrante>)

namespace {

// What the service answers for one accepted user name. An empty id or name is left out of the JSON
// altogether instead of being sent as an empty string.
struct Cuenta
{
    QByteArray token;
    QByteArray id;
    QByteArray nombre;
};

// The school service's sign-in. "ana2" is a second account of the same pupil as "ana"
// (same service id); "sinid" gets neither id nor name back; "mal" is refused.
const QHash<QString, Cuenta>& cuentas()
{
    // Keys are matched exactly, so a user name sent with its surrounding blanks would not be found
    // and would be refused.
    static const QHash<QString, Cuenta> tabla = {
        {QStringLiteral("ana"), {"t-ana", "u-17", "Ana"}},
        {QStringLiteral("ana2"), {"t-ana2", "u-17", "Ana"}},
        {QStringLiteral("luis"), {"t-luis", "u-23", "Luis"}},
        {QStringLiteral("sinid"), {"t-sinid", "", ""}},
    };
    return tabla;
}

// One sign-in screen against a loopback school service.
struct Banco
{
    // The order matters: the route is set before the server starts, the base address is read once
    // it has started, and the screen is built on a client that already exists. A failed start is
    // only noted in `iniciado`, since a QVERIFY here would do no more than leave the constructor;
    // the tests that need the service check it.
    Banco()
    {
        servidor.route(QStringLiteral("/api/sesiones"), [](const testsupport::HttpRequestRecord& peticion) {
            // The user name alone picks the answer. The password is never looked at, so any
            // non-empty one will do.
            const QJsonObject cuerpo = QJsonDocument::fromJson(peticion.body).object();
            const QString usuario = cuerpo.value("usuario").toString();
            if (usuario == QLatin1String("caido"))
                return testsupport::HttpReply::json("{}", 500);
            // Well-formed JSON with an id but no token, which the client must not take for a
            // sign-in.
            if (usuario == QLatin1String("sintoken"))
                return testsupport::HttpReply::json(R"({"id": "x"})");
            const auto it = cuentas().constFind(usuario);
            // Any name outside the table ends here, so "mal" needs no entry of its own to be
            // refused.
            if (it == cuentas().constEnd())
                return testsupport::HttpReply::json(R"({"error": "no"})", 401);
            QJsonObject respuesta{{"token", QString::fromUtf8(it->token)}};
            if (!it->id.isEmpty())
                respuesta.insert("id", QString::fromUtf8(it->id));
            if (!it->nombre.isEmpty())
                respuesta.insert("nombre", QString::fromUtf8(it->nombre));
            return testsupport::HttpReply::json(QJsonDocument(respuesta).toJson());
        });
        iniciado = servidor.start();
        auth = std::make_unique<murcano::AuthFerusa>(servidor.baseUrl(), nullptr);
        vista = std::make_unique<VistaLogin>(auth.get());
        // These object names must match the ones VistaLogin sets: findChild returns null for a
        // name it does not find, and the tests dereference the pointers directly.
        usuario = vista->findChild<QLineEdit*>(QStringLiteral("usuario"));
        clave = vista->findChild<QLineEdit*>(QStringLiteral("clave"));
        mensaje = vista->findChild<QLabel*>(QStringLiteral("mensaje"));
        lista = vista->findChild<QListWidget*>(QStringLiteral("listaIntegrantes"));
        entrar = vista->findChild<QPushButton*>(QStringLiteral("botonEntrar"));
        empezar = vista->findChild<QPushButton*>(QStringLiteral("botonEmpezar"));
        indicar = vista->findChild<QCheckBox*>(QStringLiteral("indicarDuracion"));
        duracion = vista->findChild<QSpinBox*>(QStringLiteral("duracion"));
    }

    // Requests that have reached the server. A request just sent is not counted until the event
    // loop has run, so the tests that expect none check enCurso() as well.
    int pedidos() const { return int(servidor.requests().size()); }
    // Sign-ins sent and not answered yet; 0 right after a key press proves it sent none.
    int enCurso() const { return testsupport::requestsInFlight(auth.get()); }

    // Types both fields and presses Return in the password field.
    void teclear(const QString& u, const QString& p)
    {
        usuario->setText(u);
        clave->setText(p);
        // The key press is handled before keyClick returns, so the message and the state of the
        // button can be read right after this call.
        QTest::keyClick(clave, Qt::Key_Return);
    }

    // Signs one pupil in and waits for the answer.
    bool ingresar(const QString& u, const QString& p = QStringLiteral("clave"))
    {
        teclear(u, p);
        if (entrar->isEnabled()) // refused before any request
            return false;
        // The button is disabled while a request is out, so its return marks the answer. True
        // means only that an answer came: a refusal such as "mal" enables the button too, so
        // callers check the list or the emitted session for themselves.
        return QTest::qWaitFor([this] { return entrar->isEnabled(); }, 30000);
    }

    QStringList filas() const
    {
        QStringList nombres;
        for (int i = 0; i < lista->count(); ++i)
            nombres.append(lista->item(i)->text());
        return nombres;
    }

    // Members are destroyed in reverse order: the screen goes first, then the client it was given,
    // then the server. Keep the server above both.
    testsupport::LoopbackHttpServer servidor;
    bool iniciado = false;
    std::unique_ptr<murcano::AuthFerusa> auth;
    std::unique_ptr<VistaLogin> vista;
    // Children of the screen, found in the constructor; `vista` owns them and they are not to be
    // deleted here.
    QLineEdit* usuario = nullptr;
    QLineEdit* clave = nullptr;
    QLabel* mensaje = nullptr;
    QListWidget* lista = nullptr;
    QPushButton* entrar = nullptr;
    QPushButton* empezar = nullptr;
    QCheckBox* indicar = nullptr;
    QSpinBox* duracion = nullptr;
};

// The last session the screen announced and how many times it did so. `minutos` starts at -1
// because 0 is a real value, a session with no duration given, and a signal that never came must
// not pass for it.
struct Emitida
{
    QString token;
    QList<murcano::Integrante> integrantes;
    int minutos = -1;
    int veces = 0;
};

// The lambda keeps the bare pointer, so `emitida` must outlive any emission; the connection ends
// with the screen, its context object. The tests read the fields right after clicking the start
// button, with no wait in between.
void escuchar(VistaLogin* vista, Emitida* emitida)
{
    QObject::connect(vista, &VistaLogin::sesionLista, vista,
                     [emitida](const QString& token, const QList<murcano::Integrante>& integrantes,
                               int minutos) {
                         emitida->token = token;
                         emitida->integrantes = integrantes;
                         emitida->minutos = minutos;
                         ++emitida->veces;
                     });
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void init() { limpiarDatosSuite(); }

    void inicial_estadoDeLosControles()
    {
        Banco banco;
        QCOMPARE(banco.entrar->text(), QStringLiteral("Entrar"));
        QVERIFY(banco.entrar->isDefault());
        QVERIFY(!banco.empezar->isEnabled());
        QVERIFY(!banco.duracion->isEnabled());
        // The spin box holds its value while disabled: 120 minutes, in a range from 15 to 480.
        // Ticking the box is what opens it for editing.
        QCOMPARE(banco.duracion->value(), 120);
        QCOMPARE(banco.duracion->minimum(), 15);
        QCOMPARE(banco.duracion->maximum(), 480);
        QCOMPARE(banco.clave->echoMode(), QLineEdit::Password);
        banco.indicar->setChecked(true);
        QVERIFY(banco.duracion->isEnabled());
    }

    void camposVacios_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("clave");
        QTest::newRow("sin-usuario") << "" << "x";
        // Blanks count as empty here because the user name is trimmed before it is checked.
        QTest::newRow("usuario-en-blanco") << "   " << "x";
        QTest::newRow("sin-clave") << "ana" << "";
    }

    void camposVacios()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, clave);
        Banco banco;
        QVERIFY(banco.iniciado);
        banco.teclear(usuario, clave);
        QCOMPARE(banco.mensaje->text(), QStringLiteral("Completá usuario y contraseña."));
        // Nothing has run the event loop since the key press, so a request sent by mistake would
        // show up here and not yet in pedidos().
        QCOMPARE(banco.enCurso(), 0);
        QCOMPARE(banco.pedidos(), 0);
        QVERIFY(banco.entrar->isEnabled());
    }

    void usuarioRecortado_claveTalCual()
    {
        Banco banco;
        QVERIFY(banco.iniciado);
        // Blanks around the user name are dropped, but those in the password belong to it: "  ana
        // " is sent as "ana" and " c l4ve " goes out untouched.
        QVERIFY(banco.ingresar(QStringLiteral("  ana "), QStringLiteral(" c l4ve ")));
        QCOMPARE(banco.pedidos(), 1);
        const testsupport::HttpRequestRecord peticion = banco.servidor.requests().first();
        QCOMPARE(peticion.method, QByteArray("POST"));
        // Compared byte by byte, so the key order and the compact form are pinned along with the
        // values.
        QCOMPARE(peticion.body, QByteArray(R"({"clave":" c l4ve ","usuario":"ana"})"));
        QVERIFY(peticion.header("content-type").startsWith("application/json"));
        QCOMPARE(banco.filas(), QStringList{QStringLiteral("Ana")});
        // An accepted sign-in empties both fields, leaving the screen ready for the next pupil.
        QVERIFY(banco.usuario->text().isEmpty());
        QVERIFY(banco.clave->text().isEmpty());
        QVERIFY(banco.mensaje->text().isEmpty());
    }

    void returnDuranteVerificando_unSoloPedido()
    {
        Banco banco;
        QVERIFY(banco.iniciado);
        banco.teclear(QStringLiteral("ana"), QStringLiteral("clave"));
        QCOMPARE(banco.mensaje->text(), QStringLiteral("Verificando..."));
        QVERIFY(!banco.entrar->isEnabled());
        // Return and the button are two separate ways to send, so both are tried while the first
        // request is out. The single request counted at the end shows that neither sent another.
        QTest::keyClick(banco.clave, Qt::Key_Return);
        banco.entrar->click(); // disabled: does nothing either
        QTRY_VERIFY_WITH_TIMEOUT(banco.entrar->isEnabled(), 30000);
        QCOMPARE(banco.enCurso(), 0);
        QCOMPARE(banco.pedidos(), 1);
        QCOMPARE(banco.filas(), QStringList{QStringLiteral("Ana")});
    }

    void returnEnElUsuario_noEnvia()
    {
        Banco banco;
        // Both fields are filled, so the check for empty fields cannot be what holds the request
        // back.
        banco.usuario->setText(QStringLiteral("ana"));
        banco.clave->setText(QStringLiteral("clave"));
        QTest::keyClick(banco.usuario, Qt::Key_Return);
        QCOMPARE(banco.enCurso(), 0);
        QCOMPARE(banco.pedidos(), 0);
    }

    void duplicados_data()
    {
        QTest::addColumn<QString>("primero");
        QTest::addColumn<QString>("segundo");
        // The count tells where the duplicate was noticed. With 1 the screen knew it before
        // asking: "u-17" is already the id of the member "ana". With 2 it had to ask, since only
        // the answer for "ana2" reveals that its id is "u-17" as well.
        QTest::addColumn<int>("pedidos"); // requests in all

        QTest::newRow("mismo-usuario") << "ana" << "ana" << 1;
        QTest::newRow("mismo-usuario-con-blancos") << "ana" << " ana  " << 1;
        QTest::newRow("id-del-servicio-tecleado") << "ana" << "u-17" << 1;
        QTest::newRow("otra-cuenta-mismo-id") << "ana" << "ana2" << 2;
        // With no id in the answer the user name becomes the id, so typing it again is recognised
        // without a request.
        QTest::newRow("sin-id-el-usuario-es-el-id") << "sinid" << "sinid" << 1;
    }

    void duplicados()
    {
        QFETCH(QString, primero);
        QFETCH(QString, segundo);
        QFETCH(int, pedidos);
        Banco banco;
        QVERIFY(banco.iniciado);
        QVERIFY(banco.ingresar(primero));
        QCOMPARE(banco.lista->count(), 1);

        banco.teclear(segundo, QStringLiteral("clave"));
        // Rows refused on the spot never disable the button and pass at once; the "ana2" row waits
        // here for its answer.
        QTRY_VERIFY(banco.entrar->isEnabled());
        QTRY_COMPARE(banco.mensaje->text(), QStringLiteral("Esa persona ya está en la sesión."));
        QCOMPARE(banco.enCurso(), 0);
        QCOMPARE(banco.pedidos(), pedidos);
        QCOMPARE(banco.lista->count(), 1);

        // The visible list and the emitted one are checked separately, so a duplicate hidden from
        // the screen but kept in the session would still be caught.
        Emitida emitida;
        escuchar(banco.vista.get(), &emitida);
        banco.empezar->click();
        QCOMPARE(emitida.integrantes.size(), 1);
    }

    void sinIdNiNombre_valeElUsuarioEnviado()
    {
        Banco banco;
        QVERIFY(banco.iniciado);
        banco.teclear(QStringLiteral(" sinid "), QStringLiteral("clave"));
        // The field stays editable while the service answers
        banco.usuario->setText(QStringLiteral("intruso"));
        QTRY_VERIFY(banco.entrar->isEnabled());

        Emitida emitida;
        escuchar(banco.vista.get(), &emitida);
        banco.empezar->click();
        QCOMPARE(emitida.integrantes.size(), 1);
        // The value is the name that was sent, " sinid " once trimmed, and not "intruso", which
        // was in the field when the answer arrived.
        QCOMPARE(emitida.integrantes.first().id, QStringLiteral("sinid"));
        QCOMPARE(emitida.integrantes.first().nombre, QStringLiteral("sinid"));
        QVERIFY(emitida.integrantes.first().color.isEmpty());
    }

    void dosIntegrantes_tokenDelPrimero_data()
    {
        QTest::addColumn<bool>("indicar");
        QTest::addColumn<int>("minutos");
        QTest::newRow("con-duracion") << true << 90;
        // The spin box holds 90 in this row too; without the tick the session is announced with 0
        // minutes.
        QTest::newRow("sin-tildar") << false << 0;
    }

    void dosIntegrantes_tokenDelPrimero()
    {
        QFETCH(bool, indicar);
        QFETCH(int, minutos);
        Banco banco;
        QVERIFY(banco.iniciado);
        // Set before anyone signs in, because the first accepted pupil locks both controls, as
        // checked further down.
        banco.indicar->setChecked(indicar);
        banco.duracion->setValue(90);

        QVERIFY(banco.ingresar(QStringLiteral("ana")));
        QCOMPARE(banco.entrar->text(), QStringLiteral("Agregar otro integrante"));
        QVERIFY(banco.empezar->isEnabled());
        QVERIFY(!banco.indicar->isEnabled());
        QVERIFY(!banco.duracion->isEnabled());
        QVERIFY(banco.ingresar(QStringLiteral("luis")));
        QCOMPARE(banco.filas(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Luis")}));

        Emitida emitida;
        escuchar(banco.vista.get(), &emitida);
        banco.empezar->click();
        QCOMPARE(emitida.veces, 1);
        // The session carries the token of whoever signed in first; "t-luis" is not passed on.
        QCOMPARE(emitida.token, QStringLiteral("t-ana"));
        QCOMPARE(emitida.minutos, minutos);
        QCOMPARE(emitida.integrantes.size(), 2);
        QCOMPARE(emitida.integrantes.at(0).id, QStringLiteral("u-17"));
        QCOMPARE(emitida.integrantes.at(1).id, QStringLiteral("u-23"));
        QCOMPARE(emitida.integrantes.at(1).nombre, QStringLiteral("Luis"));
    }

    void rechazo_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("clave-incorrecta") << "mal" << "Usuario o contraseña incorrectos.";
        // The server does answer here, with an HTTP 500, but the pupil is told the same as for a
        // failed connection.
        QTest::newRow("servicio-caido") << "caido" << "No se pudo conectar con Ferusa.";
        QTest::newRow("sin-token") << "sintoken" << "Respuesta inválida del servidor.";
    }

    void rechazo()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, motivo);
        Banco banco;
        QVERIFY(banco.iniciado);
        banco.teclear(usuario, QStringLiteral("secreta"));
        QTRY_VERIFY(banco.entrar->isEnabled());
        QCOMPARE(banco.mensaje->text(), motivo);
        // Unlike an accepted sign-in, a refused one leaves both fields as typed, so the pupil can
        // correct them and try again.
        QCOMPARE(banco.usuario->text(), usuario);
        QCOMPARE(banco.clave->text(), QStringLiteral("secreta"));
        QCOMPARE(banco.lista->count(), 0);
        QVERIFY(!banco.empezar->isEnabled());
    }

    void reiniciar_vaciaYConservaLosMinutos()
    {
        Banco banco;
        QVERIFY(banco.iniciado);
        banco.indicar->setChecked(true);
        banco.duracion->setValue(45);
        QVERIFY(banco.ingresar(QStringLiteral("ana")));
        // The accepted sign-in has just cleared the field and the message. They are filled by hand
        // so that the checks after reiniciar() have something to prove.
        banco.usuario->setText(QStringLiteral("luis"));
        banco.mensaje->setText(QStringLiteral("algo"));

        banco.vista->reiniciar();

        QCOMPARE(banco.lista->count(), 0);
        QVERIFY(banco.usuario->text().isEmpty());
        QVERIFY(banco.mensaje->text().isEmpty());
        QVERIFY(!banco.indicar->isChecked());
        QVERIFY(banco.indicar->isEnabled());
        QVERIFY(!banco.duracion->isEnabled());
        // The chosen 45 survives instead of going back to 120, although the tick is gone and the
        // spin box is disabled.
        QCOMPARE(banco.duracion->value(), 45);
        QCOMPARE(banco.entrar->text(), QStringLiteral("Entrar"));
        QVERIFY(!banco.empezar->isEnabled());

        // The same pupil may join the next group, which carries its own token
        QVERIFY(banco.ingresar(QStringLiteral("ana2")));
        // "ana2" has the same id as the "ana" of the group before, "u-17". Had the reset kept the
        // old ids, this pupil would be turned away as a duplicate; had it kept the old token,
        // "t-ana" would be emitted.
        Emitida emitida;
        escuchar(banco.vista.get(), &emitida);
        banco.empezar->click();
        QCOMPARE(emitida.token, QStringLiteral("t-ana2"));
        // The 45 still in the spin box does not count until the box is ticked again.
        QCOMPARE(emitida.minutos, 0);
    }
};

int runLoginTests(int argc, char** argv)
{
    TestLogin test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_login.moc"
