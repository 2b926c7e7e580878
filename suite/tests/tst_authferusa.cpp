/*
 * Runs AuthFerusa's sign-in and connection check against a loopback HTTP server and looks at what
 * was sent and what was signalled. A test sets the server's reply first, builds a client with
 * cliente(), attaches its signal spies, makes the call and then lets the event loop run until an
 * answer is recorded. The spies have to exist before the call because the connection check can
 * answer from inside it when the address is unusable. A login refused for its address answers
 * through the event loop instead. The table-driven tests take replies and expected outcomes from
 * their _data functions.
 */
#include "suite/authferusa.h"

#include "testsupport/loopbackhttpserver.h"
#include "testsupport/requestsinflight.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using murcano::AuthFerusa;
using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

// QTest::addColumn and QFETCH carry the reply in a QVariant, which needs this registration. The
// macro specialises a Qt template, so it has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(testsupport::HttpReply)

namespace {

// respuestaTrasDestruir_noEmite sleeps for this long plus a margin, so a larger value also
// lengthens that test.
constexpr int kEsperaLoginMs = 300;
constexpr int kEsperaPingMs = 200;
// Serves both as the client's time-out and as the ceiling of the waits in login_respuestas and
// verificarConexion. A passing row does not spend it, since the wait ends as soon as the signal is
// counted.
constexpr int kEsperaLargaMs = 60000;

// Short waits only where the server never answers: an answer that comes gets all the time a
// loaded machine may take to deliver it.
std::unique_ptr<AuthFerusa> cliente(const QUrl& base, bool servidorMudo = false)
{
    auto auth = std::make_unique<AuthFerusa>(base, nullptr);
    if (servidorMudo)
        auth->setTiemposEsperaParaPruebas(kEsperaLoginMs, kEsperaPingMs);
    else
        auth->setTiemposEsperaParaPruebas(kEsperaLargaMs, kEsperaLargaMs);
    return auth;
}

} // namespace

// Q_OBJECT in a .cpp file makes the .moc include at the end necessary; without it the meta-object
// that QTest reads the slots from is not defined.
class TestAuthFerusa : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and again before each data row, so routes and
    // recorded requests do not carry over.
    void init();

    void login_respuestas_data();
    void login_respuestas();
    void login_cuerpoYCabeceraExactos();
    void login_bajoRutaBase();
    void login_servidorCaido();
    void login_redireccionAOtroOrigen_noSigue();

    void login_httpFueraDeEsteEquipo_noEnvia_data();
    void login_httpFueraDeEsteEquipo_noEnvia();
    void direccionPermitida_data();
    void direccionPermitida();

    void verificarConexion_data();
    void verificarConexion();
    void verificarConexion_sinDireccion_alInstante_data();
    void verificarConexion_sinDireccion_alInstante();
    void verificarConexion_bajoRutaBase();

    void respuestaTrasDestruir_noEmite();

private:
    // Null after login_servidorCaido drops it, until the next init() puts a new server in place.
    std::unique_ptr<LoopbackHttpServer> m_servidor;
};

void TestAuthFerusa::init()
{
    m_servidor = std::make_unique<LoopbackHttpServer>();
    // A failed check in init() makes QTest skip the test function, so no test runs against a
    // server that did not start.
    QVERIFY(m_servidor->start());
}

void TestAuthFerusa::login_respuestas_data()
{
    QTest::addColumn<HttpReply>("respuesta");
    QTest::addColumn<bool>("exito");
    QTest::addColumn<QStringList>("valores"); // token, id, nombre on success; the reason else

    QTest::newRow("accepted")
        << HttpReply::json(R"({"token": "t-9", "id": "alu-4", "nombre": "Ana Pérez", "otro": 1})")
        << true << QStringList{"t-9", "alu-4", "Ana Pérez"};
    QTest::newRow("token without id and name")
        << HttpReply::json(R"({"token": "t-9"})") << true << QStringList{"t-9", "", ""};
    // Only the token decides success: a numeric id and a null nombre are both reported as empty
    // strings.
    QTest::newRow("id of another type")
        << HttpReply::json(R"({"token": "t-9", "id": 44, "nombre": null})") << true
        << QStringList{"t-9", "", ""};
    QTest::newRow("no token")
        << HttpReply::json(R"({"id": "alu-4", "nombre": "Ana"})") << false
        << QStringList{"Respuesta inválida del servidor."};
    QTest::newRow("empty token")
        << HttpReply::json(R"({"token": ""})") << false
        << QStringList{"Respuesta inválida del servidor."};
    // The number is not turned into the text "12345"; a token has to be a JSON string.
    QTest::newRow("numeric token")
        << HttpReply::json(R"({"token": 12345})") << false
        << QStringList{"Respuesta inválida del servidor."};
    QTest::newRow("array body")
        << HttpReply::json(R"([{"token": "t-9"}])") << false
        << QStringList{"Respuesta inválida del servidor."};
    QTest::newRow("html body")
        << HttpReply::bytes("<html>hola</html>", "text/html") << false
        << QStringList{"Respuesta inválida del servidor."};
    // Of the failing statuses in this table, only 401 blames the credentials. 403, 404 and 500
    // give the same text as a lost connection.
    QTest::newRow("401")
        << HttpReply::json(R"({"error": "clave"})", 401) << false
        << QStringList{"Usuario o contraseña incorrectos."};
    QTest::newRow("403")
        << HttpReply::json("{}", 403) << false << QStringList{"No se pudo conectar con Ferusa."};
    QTest::newRow("404")
        << HttpReply::notFound() << false << QStringList{"No se pudo conectar con Ferusa."};
    // The status outranks the body: a token that would be accepted with 200 is ignored here.
    QTest::newRow("500 with a token")
        << HttpReply::json(R"({"token": "t-9"})", 500) << false
        << QStringList{"No se pudo conectar con Ferusa."};
    // Sets the stall flag that login_respuestas passes to cliente(), so this row runs out after
    // 300 ms rather than 60000.
    QTest::newRow("stalled")
        << HttpReply::stalled() << false << QStringList{"No se pudo conectar con Ferusa."};
}

void TestAuthFerusa::login_respuestas()
{
    QFETCH(HttpReply, respuesta);
    QFETCH(bool, exito);
    QFETCH(QStringList, valores);
    m_servidor->route("/api/sesiones", respuesta);

    const auto auth = cliente(m_servidor->baseUrl(), respuesta.stall);
    // Both outcomes are spied on so that their sum can be checked: 1 means exactly one answer,
    // while a success followed by a failure would give 2.
    QSignalSpy exitos(auth.get(), &AuthFerusa::loginExitoso);
    QSignalSpy fallos(auth.get(), &AuthFerusa::loginFallido);
    auth->login("ana", "secreta");

    QTRY_COMPARE_WITH_TIMEOUT(exitos.size() + fallos.size(), 1, kEsperaLargaMs);
    // A second answer could only come from a request still on its way, or queued here.
    QCOMPARE(testsupport::requestsInFlight(auth.get()), 0);
    QCoreApplication::processEvents();
    QCOMPARE(exitos.size() + fallos.size(), 1);
    if (exito) {
        const QList<QVariant> argumentos = exitos.first();
        // The extra parentheses keep the commas between the braces from being read as separate
        // macro arguments.
        QCOMPARE((QStringList{argumentos[0].toString(), argumentos[1].toString(),
                              argumentos[2].toString()}),
                 valores);
    } else {
        QCOMPARE(fallos.first().first().toString(), valores.first());
    }
    // One login is one request, also after a 500 or a time-out: nothing is retried.
    QCOMPARE(m_servidor->requests().size(), 1);
}

void TestAuthFerusa::login_cuerpoYCabeceraExactos()
{
    m_servidor->route("/api/sesiones", HttpReply::json(R"({"token": "t"})"));
    const auto auth = cliente(m_servidor->baseUrl());
    QSignalSpy exitos(auth.get(), &AuthFerusa::loginExitoso);
    // The quote needs escaping in JSON, and the accented letters show whether the body goes out as
    // UTF-8.
    auth->login("maría.luz", "cl\"ave ñ");
    QTRY_COMPARE(exitos.size(), 1);

    const testsupport::HttpRequestRecord peticion = m_servidor->requests().first();
    QCOMPARE(peticion.method, QByteArray("POST"));
    QCOMPARE(peticion.path, QStringLiteral("/api/sesiones"));
    QCOMPARE(peticion.header("Content-Type"), QByteArray("application/json"));
    // Compared byte by byte: compact JSON, the quote escaped, the letters as plain UTF-8.
    // QJsonObject keeps its keys sorted, hence clave before usuario.
    QCOMPARE(peticion.body, QByteArray("{\"clave\":\"cl\\\"ave ñ\",\"usuario\":\"maría.luz\"}"));
    QVERIFY(!peticion.body.contains('\n'));
    const QJsonObject cuerpo = QJsonDocument::fromJson(peticion.body).object();
    QCOMPARE(cuerpo.keys(), (QStringList{"clave", "usuario"}));
}

void TestAuthFerusa::login_bajoRutaBase()
{
    m_servidor->route("/mi escuela/api/sesiones", HttpReply::json(R"({"token": "t"})"));
    QUrl base = m_servidor->baseUrl();
    // TolerantMode reads %20 as an encoded space. The default mode would take the percent sign
    // literally and encode it again as %2520, and the route above would not match.
    base.setPath("/mi%20escuela", QUrl::TolerantMode);
    const auto auth = cliente(base);
    QSignalSpy exitos(auth.get(), &AuthFerusa::loginExitoso);
    auth->login("ana", "x");
    QTRY_COMPARE(exitos.size(), 1);
    // The API path is appended to the base path, not put in its place.
    QCOMPARE(m_servidor->requestedPaths(), QStringList{"/mi escuela/api/sesiones"});
}

void TestAuthFerusa::login_servidorCaido()
{
    // The address has to be read before the server is destroyed; afterwards its port has no
    // listener and the connection fails.
    const QUrl base = m_servidor->baseUrl();
    m_servidor.reset();
    const auto auth = cliente(base);
    QSignalSpy fallos(auth.get(), &AuthFerusa::loginFallido);
    auth->login("ana", "x");
    QTRY_COMPARE(fallos.size(), 1);
    QCOMPARE(fallos.first().first().toString(), QStringLiteral("No se pudo conectar con Ferusa."));
}

void TestAuthFerusa::login_redireccionAOtroOrigen_noSigue()
{
    // Given a service that sends the sign-in on to another origin
    LoopbackHttpServer otro;
    QVERIFY(otro.start());
    // Answers whatever path arrives with a valid token, so a followed redirect would show up as a
    // successful login as well as a recorded request.
    otro.setFallback([](const testsupport::HttpRequestRecord&) {
        return HttpReply::json(R"({"token": "robado"})");
    });
    QUrl destino = otro.baseUrl();
    destino.setPath("/api/sesiones");
    // 307 keeps the method and the body, so a client that followed it would post the user name and
    // password again to the new address.
    m_servidor->route("/api/sesiones", HttpReply::redirect(destino, 307));

    // When a member signs in
    const auto auth = cliente(m_servidor->baseUrl());
    QSignalSpy exitos(auth.get(), &AuthFerusa::loginExitoso);
    QSignalSpy fallos(auth.get(), &AuthFerusa::loginFallido);
    auth->login("ana", "secreta");
    QTRY_COMPARE(fallos.size(), 1);

    // Then the credentials never reach the other origin
    QCOMPARE(fallos.first().first().toString(), QStringLiteral("No se pudo conectar con Ferusa."));
    QCOMPARE(exitos.size(), 0);
    QVERIFY(otro.requests().isEmpty());
}

// Bases that login() has to refuse before anything is sent.
void TestAuthFerusa::login_httpFueraDeEsteEquipo_noEnvia_data()
{
    QTest::addColumn<QUrl>("base");
    QTest::newRow("documentation address") << QUrl("http://192.0.2.1");
    QTest::newRow("named host") << QUrl("http://ferusa.example.org/escuela");
    // A loopback host does not help when the scheme is neither http nor https.
    QTest::newRow("other scheme") << QUrl("ftp://127.0.0.1/");
    QTest::newRow("empty") << QUrl();
    // Without a scheme QUrl parses the whole text as a relative path, so the host is empty too.
    QTest::newRow("no scheme") << QUrl("ferusa.example.org");
}

void TestAuthFerusa::login_httpFueraDeEsteEquipo_noEnvia()
{
    QFETCH(QUrl, base);
    const auto auth = cliente(base);
    QSignalSpy exitos(auth.get(), &AuthFerusa::loginExitoso);
    QSignalSpy fallos(auth.get(), &AuthFerusa::loginFallido);
    auth->login("ana", "secreta");

    // No network: the answer is the next thing the event loop delivers.
    QCOMPARE(fallos.size(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(fallos.size(), 1);
    QCOMPARE(fallos.first().first().toString(), QStringLiteral("No se pudo conectar con Ferusa."));
    QCOMPARE(testsupport::requestsInFlight(auth.get()), 0);
    // A second pass would deliver a duplicate answer still queued after the first.
    QCoreApplication::processEvents();
    QCOMPARE(exitos.size() + fallos.size(), 1);
}

// The rule the rows spell out: https is allowed to any named host, plain http only to this
// machine.
void TestAuthFerusa::direccionPermitida_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("permitida");
    QTest::newRow("https") << QUrl("https://ferusa.example.org/api/sesiones") << true;
    QTest::newRow("HTTPS upper case") << QUrl("HTTPS://ferusa.example.org/") << true;
    QTest::newRow("http 127.0.0.1") << QUrl("http://127.0.0.1:8080/api") << true;
    QTest::newRow("http 127.9.8.7") << QUrl("http://127.9.8.7/api") << true;
    QTest::newRow("http ::1") << QUrl("http://[::1]:8080/api") << true;
    QTest::newRow("http localhost") << QUrl("http://localhost/api") << true;
    QTest::newRow("http LocalHost") << QUrl("http://LocalHost/api") << true;
    QTest::newRow("http private address") << QUrl("http://10.0.0.5/api") << false;
    QTest::newRow("http documentation address") << QUrl("http://192.0.2.1/api") << false;
    // A comparison by prefix would let this row and the next one through.
    QTest::newRow("http localhost lookalike") << QUrl("http://localhost.example.org/") << false;
    QTest::newRow("http 127 lookalike") << QUrl("http://127.0.0.1.example.org/") << false;
    // An IPv6 address that wraps an IPv4 one is judged by the inner address, here a private one
    // outside this machine.
    QTest::newRow("http mapped ::ffff:10.0.0.5") << QUrl("http://[::ffff:10.0.0.5]/") << false;
    QTest::newRow("file") << QUrl("file:///etc/passwd") << false;
    // https alone is not enough: the host is empty.
    QTest::newRow("no host") << QUrl("https:///api") << false;
}

void TestAuthFerusa::direccionPermitida()
{
    QFETCH(QUrl, url);
    QFETCH(bool, permitida);
    QCOMPARE(AuthFerusa::direccionPermitida(url), permitida);
}

void TestAuthFerusa::verificarConexion_data()
{
    QTest::addColumn<HttpReply>("respuesta");
    QTest::addColumn<bool>("hayConexion");
    QTest::newRow("200") << HttpReply::json("{}") << true;
    QTest::newRow("200 empty text") << HttpReply::bytes("", "text/plain") << true;
    // An empty body and a status other than 200 still count as connected; the answer does not
    // depend on content.
    QTest::newRow("204") << HttpReply::bytes("", "text/plain", 204) << true;
    QTest::newRow("404") << HttpReply::notFound() << false;
    QTest::newRow("500") << HttpReply::json("{}", 500) << false;
    QTest::newRow("stalled") << HttpReply::stalled() << false;
}

void TestAuthFerusa::verificarConexion()
{
    QFETCH(HttpReply, respuesta);
    QFETCH(bool, hayConexion);
    m_servidor->route("/api/ping", respuesta);
    const auto auth = cliente(m_servidor->baseUrl(), respuesta.stall);
    QSignalSpy disponible(auth.get(), &AuthFerusa::disponible);
    auth->verificarConexion();
    // With a usable address the signal waits for the reply; compare
    // verificarConexion_sinDireccion_alInstante, where it comes within the call.
    QCOMPARE(disponible.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(disponible.size(), 1, kEsperaLargaMs);
    QCOMPARE(disponible.first().first().toBool(), hayConexion);
    const testsupport::HttpRequestRecord peticion = m_servidor->requests().first();
    QCOMPARE(peticion.method, QByteArray("GET"));
    QCOMPARE(peticion.path, QStringLiteral("/api/ping"));
    QVERIFY(peticion.body.isEmpty());
}

void TestAuthFerusa::verificarConexion_sinDireccion_alInstante_data()
{
    QTest::addColumn<QUrl>("base");
    QTest::newRow("empty") << QUrl();
    // StrictMode rejects the space in the host, which leaves an invalid QUrl that is not the same
    // as an empty one.
    QTest::newRow("invalid") << QUrl("http://exa mple.org", QUrl::StrictMode);
    QTest::newRow("http elsewhere") << QUrl("http://192.0.2.1");
}

void TestAuthFerusa::verificarConexion_sinDireccion_alInstante()
{
    QFETCH(QUrl, base);
    const auto auth = cliente(base);
    QSignalSpy disponible(auth.get(), &AuthFerusa::disponible);
    auth->verificarConexion();
    // Checked without running the event loop: the signal was emitted inside verificarConexion().
    QCOMPARE(disponible.size(), 1);
    QCOMPARE(disponible.first().first().toBool(), false);
}

void TestAuthFerusa::verificarConexion_bajoRutaBase()
{
    m_servidor->route("/escuela/api/ping", HttpReply::json("{}"));
    QUrl base = m_servidor->baseUrl();
    base.setPath("/escuela");
    const auto auth = cliente(base);
    QSignalSpy disponible(auth.get(), &AuthFerusa::disponible);
    auth->verificarConexion();
    QTRY_COMPARE(disponible.size(), 1);
    QCOMPARE(disponible.first().first().toBool(), true);
    QCOMPARE(m_servidor->requestedPaths(), QStringList{"/escuela/api/ping"});
}

void TestAuthFerusa::respuestaTrasDestruir_noEmite()
{
    m_servidor->route("/api/sesiones", HttpReply::stalled());
    auto auth = cliente(m_servidor->baseUrl(), true);
    QSignalSpy fallos(auth.get(), &AuthFerusa::loginFallido);
    auth->login("ana", "x");
    // Waits until the server holds the request, so that the client is destroyed with it under way
    // and not before it was sent.
    QTRY_COMPARE(m_servidor->requests().size(), 1);
    // The spy outlives its sender and keeps its count, so it can still be read below.
    auth.reset();
    // Past the moment the request's time-out would have answered.
    QTest::qWait(kEsperaLoginMs + 100);
    QCOMPARE(fallos.size(), 0);
}

// Returns 0 when every test passed, as QTest::qExec does.
int runAuthFerusaTests(int argc, char** argv)
{
    TestAuthFerusa test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_authferusa.moc"
