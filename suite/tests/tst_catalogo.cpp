/*
 * Pins the app catalogue entry by entry: the two family lists with their order and every compared
 * field, then lookup by id and by file extension. Each entry is flattened to one line of text, so
 * a changed colour, folder or executable shows up as a plain string difference. The lookup tests
 * are table driven and treat a null result and an empty expected value as the same thing.
 */
#include "suite/catalogo.h"

#include "platform/platform.h"

#include <QTest>

using murcano::AppInfo;

class TestCatalogo : public QObject
{
    Q_OBJECT

private slots:
    void familias();
    void appPorId_data();
    void appPorId();
    void appPorExtension_data();
    void appPorExtension();
};

namespace {

// Fields are separated by '|' and list items by commas, so an app with no extensions ends in "||",
// as "zurel.exe||" does.
QString describir(const AppInfo& app)
{
    return QStringList{app.id, app.titulo, app.color, app.colorClaro, app.carpeta, app.ejecutable,
                       app.extensiones.join(','), app.extensionesPlantilla.join(',')}
        .join('|');
}

} // namespace

void TestCatalogo::familias()
{
    QStringList tolvara;
    for (const AppInfo& app : murcano::appsTolvara())
        tolvara.append(describir(app));
    // The lists are compared in order, so moving an entry in the catalogue fails here just as
    // editing one does.
    QCOMPARE(tolvara, (QStringList{
                          "carvilo|Carvilo|#F9A825|#FDEFCE|Carvilo|carvilo.exe||",
                          "fendra|Fendra|#00838F|#CCE6E9|Fendra|fendra.exe||",
                          "lurdeo|Lurdeo|#E53935|#FAD7D7|Lurdeo|lurdeo.exe||",
                          "quibel|Quibel|#43A047|#D9EDDA|Quibel|quibel.exe||",
                          "zurel|Zurel|#7CB342|#E5F0D8|Zurel|zurel.exe||",
                      }));
    QStringList murcano;
    for (const AppInfo& app : murcano::appsMurcano())
        murcano.append(describir(app));
    QCOMPARE(murcano, (QStringList{
                          "dontra|Dontra|#7B3FD4|#E9DDF9|Dontra|dontra.exe|dtr|dtp",
                          "yesmar|Yesmar|#1A6BAF|#D6E7F5|Yesmar|yesmar.exe|ysm|ysp",
                          "belquin|Belquín|#D4570A|#F8DFCD|Belquin|belquin.exe|blq|blp",
                      }));
    // Built once: every call hands back the same list.
    QCOMPARE(&murcano::appsTolvara(), &murcano::appsTolvara());
    // The lookup result is dereferenced unchecked, which relies on "zurel" being in the list
    // verified above. The catalogue keeps the ".exe" name and executableName turns it into this
    // platform's form.
    QCOMPARE(orvane::platform::executableName(murcano::appPorId("zurel")->ejecutable),
             QStringLiteral("zurel"));
}

void TestCatalogo::appPorId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("titulo"); // empty: no app
    QTest::newRow("zurel") << "zurel" << "Zurel";
    // Ids match by exact case, unlike extensions, where "DTR" and "Blp" still find their app.
    QTest::newRow("Zurel") << "Zurel" << "";
    QTest::newRow("fendra") << "fendra" << "Fendra";
    QTest::newRow("belquin") << "belquin" << "Belquín";
    QTest::newRow("with a blank") << "zurel " << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("unknown") << "tolvara" << "";
}

void TestCatalogo::appPorId()
{
    QFETCH(QString, id);
    QFETCH(QString, titulo);
    const AppInfo* app = murcano::appPorId(id);
    // A null pointer becomes an empty string, so a row with an empty title passes when nothing is
    // found.
    QCOMPARE(app ? app->titulo : QString(), titulo);
}

void TestCatalogo::appPorExtension_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("id"); // empty: no app
    QTest::newRow("DTR") << "DTR" << "dontra";
    // A template extension leads to the same app as the document extension: "dtp" and "dtr" both
    // give "dontra".
    QTest::newRow("dtp template") << "dtp" << "dontra";
    QTest::newRow("ysm") << "ysm" << "yesmar";
    QTest::newRow("Blp") << "Blp" << "belquin";
    QTest::newRow("with the dot") << ".dtr" << "";
    QTest::newRow("json") << "json" << "";
    QTest::newRow("empty") << "" << "";
}

void TestCatalogo::appPorExtension()
{
    QFETCH(QString, extension);
    QFETCH(QString, id);
    const AppInfo* app = murcano::appPorExtension(extension);
    QCOMPARE(app ? app->id : QString(), id);
}

// qExec returns the number of failed tests, so zero means that the whole class passed.
int runCatalogoTests(int argc, char** argv)
{
    TestCatalogo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_catalogo.moc"
