/*
 * Checks when a session counts as alive and how its state moves between the object and the JSON
 * file at Sesion::rutaArchivo(). The evaluarReglas tests pass in plain times and set up no file;
 * the cargar, iniciar, esValida, registrarActividad and cerrar tests compare the file with what
 * the calls return. Times are momento() offsets in seconds from one fixed instant, and a RelojFijo
 * local to a test sets the clock the session reads, so a limit can be hit to the second. The file
 * is shared by the tests, so init clears the ground before each one.
 */
#include "suitefixtures.h"

#include "suite/sesion.h"

#include "testsupport/filesizelimit.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <limits>
#include <memory>

using murcano::Integrante;
using murcano::ModoSesion;
using murcano::Sesion;
using suitefixtures::momento;
using suitefixtures::RelojFijo;

namespace {

// Builds a complete file that loads as a live session at momento(), so a test names just the field
// it bends. Keys in `quitar` are removed after `cambios` is applied, so a key given in both ends
// up absent.
QByteArray sesionJson(const QJsonObject& cambios = {}, const QStringList& quitar = {})
{
    // Beto has no colour on purpose: cargar_valida_leeTodosLosCampos expects the missing key to
    // read as an empty string.
    QJsonObject json{
        {"grupo", "Grupo 3"},
        {"modo", "ferusa"},
        {"inicio_sesion", momento().toString(Qt::ISODate)},
        {"ultima_actividad", momento().toString(Qt::ISODate)},
        {"duracion_estimada_min", 45},
        {"integrantes", QJsonArray{QJsonObject{{"id", "a1"}, {"nombre", "Ana"}, {"color", "#1A6BAF"}},
                                   QJsonObject{{"id", "b2"}, {"nombre", "Beto"}}}},
    };
    for (auto it = cambios.begin(); it != cambios.end(); ++it)
        json.insert(it.key(), it.value());
    for (const QString& clave : quitar)
        json.remove(clave);
    return QJsonDocument(json).toJson();
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data is not a test
// itself; it fills the table for the slot of the same name, which then runs once per row.
class TestSesion : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and before each data row, so a file left by one row cannot decide the
    // result of the next.
    void init() { suitefixtures::vaciarDatos(); }

    void evaluarReglas_data();
    void evaluarReglas();
    void evaluarReglas_planEnorme_noDesborda();

    void cargar_sinArchivo_nullYNadaCreado();
    void cargar_archivoNoObjeto_nullYArchivoQueda_data();
    void cargar_archivoNoObjeto_nullYArchivoQueda();
    void cargar_fechaInvalidaOVencida_borraArchivo_data();
    void cargar_fechaInvalidaOVencida_borraArchivo();
    void cargar_valida_leeTodosLosCampos();
    void cargar_modo_data();
    void cargar_modo();
    void cargar_valoresRaros_tomanDefecto();

    void iniciar_escribeClavesYFormatoExactos();
    void iniciar_discoLleno_nullYSinArchivo();
    void esValida_leeElArchivoNoElObjeto();

    void registrarActividad_espera30Segundos();
    void registrarActividad_trasCargar_siempreEscribe();

    void cerrar_borraYToleraFalta();
    void equipoDeFerusa();
};

// The limits fit times cut down to whole minutes. 3659 s is minute 60 and still inside a plan of
// 60; 3660 s is minute 61 and needs recent activity; 959 s idle is minute 15 and passes, 960 s is
// minute 16 and fails; 4560 s is minute 76, past 60 + 15, and ends the session however active it
// is.
void TestSesion::evaluarReglas_data()
{
    QTest::addColumn<int>("plan");
    QTest::addColumn<int>("transcurrido");  // seconds since the start
    QTest::addColumn<int>("inactividad");   // seconds since the last activity
    QTest::addColumn<bool>("valida");

    // With a plan of 60 minutes: the plan, then 15 minutes of grace while active.
    QTest::newRow("plan: inside, idle an hour") << 60 << 3659 << 3659 << true;
    QTest::newRow("plan: grace, active 959 s ago") << 60 << 3660 << 959 << true;
    QTest::newRow("plan: grace, idle 960 s") << 60 << 3660 << 960 << false;
    QTest::newRow("plan: last grace second, active") << 60 << 4559 << 0 << true;
    QTest::newRow("plan: over, just active") << 60 << 4560 << 0 << false;
    QTest::newRow("plan: over long ago") << 60 << 100000 << 0 << false;
    QTest::newRow("plan of 1 minute, idle") << 1 << 119 << 119 << true;
    QTest::newRow("plan of 1 minute, grace idle") << 1 << 120 << 960 << false;
    // A start ahead of the clock gives a negative elapsed time, which is below the plan and so
    // counts as inside it.
    QTest::newRow("plan: start in the future") << 60 << -7200 << -7200 << true;

    // Without a plan: 91 minutes free, then active only, 241 minutes at most.
    QTest::newRow("no plan: idle, 5459 s") << 0 << 5459 << 5459 << true;
    QTest::newRow("no plan: 5460 s, active 959 s ago") << 0 << 5460 << 959 << true;
    QTest::newRow("no plan: 5460 s, idle 960 s") << 0 << 5460 << 960 << false;
    QTest::newRow("no plan: 14459 s, active") << 0 << 14459 << 0 << true;
    QTest::newRow("no plan: 14460 s, active") << 0 << 14460 << 0 << false;
    // This row and the next must give what a plan of 0 gives. Read as a real limit, -5 would
    // already be over at 100 s.
    QTest::newRow("negative plan counts as none") << -5 << 5460 << 960 << false;
    QTest::newRow("negative plan, early") << -5 << 100 << 100 << true;
    QTest::newRow("no plan: start in the future") << 0 << -60 << 5000 << true;
}

void TestSesion::evaluarReglas()
{
    QFETCH(int, plan);
    QFETCH(int, transcurrido);
    QFETCH(int, inactividad);
    QFETCH(bool, valida);

    // Both dates are counted back from `ahora`, so only the differences matter and the 20000 has
    // no effect on the result.
    const QDateTime ahora = momento(20000);
    QCOMPARE(Sesion::evaluarReglas(ahora.addSecs(-transcurrido), ahora.addSecs(-inactividad),
                                   plan, ahora),
             valida);
}

void TestSesion::evaluarReglas_planEnorme_noDesborda()
{
    // D + 15 in 32 bits would wrap to a negative number and end the session at once.
    const QDateTime ahora = momento();
    // 400 days are 576000 minutes, far below the largest int, so the session is still inside its
    // plan.
    QVERIFY(Sesion::evaluarReglas(ahora.addDays(-400), ahora.addDays(-400),
                                  std::numeric_limits<int>::max(), ahora));
    // The maximum minus 10 fits in an int, but adding the 15 minutes of grace passes the limit by
    // 5. This catches a sum that overflows even where the plan itself looks harmless.
    QVERIFY(Sesion::evaluarReglas(ahora.addSecs(-100), ahora.addSecs(-100),
                                  std::numeric_limits<int>::max() - 10, ahora));
}

void TestSesion::cargar_sinArchivo_nullYNadaCreado()
{
    QVERIFY(!Sesion::cargar(nullptr));
    // Looking for a session must not leave an empty file or a default one behind.
    QVERIFY(!QFile::exists(Sesion::rutaArchivo()));
}

void TestSesion::cargar_archivoNoObjeto_nullYArchivoQueda_data()
{
    QTest::addColumn<QByteArray>("contenido");
    // The text holds a usable start date, but inside an array, so the shape of the top level is
    // what decides.
    QTest::newRow("array") << QByteArray("[{\"inicio_sesion\": \"2026-03-09T10:00:00\"}]");
    QTest::newRow("broken") << QByteArray("{\"grupo\": ");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("number") << QByteArray("42");
}

void TestSesion::cargar_archivoNoObjeto_nullYArchivoQueda()
{
    QFETCH(QByteArray, contenido);
    // One minute after the start date in the array row, so age cannot be the reason that row is
    // refused.
    RelojFijo reloj(momento(60));
    QVERIFY(suitefixtures::escribir(Sesion::rutaArchivo(), contenido));

    QVERIFY(!Sesion::cargar(nullptr));
    // The second call shows that the first left the file as it was and that the answer is stable.
    QVERIFY(!Sesion::cargar(nullptr));
    QCOMPARE(suitefixtures::leer(Sesion::rutaArchivo()), contenido);
}

// The counterpart of the previous test: here the file is a proper object, but its dates are
// unusable or too old, and loading must delete it.
void TestSesion::cargar_fechaInvalidaOVencida_borraArchivo_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::newRow("no start")
        << sesionJson({}, {"inicio_sesion"});
    QTest::newRow("start not a date")
        << sesionJson({{"inicio_sesion", "ayer"}});
    QTest::newRow("start is a number")
        << sesionJson({{"inicio_sesion", 1234}});
    // The start equals the clock and the plan is 45 minutes, so the missing date alone has to
    // reject this file.
    QTest::newRow("no last activity")
        << sesionJson({}, {"ultima_actividad"});
    // The plan is still 45 minutes, so with grace it ends after minute 60; 61 minutes is just past
    // that.
    QTest::newRow("expired plan")
        << sesionJson({{"inicio_sesion", momento(-61 * 60).toString(Qt::ISODate)},
                       {"ultima_actividad", momento(-61 * 60).toString(Qt::ISODate)}});
    // The last activity stays at the current time, so idleness plays no part: 14460 s is 241
    // minutes, the hard limit without a plan.
    QTest::newRow("expired without plan")
        << sesionJson({{"duracion_estimada_min", 0},
                       {"inicio_sesion", momento(-14460).toString(Qt::ISODate)}});
}

void TestSesion::cargar_fechaInvalidaOVencida_borraArchivo()
{
    QFETCH(QByteArray, contenido);
    RelojFijo reloj(momento());
    QVERIFY(suitefixtures::escribir(Sesion::rutaArchivo(), contenido));

    QVERIFY(!Sesion::cargar(nullptr));
    QVERIFY(!QFile::exists(Sesion::rutaArchivo()));
}

void TestSesion::cargar_valida_leeTodosLosCampos()
{
    // Ten minutes in, well inside the 45 of the plan, so the file is live.
    RelojFijo reloj(momento(600));
    QVERIFY(suitefixtures::escribir(
        Sesion::rutaArchivo(),
        sesionJson({{"token", "secreto"}, {"ultima_actividad", momento(300).toString(Qt::ISODate)}})));

    QObject padre;
    // The parent owns the result, so `padre` deletes it at the end of the test. The tests that
    // pass nullptr hold it in a unique_ptr instead.
    Sesion* sesion = Sesion::cargar(&padre);
    QVERIFY(sesion);
    QCOMPARE(sesion->parent(), &padre);
    QCOMPARE(sesion->modo, ModoSesion::Ferusa);
    QCOMPARE(sesion->grupo, QStringLiteral("Grupo 3"));
    // The file does carry a token here, and loading must ignore it: the token lives in memory
    // only.
    QVERIFY(sesion->token.isEmpty());
    QCOMPARE(sesion->inicio, momento());
    QCOMPARE(sesion->ultimaActividad, momento(300));
    QCOMPARE(sesion->duracionEstimadaMin, 45);
    QCOMPARE(sesion->integrantes.size(), 2);
    QCOMPARE(sesion->integrantes[0].id, QStringLiteral("a1"));
    QCOMPARE(sesion->integrantes[0].nombre, QStringLiteral("Ana"));
    QCOMPARE(sesion->integrantes[0].color, QStringLiteral("#1A6BAF"));
    QCOMPARE(sesion->integrantes[1].id, QStringLiteral("b2"));
    QVERIFY(sesion->integrantes[1].color.isEmpty());
    // Loading a live session leaves its file in place, unlike loading an expired one.
    QVERIFY(QFile::exists(Sesion::rutaArchivo()));
}

// The mode is matched exactly, with case, and whatever is not "ferusa" falls back to Standalone.
// The column is a QJsonValue so that rows can hold a number or null as well as text.
void TestSesion::cargar_modo_data()
{
    QTest::addColumn<QJsonValue>("modo");
    QTest::addColumn<ModoSesion>("esperado");
    QTest::newRow("ferusa") << QJsonValue("ferusa") << ModoSesion::Ferusa;
    QTest::newRow("standalone") << QJsonValue("standalone") << ModoSesion::Standalone;
    QTest::newRow("Ferusa") << QJsonValue("Ferusa") << ModoSesion::Standalone;
    QTest::newRow("FERUSA") << QJsonValue("FERUSA") << ModoSesion::Standalone;
    QTest::newRow("number 0") << QJsonValue(0) << ModoSesion::Standalone;
    QTest::newRow("null") << QJsonValue() << ModoSesion::Standalone;
}

void TestSesion::cargar_modo()
{
    QFETCH(QJsonValue, modo);
    QFETCH(ModoSesion, esperado);
    RelojFijo reloj(momento(10));
    QVERIFY(suitefixtures::escribir(Sesion::rutaArchivo(), sesionJson({{"modo", modo}})));

    const std::unique_ptr<Sesion> sesion(Sesion::cargar(nullptr));
    QVERIFY(sesion);
    QCOMPARE(sesion->modo, esperado);
}

void TestSesion::cargar_valoresRaros_tomanDefecto()
{
    // Given a file with a fractional plan, a numeric group and odd members
    RelojFijo reloj(momento(10));
    // 12.5 must not be cut to 12. It reads as 0, meaning no plan, and ten seconds after the start
    // such a session is still live, so the load succeeds.
    QVERIFY(suitefixtures::escribir(
        Sesion::rutaArchivo(),
        sesionJson({{"duracion_estimada_min", 12.5},
                    {"grupo", 7},
                    {"integrantes", QJsonArray{"texto", QJsonObject{{"id", 5}, {"nombre", "Eva"}}}}})));

    // When it is loaded
    const std::unique_ptr<Sesion> sesion(Sesion::cargar(nullptr));

    // Then each odd value reads as its default, and every element is a member
    QVERIFY(sesion);
    QCOMPARE(sesion->duracionEstimadaMin, 0);
    QVERIFY(sesion->grupo.isEmpty());
    // The bare string is kept as a member with empty fields rather than skipped, so positions in
    // the list match those in the file.
    QCOMPARE(sesion->integrantes.size(), 2);
    QVERIFY(sesion->integrantes[0].id.isEmpty());
    QVERIFY(sesion->integrantes[0].nombre.isEmpty());
    QVERIFY(sesion->integrantes[1].id.isEmpty());
    QCOMPARE(sesion->integrantes[1].nombre, QStringLiteral("Eva"));

    // Text is not converted either: "30" gives 0, not 30.
    QVERIFY(suitefixtures::escribir(Sesion::rutaArchivo(), sesionJson({{"duracion_estimada_min", "30"}})));
    const std::unique_ptr<Sesion> otra(Sesion::cargar(nullptr));
    QVERIFY(otra);
    QCOMPARE(otra->duracionEstimadaMin, 0);
}

void TestSesion::iniciar_escribeClavesYFormatoExactos()
{
    // The 789 ms are there to show, further down, that the written times drop the fraction.
    RelojFijo reloj(momento().addMSecs(789));
    const QList<Integrante> integrantes{{"u-1", "Ana", "#1A6BAF"}, {"u-2", "Beto", ""}};
    const std::unique_ptr<Sesion> sesion(
        Sesion::iniciar(ModoSesion::Ferusa, "tok-123", "Los Cóndores", integrantes, 40, nullptr));
    QVERIFY(sesion);
    QCOMPARE(sesion->token, QStringLiteral("tok-123"));
    // Both times must come from one reading of the clock or be set alike, so a new session starts
    // with no idle time.
    QCOMPARE(sesion->inicio, sesion->ultimaActividad);

    const QByteArray texto = suitefixtures::leer(Sesion::rutaArchivo());
    // The raw bytes are searched, so a token would be found at whatever depth it was written.
    QVERIFY(!texto.contains("token"));
    QVERIFY(!texto.contains("tok-123"));
    QVERIFY2(texto.contains("\n    \""), "written indented");

    const QJsonObject json = suitefixtures::leerObjeto(Sesion::rutaArchivo());
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever the order in the
    // file. An extra key fails the test just as a missing one does.
    QCOMPARE(json.keys(), (QStringList{"duracion_estimada_min", "grupo", "inicio_sesion",
                                       "integrantes", "modo", "ultima_actividad"}));
    QCOMPARE(json["modo"].toString(), QStringLiteral("ferusa"));
    QCOMPARE(json["grupo"].toString(), QStringLiteral("Los Cóndores"));
    QCOMPARE(json["duracion_estimada_min"].toInteger(), 40);
    // Local time to the whole second, no fraction, no zone.
    QCOMPARE(json["inicio_sesion"].toString(), QStringLiteral("2026-03-09T10:00:00"));
    QCOMPARE(json["ultima_actividad"].toString(), QStringLiteral("2026-03-09T10:00:00"));
    const QJsonArray miembros = json["integrantes"].toArray();
    QCOMPARE(miembros.size(), 2);
    QCOMPARE(miembros[0].toObject().keys(), (QStringList{"color", "id", "nombre"}));
    QCOMPARE(miembros[0].toObject()["id"].toString(), QStringLiteral("u-1"));
    QCOMPARE(miembros[1].toObject()["color"].toString(), QString());

    // Starting again replaces the file while the first object is still alive; the mode read back
    // must be that of the second session.
    const std::unique_ptr<Sesion> local(
        Sesion::iniciar(ModoSesion::Standalone, QString(), "Ana", {integrantes[0]}, 0, nullptr));
    QVERIFY(local);
    QCOMPARE(suitefixtures::leerObjeto(Sesion::rutaArchivo())["modo"].toString(),
             QStringLiteral("standalone"));
}

void TestSesion::iniciar_discoLleno_nullYSinArchivo()
{
    RelojFijo reloj(momento());
    // 16 bytes is less than the JSON of any session, so the write has to fail. The limit is lifted
    // when `lleno` goes out of scope, before later tests write their files.
    testsupport::FileSizeLimit lleno(16);
    // Without an active limit the write would succeed and the test would prove nothing about a
    // full disk.
    QVERIFY(lleno.isActive());
    QObject padre;
    QVERIFY(!Sesion::iniciar(ModoSesion::Standalone, QString(), "Ana",
                             {{"u-1", "Ana", "#1A6BAF"}}, 0, &padre));
    // The failed session must not stay behind as a child of the parent it was given.
    QVERIFY(padre.children().isEmpty());
    QVERIFY(!QFile::exists(Sesion::rutaArchivo()));
}

void TestSesion::esValida_leeElArchivoNoElObjeto()
{
    RelojFijo reloj(momento());
    const std::unique_ptr<Sesion> sesion(
        Sesion::iniciar(ModoSesion::Standalone, QString(), "Ana", {{"u-1", "Ana", ""}}, 0, nullptr));
    QVERIFY(sesion);

    // Activity saved by another program keeps the session alive for this object too.
    reloj.fijar(momento(6000));
    // At 6000 s, minute 100, the free 91 minutes are over and the file shows no activity since the
    // start.
    QVERIFY(!sesion->esValida());
    // Activity at 5500 s leaves 500 s idle, within the grace. The object still holds its own old
    // time, so the true result below can come only from the file.
    QVERIFY(suitefixtures::escribir(
        Sesion::rutaArchivo(), sesionJson({{"duracion_estimada_min", 0},
                                           {"ultima_actividad", momento(5500).toString(Qt::ISODate)}})));
    QVERIFY(sesion->esValida());

    QVERIFY(suitefixtures::escribir(Sesion::rutaArchivo(), sesionJson({{"ultima_actividad", "x"}})));
    QVERIFY(!sesion->esValida());
    QVERIFY(suitefixtures::escribir(Sesion::rutaArchivo(), "[]"));
    QVERIFY(!sesion->esValida());
    // cerrar is static and removes the file without touching this object, which must then report
    // itself invalid.
    Sesion::cerrar();
    QVERIFY(!sesion->esValida());
}

void TestSesion::registrarActividad_espera30Segundos()
{
    // Given a session saved at the start
    RelojFijo reloj(momento());
    const std::unique_ptr<Sesion> sesion(
        Sesion::iniciar(ModoSesion::Standalone, QString(), "Ana", {{"u-1", "Ana", ""}}, 0, nullptr));
    QVERIFY(sesion);
    // Reads the file again on each call, so it shows what was saved and not what the object
    // remembers.
    auto actividadEnArchivo = [] {
        return suitefixtures::leerObjeto(Sesion::rutaArchivo())["ultima_actividad"].toString();
    };

    // 29 seconds later activity stays in memory
    reloj.fijar(momento(29));
    sesion->registrarActividad();
    QCOMPARE(sesion->ultimaActividad, momento(29));
    QCOMPARE(actividadEnArchivo(), momento(0).toString(Qt::ISODate));

    // at 30 seconds it is written
    reloj.fijar(momento(30));
    sesion->registrarActividad();
    QCOMPARE(actividadEnArchivo(), momento(30).toString(Qt::ISODate));

    // and the next 29 seconds count from that save
    reloj.fijar(momento(59));
    sesion->registrarActividad();
    QCOMPARE(actividadEnArchivo(), momento(30).toString(Qt::ISODate));
    reloj.fijar(momento(60));
    sesion->registrarActividad();
    QCOMPARE(actividadEnArchivo(), momento(60).toString(Qt::ISODate));
}

void TestSesion::registrarActividad_trasCargar_siempreEscribe()
{
    RelojFijo reloj(momento(5));
    QVERIFY(suitefixtures::escribir(Sesion::rutaArchivo(), sesionJson({{"token", "viejo"}})));
    const std::unique_ptr<Sesion> sesion(Sesion::cargar(nullptr));
    QVERIFY(sesion);

    // One second after loading and six after the activity in the file, both under 30 s. The write
    // happens because a loaded session has made no save of its own to wait on.
    reloj.fijar(momento(6));
    sesion->registrarActividad();

    const QJsonObject json = suitefixtures::leerObjeto(Sesion::rutaArchivo());
    QCOMPARE(json["ultima_actividad"].toString(), momento(6).toString(Qt::ISODate));
    QCOMPARE(json["inicio_sesion"].toString(), momento().toString(Qt::ISODate));
    QCOMPARE(json["grupo"].toString(), QStringLiteral("Grupo 3"));
    // The save rewrites the whole file, so an old token found in it disappears.
    QVERIFY(!json.contains("token"));
}

void TestSesion::cerrar_borraYToleraFalta()
{
    RelojFijo reloj(momento());
    const std::unique_ptr<Sesion> sesion(
        Sesion::iniciar(ModoSesion::Standalone, QString(), "Ana", {}, 0, nullptr));
    QVERIFY(QFile::exists(Sesion::rutaArchivo()));
    Sesion::cerrar();
    QVERIFY(!QFile::exists(Sesion::rutaArchivo()));
    // With the file already gone this must be a harmless no-op.
    Sesion::cerrar();
    QVERIFY(!Sesion::cargar(nullptr));
}

void TestSesion::equipoDeFerusa()
{
    // The data folder of this process is ProgramData/Orvane, so both places are one here.
    const QString marcador = qEnvironmentVariable("ProgramData") + "/Orvane/equipo.json";
    // Pins down the assumption above; if the folders differed, the marker would be written where
    // the other checks do not look.
    QCOMPARE(QFileInfo(marcador).absolutePath(), Sesion::dirDatos());
    QVERIFY(!Sesion::equipoDeFerusa());
    // The content is not JSON, so a true result shows that the presence of the file is enough.
    QVERIFY(suitefixtures::escribir(marcador, "no se lee"));
    QVERIFY(Sesion::equipoDeFerusa());
}

// The way in for a caller outside this file, where the class is not visible. The result is that of
// qExec, 0 when all tests passed.
int runSesionTests(int argc, char** argv)
{
    TestSesion test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sesion.moc"
