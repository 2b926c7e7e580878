/*
 * Builds project folders and files with fixed times under the documents folder and checks how the
 * launcher's scan names, dates, orders and filters them for each app. proyectosGuardados() scans
 * the places of one app, while proyectoEn() looks at a single path, and the last test holds the
 * two to the same answer. The helpers write content first and set times last, because the expected
 * order rests on those times. init() clears the app folders, so a test sees just what it wrote
 * itself.
 */
#include "suitefixtures.h"

#include "suite/proyectosguardados.h"

#include "platform/platform.h"
#include "testsupport/filetime.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using murcano::ProyectoGuardado;
using suitefixtures::momento;

namespace {

// All the paths in these tests start here, and init() deletes whole subfolders below it.
QString documentos()
{
    return orvane::platform::documentsFolder();
}

// A project folder with an optional marker; the folder's time is set after its content,
// since writing the marker touches the folder.
bool carpetaProyecto(const QString& ruta, const QString& marcador, const QByteArray& contenido,
                     const QDateTime& fechaCarpeta, const QDateTime& fechaMarcador = {})
{
    if (!QDir().mkpath(ruta))
        return false;
    if (!marcador.isEmpty()) {
        const QString archivo = ruta + "/" + marcador;
        // Without a time of its own the marker takes the folder's, so that it does not affect the
        // date. The time is set after writing because writing renews it.
        if (!suitefixtures::escribir(archivo, contenido)
            || !testsupport::setModificationTime(archivo, fechaMarcador.isValid() ? fechaMarcador : fechaCarpeta))
            return false;
    }
    return testsupport::setModificationTime(ruta, fechaCarpeta);
}

bool archivoProyecto(const QString& ruta, const QDateTime& fecha)
{
    // The tests count on escribir() to create missing parent folders: init() has removed them, and
    // some tests write a file straight away.
    return suitefixtures::escribir(ruta, "datos") && testsupport::setModificationTime(ruta, fecha);
}

QStringList nombres(const QList<ProyectoGuardado>& proyectos)
{
    QStringList lista;
    for (const ProyectoGuardado& p : proyectos)
        lista.append(p.nombre);
    return lista;
}

// Keeps the order of the scan, so a comparison checks the order as well as the marks.
QStringList danados(const QList<ProyectoGuardado>& proyectos)
{
    QStringList lista;
    for (const ProyectoGuardado& p : proyectos) {
        if (p.danado)
            lista.append(p.nombre);
    }
    return lista;
}

} // namespace

class TestProyectos : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void zurel_nombresFechasYOrden();
    void fendra_sinMarcadorNoSeLista();
    void carviloYQuibel_usanProyectoJson();
    void archivos_extensionesYNombres();
    void lurdeo_unaListaDeDosCarpetas();
    void sinCarpetaOAppDesconocida_listaVacia_data();
    void sinCarpetaOAppDesconocida_listaVacia();
    void proyectoEn_comoLoListaElEscaneo_data();
    void proyectoEn_comoLoListaElEscaneo();
};

void TestProyectos::init()
{
    // Top folders of the apps used below. A test for another app needs its folder added here, or
    // its projects stay behind for the next test.
    const QStringList carpetas{"Zurel", "Fendra", "Carvilo", "Quibel", "Dontra", "Yesmar",
                               "Belquin", "Tolvara", "Otra"};
    for (const QString& carpeta : carpetas)
        QDir(documentos() + "/" + carpeta).removeRecursively();
}

void TestProyectos::zurel_nombresFechasYOrden()
{
    // Given music projects with names, blank names, broken markers and a newer marker
    const QString base = documentos() + "/Zurel";
    QVERIFY(carpetaProyecto(base + "/p-antiguo", "project.json", R"({"name": "  Cumbia  "})", momento(100)));
    QVERIFY(carpetaProyecto(base + "/p-blanco", "project.json", R"({"name": "   "})", momento(300)));
    QVERIFY(carpetaProyecto(base + "/p-roto", "project.json", "{\"name\": ", momento(200)));
    // An array is valid JSON but not an object, so the project counts as damaged and takes its
    // folder's name.
    QVERIFY(carpetaProyecto(base + "/p-lista", "project.json", R"(["name"])", momento(250)));
    // Here the marker is an object and only the name is unusable: the folder's name is used,
    // without the damaged mark.
    QVERIFY(carpetaProyecto(base + "/p-numero", "project.json", R"({"name": 7})", momento(260)));
    // The date is the later of folder and marker: 50 and 900 give 900, which puts Salsa first.
    QVERIFY(carpetaProyecto(base + "/p-tocado", "project.json", R"({"name": "Salsa"})", momento(50),
                            momento(900)));
    // This entry and the two after it carry the newest time, 999, so if one were listed it would
    // show up at the head of the list.
    QVERIFY(carpetaProyecto(base + "/p-vacio", QString(), {}, momento(999)));
    QVERIFY(carpetaProyecto(base + "/.oculto", "project.json", R"({"name": "Oculto"})", momento(999)));
    QVERIFY(archivoProyecto(base + "/suelto.json", momento(999)));

    // When the launcher lists them
    const QList<ProyectoGuardado> proyectos = murcano::proyectosGuardados("zurel");

    // Then only folders with a marker, newest first, named from the marker or the folder,
    // the ones whose marker does not read as an object marked
    QCOMPARE(nombres(proyectos),
             (QStringList{"Salsa", "p-blanco", "p-numero", "p-lista", "p-roto", "Cumbia"}));
    QCOMPARE(danados(proyectos), (QStringList{"p-lista", "p-roto"}));
    QCOMPARE(proyectos[0].fecha, momento(900));
    QCOMPARE(proyectos[0].ruta, QFileInfo(base + "/p-tocado").absoluteFilePath());
    QCOMPARE(proyectos[1].fecha, momento(300));
    QCOMPARE(proyectos[5].fecha, momento(100));
}

void TestProyectos::fendra_sinMarcadorNoSeLista()
{
    const QString base = documentos() + "/Fendra/proyectos";
    QVERIFY(carpetaProyecto(base + "/sin-marcador", QString(), {}, momento(500)));
    // Fendra reads projectName and passes over name, which is why the next project is listed as
    // otro and not as Ignorado.
    QVERIFY(carpetaProyecto(base + "/dibujo", "project.json", R"({"projectName": "Mi gato", "name": "x"})",
                            momento(100), momento(400)));
    QVERIFY(carpetaProyecto(base + "/otro", "project.json", R"({"name": "Ignorado"})", momento(200)));
    // A marker older than its folder leaves the folder's time.
    QVERIFY(carpetaProyecto(base + "/viejo", "project.json", "{}", momento(450), momento(10)));

    const QList<ProyectoGuardado> proyectos = murcano::proyectosGuardados("fendra");
    QCOMPARE(nombres(proyectos), (QStringList{"viejo", "Mi gato", "otro"}));
    QCOMPARE(proyectos[0].fecha, momento(450));
    QCOMPARE(proyectos[1].fecha, momento(400));
    // App ids are case-sensitive, so the capitalised one is unknown.
    QVERIFY(murcano::proyectosGuardados("Fendra").isEmpty());
}

void TestProyectos::carviloYQuibel_usanProyectoJson()
{
    QVERIFY(carpetaProyecto(documentos() + "/Carvilo/c1", "proyecto.json", R"({"nombre": "Cuento"})", momento(1)));
    // The marker has the wrong file name for Carvilo, so c2 is left out although its content would
    // do.
    QVERIFY(carpetaProyecto(documentos() + "/Carvilo/c2", "project.json", R"({"nombre": "No"})", momento(2)));
    QVERIFY(carpetaProyecto(documentos() + "/Quibel/q1", "proyecto.json", R"({"nombre": "Mapa"})", momento(3)));
    QCOMPARE(nombres(murcano::proyectosGuardados("carvilo")), QStringList{"Cuento"});
    QCOMPARE(nombres(murcano::proyectosGuardados("quibel")), QStringList{"Mapa"});
}

void TestProyectos::archivos_extensionesYNombres()
{
    const QString base = documentos() + "/Dontra";
    // Only the last extension is cut off, which leaves the dot inside informe.final.
    QVERIFY(archivoProyecto(base + "/informe.final.dtr", momento(10)));
    // The extension matches in either case, while the name keeps its capitals.
    QVERIFY(archivoProyecto(base + "/MAYUSCULAS.DTR", momento(30)));
    QVERIFY(archivoProyecto(base + "/plantilla.dtp", momento(40)));
    QVERIFY(archivoProyecto(base + "/.oculto.dtr", momento(50)));
    QVERIFY(archivoProyecto(base + "/otro.ysm", momento(60)));
    // A file called just dtr has no extension, so it does not match.
    QVERIFY(archivoProyecto(base + "/dtr", momento(70)));
    // A folder does not count as a project here, even with the right ending.
    QVERIFY(QDir().mkpath(base + "/carpeta.dtr"));

    const QList<ProyectoGuardado> proyectos = murcano::proyectosGuardados("dontra");
    QCOMPARE(nombres(proyectos), (QStringList{"MAYUSCULAS", "informe.final"}));
    QCOMPARE(proyectos[1].ruta, QFileInfo(base + "/informe.final.dtr").absoluteFilePath());
    QCOMPARE(proyectos[1].fecha, momento(10));

    QVERIFY(archivoProyecto(documentos() + "/Yesmar/tarea.ysm", momento(1)));
    QVERIFY(archivoProyecto(documentos() + "/Belquin/juego.blq", momento(1)));
    QCOMPARE(nombres(murcano::proyectosGuardados("yesmar")), QStringList{"tarea"});
    QCOMPARE(nombres(murcano::proyectosGuardados("belquin")), QStringList{"juego"});
}

// Lurdeo's projects are folders without a marker, spread over two places that have to be merged
// before sorting.
void TestProyectos::lurdeo_unaListaDeDosCarpetas()
{
    const QString base = documentos() + "/Tolvara/Lurdeo";
    QVERIFY(carpetaProyecto(base + "/Video/v-viejo", QString(), {}, momento(10)));
    QVERIFY(carpetaProyecto(base + "/Animacion/a-medio", QString(), {}, momento(20)));
    QVERIFY(carpetaProyecto(base + "/Video/v-nuevo", QString(), {}, momento(30)));
    QVERIFY(carpetaProyecto(base + "/Animacion/a-nuevo", QString(), {}, momento(40)));
    // The newest time of all, yet a loose file is not a project for this app.
    QVERIFY(archivoProyecto(base + "/Video/suelto.mp4", momento(50)));

    // Times 40, 30, 20, 10 alternate between the two folders; listing one folder after the other
    // would give a different order.
    QCOMPARE(nombres(murcano::proyectosGuardados("lurdeo")),
             (QStringList{"a-nuevo", "v-nuevo", "a-medio", "v-viejo"}));
}

void TestProyectos::sinCarpetaOAppDesconocida_listaVacia_data()
{
    QTest::addColumn<QString>("app");
    // The name of a folder on disk, in lower case, but not an app id: lurdeo is the id that looks
    // inside it.
    QTest::newRow("unknown") << "tolvara";
    QTest::newRow("empty") << "";
    QTest::newRow("second family without folder") << "yesmar";
    QTest::newRow("music without folder") << "zurel";
    QTest::newRow("lurdeo without folders") << "lurdeo";
}

void TestProyectos::sinCarpetaOAppDesconocida_listaVacia()
{
    QFETCH(QString, app);
    // Projects of other apps are around, but not this one's folder.
    QVERIFY(carpetaProyecto(documentos() + "/Fendra/proyectos/d", "project.json", "{}", momento(1)));
    QVERIFY(archivoProyecto(documentos() + "/Dontra/x.dtr", momento(1)));
    QVERIFY(murcano::proyectosGuardados(app).isEmpty());
}

void TestProyectos::proyectoEn_comoLoListaElEscaneo_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("ruta");     // under the documents folder
    QTest::addColumn<QString>("marcador"); // written inside `ruta` when not empty
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("nombre"); // null: gone
    QTest::addColumn<bool>("danado");

    QTest::newRow("song") << "zurel" << "/Zurel/canci_n_del_r_o" << "project.json"
                          << QByteArray(R"({"name": " Canción del río "})") << "Canción del río" << false;
    QTest::newRow("drawing") << "fendra" << "/Fendra/proyectos/mi-casa-8d7d0e9b" << "project.json"
                             << QByteArray(R"({"app": "fendra", "projectName": "Mi casa"})") << "Mi casa" << false;
    // The text breaks off inside tracks, after a complete name. The name is still recovered, but
    // the project is marked as damaged. In p-roto above the text ends before the value, so only
    // the folder's name is left.
    QTest::newRow("song cut short") << "zurel" << "/Zurel/tema" << "project.json"
                                    << QByteArray(R"({"name": "Tema", "tracks": [)") << "Tema" << true;
    QTest::newRow("drawing as an array") << "fendra" << "/Fendra/proyectos/casa-1" << "project.json"
                                         << QByteArray("[]") << "casa-1" << true;
    // An empty marker column creates the folder alone; for zurel that is no project, so the
    // expected name is null.
    QTest::newRow("song folder without its file") << "zurel" << "/Zurel/sin-archivo" << "" << QByteArray()
                                                  << QString() << false;
    QTest::newRow("song folder gone") << "zurel" << "/Zurel/borrada" << "-" << QByteArray() << QString() << false;
    QTest::newRow("file app") << "dontra" << "/Dontra/informe.final.dtr" << "-" << QByteArray()
                              << "informe.final" << false;
    QTest::newRow("folder app without marker") << "lurdeo" << "/Tolvara/Lurdeo/Video/paseo" << "" << QByteArray()
                                               << "paseo" << false;
    // An unknown app still gets an answer for a single path: the file name whole, with its
    // extension.
    QTest::newRow("app outside the catalogue") << "otra" << "/Otra/cosa.txt" << "-" << QByteArray()
                                               << "cosa.txt" << false;
}

void TestProyectos::proyectoEn_comoLoListaElEscaneo()
{
    QFETCH(QString, app);
    QFETCH(QString, ruta);
    QFETCH(QString, marcador);
    QFETCH(QByteArray, contenido);
    QFETCH(QString, nombre);
    QFETCH(bool, danado);

    // Given the project as the app left it ("-": a plain file, or nothing for a gone folder)
    const QString completa = documentos() + ruta;
    if (marcador == QLatin1String("-")) {
        // isNull() tells a missing project from an empty name, so the expected name has to be
        // QString() and not "" for a project that is gone.
        if (!nombre.isNull())
            QVERIFY(archivoProyecto(completa, momento(5)));
    } else {
        QVERIFY(carpetaProyecto(completa, marcador, contenido, momento(5)));
    }

    const std::optional<ProyectoGuardado> proyecto = murcano::proyectoEn(app, completa);
    QCOMPARE(proyecto.has_value(), !nombre.isNull());
    // For a project that is gone, the empty result was the whole expectation, and there is nothing
    // to read from it.
    if (!proyecto)
        return;
    QCOMPARE(proyecto->nombre, nombre);
    QCOMPARE(proyecto->danado, danado);
    // The path comes back as it was passed in.
    QCOMPARE(proyecto->ruta, completa);
    // The saved-project scan of the same app says the same
    for (const ProyectoGuardado& listado : murcano::proyectosGuardados(app)) {
        // The scan reports absolute paths, so the expected one is brought to that form before
        // comparing. Entries for other paths are passed over.
        if (listado.ruta == QFileInfo(completa).absoluteFilePath()) {
            QCOMPARE(listado.nombre, nombre);
            QCOMPARE(listado.danado, danado);
        }
    }
}

// Runs the slots in the order they are declared and returns 0 if none failed.
int runProyectosTests(int argc, char** argv)
{
    TestProyectos test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_proyectos.moc"
