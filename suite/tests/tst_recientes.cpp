/*
 * Checks how lists of recently used projects are kept on disk, one JSON file per member key, and
 * how an editor's save reaches them through the active session. Tests register entries, then read
 * the result back through listar or as raw bytes at the path rutaArchivo gives. Some write that
 * file themselves first, to see what damaged or overlong content leads to. The session tests start
 * a session under a fixed clock, let its object go and register from what remains on disk.
 */
#include "suitefixtures.h"

#include "suite/recientes.h"
#include "suite/sesion.h"

#include "testsupport/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using murcano::ArchivoReciente;
using murcano::Integrante;
using murcano::Recientes;
using murcano::Sesion;
using suitefixtures::momento;
using suitefixtures::RelojFijo;

namespace {

// The seconds count from the fixed base moment and may be negative for an entry older than it.
// Tests that care only about paths and order can leave out everything but the path.
ArchivoReciente entrada(const QString& ruta, int segundos = 0, const QString& app = "zurel",
                        bool temporal = false)
{
    return {ruta, app, momento(segundos), temporal};
}

// Reduces a list to its paths in the same order, so one comparison covers both content and order.
QStringList rutas(const QList<ArchivoReciente>& entradas)
{
    QStringList lista;
    for (const ArchivoReciente& e : entradas)
        lista.append(e.ruta);
    return lista;
}

// Builds the path by hand because Recientes::rutaArchivo creates the folder, which would spoil a
// check that the folder is absent.
QString carpetaRecientes()
{
    return Sesion::dirDatos() + "/recientes";
}

} // namespace

// Qt Test finds the private slots by name at run time: a slot ending in _data supplies the rows
// for the slot named without that ending.
class TestRecientes : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row. The tests reuse keys such as
    // "ana", and the file name test needs the folder gone although its previous row created it.
    void init() { suitefixtures::vaciarDatos(); }

    void rutaArchivo_nombreLimpio_data();
    void rutaArchivo_nombreLimpio();
    void registrar_escribeClavesYOrden();
    void registrar_mismaRuta_quedaUnaAdelante();
    void registrar_rutasQueSoloDifierenEnMayusculas_sonDistintas();
    void registrar_limite30();
    void listar_archivoRaro_data();
    void listar_archivoRaro();
    void registrar_discoLleno_dejaArchivoViejo();
    void registrar_sobreArchivoIlegible_loAparta();

    void registrarEnSesionActiva_cadaIntegrante();
    void registrarEnSesionActiva_sinSesion_noTocaNada();
    void registrarEnSesionActiva_sesionVencida_borraSesion();
};

void TestRecientes::rutaArchivo_nombreLimpio_data()
{
    // Letters outside ASCII, slashes, backslashes, colons and spaces each become an underscore,
    // while dots, hyphens, digits and ASCII letters stay.
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("archivo");
    QTest::newRow("accent and slash") << QString("ana.maría/2") << QString("ana.mar_a_2.json");
    QTest::newRow("uuid") << QString("0b6f3c1e-9a4d-4f2b-8c77-1d2e3f4a5b6c")
                          << QString("0b6f3c1e-9a4d-4f2b-8c77-1d2e3f4a5b6c.json");
    QTest::newRow("empty") << QString() << QString(".json");
    // The dots survive, but without slashes the result is a single file name and cannot leave the
    // folder.
    QTest::newRow("climbing out") << QString("../../sesion") << QString(".._.._sesion.json");
    QTest::newRow("backslash and space") << QString("C:\\x y") << QString("C__x_y.json");
    // The four UTF-8 bytes are one character but two UTF-16 units in a QString; a replacement made
    // unit by unit would give two underscores.
    QTest::newRow("outside the BMP") << QString::fromUtf8("a\xF0\x9F\x8E\xB5") << QString("a_.json");
}

void TestRecientes::rutaArchivo_nombreLimpio()
{
    QFETCH(QString, clave);
    QFETCH(QString, archivo);
    QVERIFY(!QFileInfo::exists(carpetaRecientes()));
    const QString ruta = Recientes::rutaArchivo(clave);
    QCOMPARE(ruta, carpetaRecientes() + "/" + archivo);
    // Asking for the path is enough to create the folder, which lets other tests write a file
    // there before anything is registered.
    QVERIFY(QFileInfo(carpetaRecientes()).isDir());
}

void TestRecientes::registrar_escribeClavesYOrden()
{
    QVERIFY(Recientes::registrar("ana", entrada("/doc/Zurel/a", 0)));
    QVERIFY(Recientes::registrar("ana", entrada("/doc/Fendra/proyectos/b", 10, "fendra", true)));

    const QList<ArchivoReciente> lista = Recientes::listar("ana");
    // The latest registration comes first, so the order is the reverse of the calls.
    QCOMPARE(rutas(lista), (QStringList{"/doc/Fendra/proyectos/b", "/doc/Zurel/a"}));
    QCOMPARE(lista[0].app, QStringLiteral("fendra"));
    QCOMPARE(lista[0].ultimoUso, momento(10));
    QCOMPARE(lista[0].temporal, true);
    QCOMPARE(lista[1].temporal, false);

    const QByteArray texto = suitefixtures::leer(Recientes::rutaArchivo("ana"));
    // A line break and four spaces before the brace show that the file is written indented, not
    // compact.
    QVERIFY(texto.contains("\n    {"));
    const QJsonObject primero = QJsonDocument::fromJson(texto).array().at(0).toObject();
    // QJsonObject returns its keys sorted, so this checks which keys exist and not their order in
    // the file.
    QCOMPARE(primero.keys(), (QStringList{"app", "ruta", "temporal", "ultimo_uso"}));
    // The base moment is 10:00:00 and the entry lies 10 seconds after it. The text carries no zone
    // suffix.
    QCOMPARE(primero["ultimo_uso"].toString(), QStringLiteral("2026-03-09T10:00:10"));
    QVERIFY(primero["temporal"].isBool());
}

void TestRecientes::registrar_mismaRuta_quedaUnaAdelante()
{
    Recientes::registrar("ana", entrada("/p/uno", 0));
    Recientes::registrar("ana", entrada("/p/dos", 1));
    Recientes::registrar("ana", entrada("/p/tres", 2));

    // Re-registering the first keeps one entry with the new values.
    Recientes::registrar("ana", entrada("/p/tres", 50, "fendra", true));
    QList<ArchivoReciente> lista = Recientes::listar("ana");
    QCOMPARE(rutas(lista), (QStringList{"/p/tres", "/p/dos", "/p/uno"}));
    QCOMPARE(lista[0].ultimoUso, momento(50));
    QCOMPARE(lista[0].app, QStringLiteral("fendra"));
    QCOMPARE(lista[0].temporal, true);

    // An older one moves to the front.
    Recientes::registrar("ana", entrada("/p/uno", 60));
    // Only the registered path moves; the other two keep their order relative to each other.
    QCOMPARE(rutas(Recientes::listar("ana")), (QStringList{"/p/uno", "/p/tres", "/p/dos"}));

    // Duplicates already in the file all go.
    QVERIFY(suitefixtures::escribir(Recientes::rutaArchivo("eva"),
                                    R"([{"ruta": "/x"}, {"ruta": "/y"}, {"ruta": "/x"}])"));
    Recientes::registrar("eva", entrada("/x", 5));
    QCOMPARE(rutas(Recientes::listar("eva")), (QStringList{"/x", "/y"}));
}

void TestRecientes::registrar_rutasQueSoloDifierenEnMayusculas_sonDistintas()
{
    // Linux file names keep case: "Tema" and "tema" are two folders.
    Recientes::registrar("ana", entrada("/home/ana/Documents/Zurel/tema", 0));
    Recientes::registrar("ana", entrada("/home/ana/Documents/Zurel/Tema", 1));
    QCOMPARE(rutas(Recientes::listar("ana")),
             (QStringList{"/home/ana/Documents/Zurel/Tema", "/home/ana/Documents/Zurel/tema"}));
}

void TestRecientes::registrar_limite30()
{
    // The paths run from /p/0 to /p/30, one more than the limit, so the oldest, /p/0, drops off
    // and /p/1 becomes the last.
    for (int n = 0; n < 31; ++n)
        QVERIFY(Recientes::registrar("ana", entrada(QStringLiteral("/p/%1").arg(n), n)));

    const QList<ArchivoReciente> lista = Recientes::listar("ana");
    QCOMPARE(lista.size(), 30);
    QCOMPARE(lista.first().ruta, QStringLiteral("/p/30"));
    QCOMPARE(lista.last().ruta, QStringLiteral("/p/1"));
    QCOMPARE(suitefixtures::leerLista(Recientes::rutaArchivo("ana")).size(), 30);

    // A longer list written elsewhere is cut back on the next registration.
    QJsonArray larga;
    for (int n = 0; n < 40; ++n)
        larga.append(QJsonObject{{"ruta", QStringLiteral("/q/%1").arg(n)}});
    QVERIFY(suitefixtures::escribir(Recientes::rutaArchivo("beto"), QJsonDocument(larga).toJson()));
    // Reading does not apply the limit; only a registration shortens the list.
    QCOMPARE(Recientes::listar("beto").size(), 40);
    Recientes::registrar("beto", entrada("/q/nuevo"));
    const QList<ArchivoReciente> cortada = Recientes::listar("beto");
    QCOMPARE(cortada.size(), 30);
    // The new entry takes one of the 30 places, which leaves 29 for the old ones, /q/0 to /q/28.
    QCOMPARE(cortada.last().ruta, QStringLiteral("/q/28"));
}

void TestRecientes::listar_archivoRaro_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<int>("cantidad");
    QTest::newRow("missing") << QByteArray() << 0;
    QTest::newRow("object") << QByteArray(R"({"ruta": "/a"})") << 0;
    QTest::newRow("broken") << QByteArray("[{") << 0;
    // A bare string and an object whose values have the wrong types both count as entries, hence
    // 2. Nothing is converted: the string "true" does not make temporal true.
    QTest::newRow("odd elements") << QByteArray(R"(["/a", {"ruta": 3, "temporal": "true", "ultimo_uso": "ayer"}])") << 2;
}

void TestRecientes::listar_archivoRaro()
{
    QFETCH(QByteArray, contenido);
    QFETCH(int, cantidad);
    // The "missing" row has no content and writes no file, so listar meets a path with nothing
    // there.
    if (!contenido.isEmpty())
        QVERIFY(suitefixtures::escribir(Recientes::rutaArchivo("ana"), contenido));

    const QList<ArchivoReciente> lista = Recientes::listar("ana");
    QCOMPARE(lista.size(), cantidad);
    // Whatever cannot be read leaves its field at the blank value instead of dropping the entry.
    // The rows that expect 0 never enter this loop.
    for (const ArchivoReciente& e : lista) {
        QVERIFY(e.ruta.isEmpty());
        QVERIFY(e.app.isEmpty());
        QVERIFY(!e.ultimoUso.isValid());
        QVERIFY(!e.temporal);
    }
}

void TestRecientes::registrar_discoLleno_dejaArchivoViejo()
{
    QVERIFY(Recientes::registrar("ana", entrada("/p/uno")));
    const QByteArray antes = suitefixtures::leer(Recientes::rutaArchivo("ana"));
    QString error;
    {
        // The limit equals the size of the present file. A list with a second entry is longer, so
        // writing it must fail. The limit covers the whole process, so the block ends it before
        // the checks.
        testsupport::FileSizeLimit lleno(antes.size());
        QVERIFY(!Recientes::registrar("ana", entrada("/p/dos-con-un-nombre-largo"), &error));
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(suitefixtures::leer(Recientes::rutaArchivo("ana")), antes);
    // Hidden files are listed too, so a partly written temporary file left behind would show up
    // here.
    const QStringList sobrantes = QDir(carpetaRecientes()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(sobrantes, QStringList{"ana.json"});
}

void TestRecientes::registrar_sobreArchivoIlegible_loAparta()
{
    // Given a recents file cut off in the middle of an entry
    const QByteArray cortado = "[\n    {\n        \"app\": \"zurel\",\n        \"ruta\": \"/p/uno\"";
    QVERIFY(suitefixtures::escribir(Recientes::rutaArchivo("ana"), cortado));

    // When an editor registers a project for the member
    QVERIFY(Recientes::registrar("ana", entrada("/p/dos")));

    // Then the cut file is kept aside and the new one holds the new entry
    QCOMPARE(suitefixtures::leer(carpetaRecientes() + "/ana.json.dañado"), cortado);
    // The readable part of the cut file is not carried over: /p/uno survives only in the copy set
    // aside.
    QCOMPARE(rutas(Recientes::listar("ana")), QStringList{"/p/dos"});
}

void TestRecientes::registrarEnSesionActiva_cadaIntegrante()
{
    // Given a group session of three members, one with an id that needs cleaning
    RelojFijo reloj(momento());
    const QList<Integrante> grupo{{"u-1", "Ana", ""}, {"u/2", "Beto", ""}, {"u-3", "Cata", ""}};
    {
        // The session object is destroyed at the end of this block, so the later registration has
        // to find the session through its file.
        const std::unique_ptr<Sesion> sesion(
            Sesion::iniciar(murcano::ModoSesion::Ferusa, "tok", "Grupo", grupo, 60, nullptr));
        QVERIFY(sesion);
    }
    // Gives one member an earlier entry, to show below that a group registration adds to a list
    // and does not replace it.
    Recientes::registrar("u-3", entrada("/doc/Zurel/viejo", -100));

    // When an editor saves a project five minutes later
    reloj.fijar(momento(300));
    Recientes::registrarEnSesionActiva("/doc/Fendra/proyectos/p1", "fendra", false);

    // Then every member's list starts with it, and the activity is saved
    for (const Integrante& integrante : grupo) {
        const QList<ArchivoReciente> lista = Recientes::listar(integrante.id);
        QVERIFY2(!lista.isEmpty(), qPrintable(integrante.id));
        QCOMPARE(lista[0].ruta, QStringLiteral("/doc/Fendra/proyectos/p1"));
        QCOMPARE(lista[0].app, QStringLiteral("fendra"));
        QCOMPARE(lista[0].ultimoUso, momento(300));
        QCOMPARE(lista[0].temporal, false);
    }
    // The id "u/2" is cleaned to u_2 for the file name, while listar above still takes the
    // original id.
    QVERIFY(QFileInfo::exists(carpetaRecientes() + "/u_2.json"));
    QCOMPARE(Recientes::listar("u-3").size(), 2);
    const QJsonObject sesion = suitefixtures::leerObjeto(Sesion::rutaArchivo());
    // The activity moves to the time of the save, 300 seconds in, while the start of the session
    // stays at the base moment.
    QCOMPARE(sesion["ultima_actividad"].toString(), momento(300).toString(Qt::ISODate));
    QCOMPARE(sesion["inicio_sesion"].toString(), momento().toString(Qt::ISODate));

    Recientes::registrarEnSesionActiva("/tmp/temporal", "zurel", true);
    QCOMPARE(Recientes::listar("u-1").at(0).temporal, true);
}

void TestRecientes::registrarEnSesionActiva_sinSesion_noTocaNada()
{
    Recientes::registrarEnSesionActiva("/doc/Zurel/a", "zurel", false);
    // With no session, not even the recents folder may appear.
    QVERIFY(QDir(Sesion::dirDatos()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // A file that is no session object stays as it is and files nothing either.
    QVERIFY(suitefixtures::escribir(Sesion::rutaArchivo(), "[]"));
    Recientes::registrarEnSesionActiva("/doc/Zurel/a", "zurel", false);
    QCOMPARE(suitefixtures::leer(Sesion::rutaArchivo()), QByteArray("[]"));
    QVERIFY(!QFileInfo::exists(carpetaRecientes()));
}

void TestRecientes::registrarEnSesionActiva_sesionVencida_borraSesion()
{
    RelojFijo reloj(momento());
    {
        const std::unique_ptr<Sesion> sesion(Sesion::iniciar(
            murcano::ModoSesion::Standalone, QString(), "Ana", {{"u-1", "Ana", ""}}, 30, nullptr));
        QVERIFY(sesion);
    }
    // Puts the clock 46 minutes after the start, when the session counts as expired.
    reloj.fijar(momento(46 * 60));
    Recientes::registrarEnSesionActiva("/doc/Zurel/a", "zurel", false);
    QVERIFY(!QFileInfo::exists(Sesion::rutaArchivo()));
    // The save that finds the session expired is not recorded for its member either.
    QVERIFY(Recientes::listar("u-1").isEmpty());
}

// Lets a common main run this class with others. The result is the one from qExec, where zero
// means that all tests passed.
int runRecientesTests(int argc, char** argv)
{
    TestRecientes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recientes.moc"
