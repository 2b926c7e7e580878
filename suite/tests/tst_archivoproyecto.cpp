/*
 * Checks two ways of reading a project file against the same contents: the quick look, which gives
 * state, name and date, and the full read, which gives the object or a reason in words. Each row
 * is written to a temporary folder and read both ways, then Qt's parser settles whether the text
 * counts as readable. A second table covers a file that is absent, replaced by a folder or closed
 * to reading.
 */
#include "suitefixtures.h"

#include "suite/archivoproyecto.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using murcano::ArchivoProyecto;
using murcano::EstadoArchivo;

// Lets the enum travel through QVariant, as the data columns and QFETCH need.
Q_DECLARE_METATYPE(murcano::EstadoArchivo)

namespace {

// The object adds one level to the arrays: anidado(1023) is 1024 deep and anidado(1024) is 1025.
// The name comes last, so a reader has to get through the nesting to find it.
QByteArray anidado(int niveles)
{
    return "{\"a\": " + QByteArray(niveles, '[') + QByteArray(niveles, ']') + ", \"name\": \"Hondo\"}";
}

} // namespace

class TestArchivoProyecto : public QObject
{
    Q_OBJECT

private slots:
    void vistazoYLectura_data();
    void vistazoYLectura();
    void sinArchivoOCarpeta_data();
    void sinArchivoOCarpeta();
};

void TestArchivoProyecto::vistazoYLectura_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<EstadoArchivo>("estadoVistazo");
    QTest::addColumn<QString>("nombre"); // null: none was read
    QTest::addColumn<QString>("motivo"); // what the full read says; empty when it reads

    const auto legible = EstadoArchivo::Legible;
    const auto danado = EstadoArchivo::Danado;
    const QString cortado = QStringLiteral("el archivo project.json está cortado (le falta el final)");
    const QString forma = QStringLiteral("el archivo project.json no tiene la forma de un proyecto");
    const QString vacio = QStringLiteral("el archivo project.json está vacío");
    const auto formato = [](int linea) {
        return QStringLiteral("el archivo project.json tiene un error de formato en la línea %1").arg(linea);
    };

    // Files that read
    QTest::newRow("named song") << QByteArray(R"({"app": "zurel", "name": "Tema", "tracks": [{"notes": []}]})")
                                << legible << "Tema" << "";
    // The unknown escape \xq loses only its backslash and gives "xq".
    QTest::newRow("escapes and accents")
        << QByteArray(R"({"name": "Canci\u00f3n \"del\" r\u00edo\\ \/ a\tb \xq"})") << legible
        << QString::fromUtf8("Canción \"del\" río\\ / a\tb xq") << "";
    QTest::newRow("raw UTF-8 and an emoji pair")
        << QByteArray("{\"name\": \"Canci\xC3\xB3n \\ud83c\\udfb5\"}") << legible
        << QString::fromUtf8("Canción \xF0\x9F\x8E\xB5") << "";
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"name\": \"Tema\"}") << legible << "Tema" << "";
    // The first "name" belongs to a track, so "Zamba" must win over "Voz", and the brackets inside
    // a text must not disturb the depth.
    QTest::newRow("top-level name after nested values, names and braces in texts")
        << QByteArray(R"({"audioTracks": [{"clips": [{"f": "a}\"]{", "v": [1, -2.5e3, true, null, false]}], "name": "Voz"}],
                          "bpm": .5, "harmonyTrack": {"blocks": [], "muted": false}, "name": "Zamba"})")
        << legible << "Zamba" << "";
    QTest::newRow("no name") << QByteArray(R"({"bpm": 100})") << legible << QString() << "";
    // A number is not taken as a name, so none is reported, yet the file still reads.
    QTest::newRow("name of another type") << QByteArray(R"({"name": 7, "bpm": 1})") << legible << QString() << "";
    QTest::newRow("empty object") << QByteArray("{ }\n") << legible << QString() << "";
    // Blank space after the closing brace is no damage, even 600 bytes of it.
    QTest::newRow("white space after the end") << QByteArray("{\"name\": \"Tema\"}" + QByteArray(600, '\n'))
                                               << legible << "Tema" << "";
    QTest::newRow("deepest nesting Qt reads") << anidado(1023) << legible << "Hondo" << "";

    // Damage that the quick look sees
    QTest::newRow("cut after the name") << QByteArray(R"({"name": "Tema", "tracks": [{"notes": [)")
                                        << danado << "Tema" << cortado;
    // With the cut ahead of the name there is nothing to report; the row above, cut later, still
    // gives "Tema".
    QTest::newRow("cut before the name") << QByteArray(R"({"audioTracks": [{"clips": )") << danado
                                         << QString() << cortado;
    // Half a name is no name: "Te" must not be reported.
    QTest::newRow("cut inside the name") << QByteArray(R"({"name": "Te)") << danado << QString() << cortado;
    QTest::newRow("missing comma before the name")
        << QByteArray("{\n  \"bpm\": 100\n  \"name\": \"Tema\"\n}") << danado << QString() << formato(3);
    QTest::newRow("bad word before the name") << QByteArray("{\n\"bpm\": 1,\n\"muted\": tru,\n\"name\": \"x\"}")
                                              << danado << QString() << formato(3);
    QTest::newRow("trailing comma, no name") << QByteArray(R"({"bpm": 1,})") << danado << QString() << formato(1);
    QTest::newRow("text after the object") << QByteArray(R"({"bpm": 1} y más)") << danado << QString() << formato(1);
    // The name is already complete when the extra text turns up, so it is kept along with the
    // damage.
    QTest::newRow("text after the object, with a name") << QByteArray(R"({"name": "Tema"} y)") << danado
                                                        << "Tema" << formato(1);
    // One level past the deepest nesting that reads, and the name behind it is not reached.
    QTest::newRow("nested too deep") << anidado(1024) << danado << QString() << formato(1);
    // Correct JSON of the wrong kind gets its own message instead of a format error.
    QTest::newRow("array") << QByteArray(R"([{"name": "Tema"}])") << danado << QString() << forma;
    QTest::newRow("a lone text") << QByteArray(R"("Tema")") << danado << QString() << formato(1);
    QTest::newRow("empty file") << QByteArray() << danado << QString() << vacio;
    QTest::newRow("only white space") << QByteArray(" \n\t\r\n") << danado << QString() << vacio;
}

void TestArchivoProyecto::vistazoYLectura()
{
    QFETCH(QByteArray, contenido);
    QFETCH(EstadoArchivo, estadoVistazo);
    QFETCH(QString, nombre);
    QFETCH(QString, motivo);

    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("project.json"));
    QVERIFY(suitefixtures::escribir(ruta, contenido));

    const murcano::VistazoProyecto vistazo = ArchivoProyecto::vistazo(ruta, QStringLiteral("name"));
    QCOMPARE(vistazo.estado, estadoVistazo);
    // A null QString in the table means no name at all, so presence is compared before content.
    QCOMPARE(vistazo.nombre.has_value(), !nombre.isNull());
    QCOMPARE(vistazo.nombre.value_or(QString()), nombre);
    QCOMPARE(vistazo.modificado, QFileInfo(ruta).lastModified());

    QJsonObject objeto;
    QString dicho;
    const EstadoArchivo estado = ArchivoProyecto::leer(ruta, &objeto, &dicho);
    QCOMPARE(estado, motivo.isEmpty() ? EstadoArchivo::Legible : EstadoArchivo::Danado);
    QCOMPARE(dicho, motivo);

    // Qt's own parser as the judge: what it reads is never called damaged, and the name
    // the quick look found is the one it finds.
    QJsonParseError problema;
    const QJsonDocument documento = QJsonDocument::fromJson(contenido, &problema);
    const bool quiereLeer = problema.error == QJsonParseError::NoError && documento.isObject();
    // Checked in both directions: leer must accept exactly what Qt reads as an object.
    QCOMPARE(estado == EstadoArchivo::Legible, quiereLeer);
    if (quiereLeer) {
        QCOMPARE(vistazo.estado, EstadoArchivo::Legible);
        QCOMPARE(objeto, documento.object());
        // A readable file may have no text under this key, and then there is nothing to compare.
        if (vistazo.nombre)
            QCOMPARE(*vistazo.nombre, documento.object().value(QStringLiteral("name")).toString());
    }
}

void TestArchivoProyecto::sinArchivoOCarpeta_data()
{
    QTest::addColumn<QString>("como"); // "missing", "folder", "unreadable"
    QTest::addColumn<EstadoArchivo>("estado");
    QTest::newRow("missing") << "missing" << EstadoArchivo::Falta;
    // A folder under that name is damage, not absence, so the project does not count as gone.
    QTest::newRow("a folder in its place") << "folder" << EstadoArchivo::Danado;
    QTest::newRow("no permission to read") << "unreadable" << EstadoArchivo::Danado;
}

void TestArchivoProyecto::sinArchivoOCarpeta()
{
    QFETCH(QString, como);
    QFETCH(EstadoArchivo, estado);

    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("project.json"));
    if (como == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(ruta));
    if (como == QLatin1String("unreadable")) {
        QVERIFY(suitefixtures::escribir(ruta, R"({"name": "Tema"})"));
        // Leaves only write permission. Where the file still opens for reading the case cannot be
        // set up, so the row is skipped.
        QVERIFY(QFile::setPermissions(ruta, QFile::WriteOwner));
        if (QFile(ruta).open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission (root)");
    }

    QCOMPARE(ArchivoProyecto::vistazo(ruta, QStringLiteral("name")).estado, estado);
    QJsonObject objeto;
    QString motivo;
    QCOMPARE(ArchivoProyecto::leer(ruta, &objeto, &motivo), estado);
    // Absence gives no reason text; the other two cases share one message.
    QCOMPARE(motivo, estado == EstadoArchivo::Falta
                         ? QString()
                         : QStringLiteral("no se puede leer el archivo project.json"));
}

// The result is zero only when no test failed.
int runArchivoProyectoTests(int argc, char** argv)
{
    TestArchivoProyecto test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_archivoproyecto.moc"
