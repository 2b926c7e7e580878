/*
 * Checks how local profiles are created, stored and read back through perfiles.json in the data
 * folder. Each test starts from an emptied folder, calls PerfilesLocales and then compares the
 * returned profile with the raw file and with listar(). The starting state matters because the
 * colour of a new profile follows from how many are already stored. Damaged files and failed
 * writes are covered too: existing bytes must survive both.
 */
#include "suitefixtures.h"

#include "suite/perfiles.h"
#include "suite/sesion.h"

#include "testsupport/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using murcano::Perfil;
using murcano::PerfilesLocales;

class TestPerfiles : public QObject
{
    Q_OBJECT

private slots:
    // Without the clean folder, profiles left by an earlier test would shift the colours and
    // counts expected here.
    void init() { suitefixtures::vaciarDatos(); }

    void crear_recortaNombreYEscribeArchivo();
    void crear_coloresEnCiclo();
    void listar_archivoRaro_data();
    void listar_archivoRaro();
    void crear_sobreArchivoIlegible_loApartaYEmpiezaDeNuevo_data();
    void crear_sobreArchivoIlegible_loApartaYEmpiezaDeNuevo();
    void crear_discoLleno_perfilVacioYError();
};

void TestPerfiles::crear_recortaNombreYEscribeArchivo()
{
    QCOMPARE(PerfilesLocales::rutaArchivo(), murcano::Sesion::dirDatos() + "/perfiles.json");

    const Perfil ana = PerfilesLocales::crear("  Ana  ");
    QCOMPARE(ana.nombre, QStringLiteral("Ana"));
    QCOMPARE(ana.color, QStringLiteral("#1A6BAF"));
    // The form of a random (version 4) UUID in lower case without braces: the third group starts
    // with 4 and the fourth with 8, 9, a or b.
    static const QRegularExpression uuid(
        "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    QVERIFY2(uuid.match(ana.id).hasMatch(), qPrintable(ana.id));

    // Names may repeat; the id is what tells two profiles apart.
    const Perfil otraAna = PerfilesLocales::crear("Ana");
    QVERIFY(otraAna.id != ana.id);

    const QJsonArray lista = suitefixtures::leerLista(PerfilesLocales::rutaArchivo());
    QCOMPARE(lista.size(), 2);
    const QJsonObject primero = lista[0].toObject();
    // keys() comes back sorted, so this also proves that nothing else is stored.
    QCOMPARE(primero.keys(), (QStringList{"color", "id", "nombre"}));
    QCOMPARE(primero["id"].toString(), ana.id);
    QCOMPARE(primero["nombre"].toString(), QStringLiteral("Ana"));
    QCOMPARE(primero["color"].toString(), QStringLiteral("#1A6BAF"));

    const QList<Perfil> leidos = PerfilesLocales::listar();
    QCOMPARE(leidos.size(), 2);
    QCOMPARE(leidos[0].id, ana.id);
    QCOMPARE(leidos[1].id, otraAna.id);
    QCOMPARE(leidos[1].color, QStringLiteral("#6B3FA0"));
}

void TestPerfiles::crear_coloresEnCiclo()
{
    // Eight colours, then round again: profiles 0 to 7 take one each, profile 8 gets the first
    // colour and profile 9 the second.
    const QStringList esperados{"#1A6BAF", "#6B3FA0", "#D4570A", "#2E8B57", "#C2185B",
                                "#00838F", "#F9A825", "#5D4037", "#1A6BAF", "#6B3FA0"};
    QStringList colores;
    QSet<QString> ids;
    for (int n = 0; n < 10; ++n) {
        const Perfil perfil = PerfilesLocales::crear(QStringLiteral("Alumno %1").arg(n));
        colores.append(perfil.color);
        ids.insert(perfil.id);
    }
    QCOMPARE(colores, esperados);
    QCOMPARE(ids.size(), 10);
    QCOMPARE(PerfilesLocales::listar().size(), 10);
    QCOMPARE(PerfilesLocales::listar().at(9).nombre, QStringLiteral("Alumno 9"));
}

void TestPerfiles::listar_archivoRaro_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QStringList>("nombres");
    // Valid JSON, but not a list, reads as no profiles, just like the broken text in the next row.
    QTest::newRow("object") << QByteArray("{\"id\": \"x\"}") << QStringList();
    QTest::newRow("broken") << QByteArray("[{\"id\": ") << QStringList();
    // Odd elements are kept in their places rather than dropped: the 7 and the numeric nombre give
    // empty names, and a missing id does not hide Eva. Four elements in, four profiles out.
    QTest::newRow("odd elements")
        << QByteArray("[7, {\"nombre\": \"Eva\"}, {\"id\": \"a\", \"nombre\": 3}, {\"id\": \"a\", \"nombre\": \"Eva\"}]")
        << QStringList{"", "Eva", "", "Eva"};
}

void TestPerfiles::listar_archivoRaro()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QStringList, nombres);
    QVERIFY(suitefixtures::escribir(PerfilesLocales::rutaArchivo(), contenido));

    QStringList leidos;
    for (const Perfil& perfil : PerfilesLocales::listar())
        leidos.append(perfil.nombre);
    QCOMPARE(leidos, nombres);
}

void TestPerfiles::crear_sobreArchivoIlegible_loApartaYEmpiezaDeNuevo_data()
{
    QTest::addColumn<bool>("nombreOcupado");
    QTest::addColumn<QString>("apartado");
    // The second row has the first name taken already, so the damaged file has to move on to the
    // suffix -2.
    QTest::newRow("nombre libre") << false << "perfiles.json.dañado";
    QTest::newRow("nombre ocupado") << true << "perfiles.json.dañado-2";
}

void TestPerfiles::crear_sobreArchivoIlegible_loApartaYEmpiezaDeNuevo()
{
    QFETCH(bool, nombreOcupado);
    QFETCH(QString, apartado);
    const QString datos = murcano::Sesion::dirDatos() + "/";
    // Given three profiles with one damaged byte, and maybe an older file kept aside
    QByteArray danado = "[{\"id\": \"a\", \"nombre\": \"Ana\"}, {\"id\": \"b\", \"nombre\": \"Beto\"},"
                        " {\"id\": \"c\", \"nombre\": \"Caro\"}]";
    // Byte 40 is the quote that closes "b". Without it the string runs on to the next quote, the
    // text after that is no longer valid JSON, and the whole list becomes unreadable.
    danado[40] = '\x7f';
    QVERIFY(suitefixtures::escribir(PerfilesLocales::rutaArchivo(), danado));
    if (nombreOcupado)
        QVERIFY(suitefixtures::escribir(datos + "perfiles.json.dañado", "anterior"));

    // When a profile is created
    const Perfil perfil = PerfilesLocales::crear("Dani");

    // Then the damaged bytes are kept aside and the new file holds the new profile
    QCOMPARE(suitefixtures::leer(datos + apartado), danado);
    // The older file set aside must not be overwritten by the newer one.
    if (nombreOcupado)
        QCOMPARE(suitefixtures::leer(datos + "perfiles.json.dañado"), QByteArray("anterior"));
    // The first colour again: the three profiles in the unreadable file do not count.
    QCOMPARE(perfil.color, QStringLiteral("#1A6BAF"));
    QCOMPARE(PerfilesLocales::listar().size(), 1);
    QCOMPARE(PerfilesLocales::listar().at(0).id, perfil.id);

    // and the next creation finds a good file: nothing more is set aside
    PerfilesLocales::crear("Eli");
    QCOMPARE(PerfilesLocales::listar().size(), 2);
    // perfiles.json plus one file set aside, or two when the older one was there.
    QCOMPARE(QDir(datos).entryList({"perfiles.json*"}, QDir::Files).size(), nombreOcupado ? 3 : 2);
}

void TestPerfiles::crear_discoLleno_perfilVacioYError()
{
    const Perfil primero = PerfilesLocales::crear("Ana");
    const QByteArray antes = suitefixtures::leer(PerfilesLocales::rutaArchivo());

    QString error;
    // Declared outside the block so that the result can be checked once the limit is gone.
    Perfil perfil;
    {
        // With the limit at the present size, the one-profile file still fits but a file with two
        // profiles cannot be written in full. The block ends the limit before the checks below.
        testsupport::FileSizeLimit lleno(antes.size());
        QVERIFY(lleno.isActive());
        perfil = PerfilesLocales::crear("Beto", &error);
    }
    QVERIFY(perfil.isEmpty());
    QVERIFY(perfil.nombre.isEmpty());
    QVERIFY(!error.isEmpty());
    // The failed save leaves the previous file byte for byte as it was, so Ana's profile is not
    // lost.
    QCOMPARE(suitefixtures::leer(PerfilesLocales::rutaArchivo()), antes);
    QCOMPARE(PerfilesLocales::listar().size(), 1);
    QCOMPARE(PerfilesLocales::listar().at(0).id, primero.id);
}

// Gives back the QTest result, 0 when nothing failed.
int runPerfilesTests(int argc, char** argv)
{
    TestPerfiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_perfiles.moc"
