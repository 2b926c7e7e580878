/*
 * Tests how ArchivoLista reads a list that is about to be rewritten, and how it finds the copies
 * set aside. Damaged content must move to a free name beside the file and leave an empty list,
 * while a file that cannot be read must stay put. The tests work on real files in the process's
 * data folder.
 */
#include "suitefixtures.h"

#include "suite/archivolista.h"
#include "suite/sesion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>

using murcano::ArchivoLista;

namespace {

QString enDatos(const QString& nombre)
{
    return murcano::Sesion::dirDatos() + QLatin1Char('/') + nombre;
}

} // namespace

class TestArchivoLista : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so names taken by one row are free for the
    // next.
    void init() { suitefixtures::vaciarDatos(); }

    void leerParaReescribir_danado_loApartaConNombreLibre_data();
    void leerParaReescribir_danado_loApartaConNombreLibre();
    void leerParaReescribir_sano_oFaltante_noApartaNada();
    void leerParaReescribir_ilegible_noReescribe();
    void apartados_soloLosDelArchivoEnOrden();
};

void TestArchivoLista::leerParaReescribir_danado_loApartaConNombreLibre_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QStringList>("ocupados"); // names already there beside the file
    QTest::addColumn<QString>("apartado");

    // One stray control byte is enough to make an otherwise good array unreadable as JSON.
    QTest::newRow("un byte roto") << QByteArray("[{\"id\": \"a\"}\x01]") << QStringList()
                                  << "lista.json.dañado";
    // Valid JSON, but not an array, so it counts as damage too.
    QTest::newRow("un objeto") << QByteArray("{\"id\": \"a\"}") << QStringList()
                               << "lista.json.dañado";
    QTest::newRow("vacío") << QByteArray() << QStringList() << "lista.json.dañado";
    QTest::newRow("nombre ocupado") << QByteArray("[") << QStringList{"lista.json.dañado"}
                                    << "lista.json.dañado-2";
    // The leading @ is a mark of this table: the test strips it and creates a link of that name.
    // With the plain name and -2 taken, -3 is the next free one.
    QTest::newRow("dos ocupados, uno por un enlace")
        << QByteArray("[") << QStringList{"lista.json.dañado", "@lista.json.dañado-2"}
        << "lista.json.dañado-3";
}

void TestArchivoLista::leerParaReescribir_danado_loApartaConNombreLibre()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QStringList, ocupados);
    QFETCH(QString, apartado);
    const QString ruta = enDatos("lista.json");
    QVERIFY(suitefixtures::escribir(ruta, contenido));
    for (const QString& nombre : ocupados) {
        if (nombre.startsWith('@')) // a dangling link takes the name too
            QVERIFY(QFile::link(enDatos("no-existe"), enDatos(nombre.mid(1))));
        else
            QVERIFY(suitefixtures::escribir(enDatos(nombre), "ocupado"));
    }

    // Starts with one element, so the later isEmpty check shows that the call cleared it.
    QJsonArray lista{1};
    QString error;
    QVERIFY2(ArchivoLista::leerParaReescribir(ruta, &lista, &error), qPrintable(error));

    QVERIFY(lista.isEmpty());
    QVERIFY(!QFileInfo::exists(ruta));
    // The copy must hold the damaged bytes unchanged; below, the files that already had a name
    // must keep their own content.
    QCOMPARE(suitefixtures::leer(enDatos(apartado)), contenido);
    QVERIFY(QFileInfo(enDatos(apartado)).isFile());
    for (const QString& nombre : ocupados) {
        if (!nombre.startsWith('@'))
            QCOMPARE(suitefixtures::leer(enDatos(nombre)), QByteArray("ocupado"));
    }
}

void TestArchivoLista::leerParaReescribir_sano_oFaltante_noApartaNada()
{
    const QString ruta = enDatos("lista.json");
    QJsonArray lista;
    // A missing file is no failure: it reads as an empty list.
    QVERIFY(ArchivoLista::leerParaReescribir(ruta, &lista, nullptr));
    QVERIFY(lista.isEmpty());

    QVERIFY(suitefixtures::escribir(ruta, "[1, {\"a\": 2}]"));
    QVERIFY(ArchivoLista::leerParaReescribir(ruta, &lista, nullptr));
    QCOMPARE(lista.size(), 2);
    // The file is alone in the folder, which shows that reading a healthy list sets nothing aside.
    QCOMPARE(QDir(murcano::Sesion::dirDatos()).entryList(QDir::Files), QStringList{"lista.json"});
}

void TestArchivoLista::leerParaReescribir_ilegible_noReescribe()
{
    // A folder in the file's place cannot be read: it is neither rewritten nor moved.
    const QString ruta = enDatos("lista.json");
    QVERIFY(QDir().mkpath(ruta + "/adentro"));
    QJsonArray lista;
    QString error;
    QVERIFY(!ArchivoLista::leerParaReescribir(ruta, &lista, &error));
    QVERIFY2(error.startsWith("No pude leer " + ruta), qPrintable(error));
    // The inner folder is still there, so nothing was moved or deleted.
    QVERIFY(QFileInfo(ruta + "/adentro").isDir());
    QCOMPARE(ArchivoLista::apartados(ruta), QStringList());
}

void TestArchivoLista::apartados_soloLosDelArchivoEnOrden()
{
    const QString ruta = enDatos("ana.json");
    // Only the bare suffix and the numbers 2 and 10 are expected back; -1, other endings and
    // "anabel.json", which shares just a prefix, are not. Text order would put -10 before -2, so
    // the expected list also demands numeric order.
    for (const char* nombre : {"ana.json.dañado-10", "ana.json.dañado", "ana.json.dañado-2",
                               "ana.json.dañadox", "ana.json.dañado-x", "ana.json.dañado-1",
                               "anabel.json.dañado", "ana.json"})
        QVERIFY(suitefixtures::escribir(enDatos(nombre), "x"));
    // A link and a folder with fitting names must be left out as well.
    QVERIFY(QFile::link(enDatos("ana.json"), enDatos("ana.json.dañado-3")));
    QVERIFY(QDir().mkpath(enDatos("ana.json.dañado-4")));

    QCOMPARE(ArchivoLista::apartados(ruta),
             (QStringList{enDatos("ana.json.dañado"), enDatos("ana.json.dañado-2"),
                          enDatos("ana.json.dañado-10")}));
    QVERIFY(ArchivoLista::apartados(enDatos("beto.json")).isEmpty());
}

int runArchivoListaTests(int argc, char** argv)
{
    TestArchivoLista test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_archivolista.moc"
