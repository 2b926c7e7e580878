/*
 * Runs the updater end to end against a loopback HTTPS server and checks the install folder
 * afterwards. Each test lays out an install in a temporary folder, routes zip packages on the
 * server, applies updates through aplicarYEsperar and compares the reported events, then the files
 * on disk. Order matters in the set-up: routes must be registered before the updates are applied,
 * and where a TemporalPropio is used it must exist by then too, so that the updater's temporary
 * folders fall inside it.
 */
#include "banco.h"
#include "testsupport/testselect.h"

#include "testsupport/zipbuilder.h"
#include "tolvara/actualizador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using tolvara::Actualizador;

namespace {

// The length 10 leaves out the literal's last space, and 3000 repeats give 30,000 bytes. The
// literal is split because "E" is a hex digit and would otherwise be read as part of the \x
// escape.
const QByteArray ejecutableNuevo = QByteArray("\x7f" "ELF nuevo ", 10).repeated(3000);

// One package with the cases an install must tell apart: a program with execute bits, a file that
// replaces another, a new nested folder, a name starting with "./", and hidden names both at the
// top and inside "datos".
testsupport::ZipBuilder paqueteZurel()
{
    testsupport::ZipBuilder zip;
    zip.addDirectory("bin");
    zip.addFile("bin/zurel", ejecutableNuevo, 0100755);
    zip.addFile("datos/comun.txt", "comun nuevo\n");
    zip.addFile("datos/nuevo/hondo.txt", "hondo\n", 0100644, false);
    zip.addFile("./punto/inicio.txt", "con punto\n");
    zip.addFile(".oculto", "no se instala\n");
    zip.addFile("datos/.git/config", "tampoco\n");
    return zip;
}

} // namespace

class TestAplicar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(certificadosDePrueba().isValid(), qPrintable(certificadosDePrueba().errorString()));
        // With an empty folder name the paths built from it would point at the launcher's own
        // folder, and the tests would check the wrong files.
        QVERIFY(!carpetaDe("zurel").isEmpty());
    }

    void aplicar_faltaElPaqueteDelLauncher_sigueConZurel()
    {
        // Given an install of the launcher 1.0 and zurel 0.3, and a server with only zurel 0.4
        QTemporaryDir dirApp;
        const QString zurel = QDir(dirApp.path()).filePath(carpetaDe("zurel"));
        // fendra has a number instead of text, which the final check expects back as an empty
        // string.
        QVERIFY(escribir(dirApp.filePath("versiones.json"),
                         R"({"launcher": "1.0", "zurel": "0.3", "fendra": 7})"));
        QVERIFY(escribir(dirApp.filePath("tolvara"), "launcher viejo"));
        QVERIFY(escribir(zurel + "/bin/zurel", "zurel viejo"));
        QVERIFY(escribir(zurel + "/datos/comun.txt", "comun viejo\n"));
        QVERIFY(escribir(zurel + "/datos/propio.txt", "no viene en el paquete\n"));
        const QByteArray launcherAntes = leer(dirApp.filePath("tolvara"));

        TemporalPropio temporal;
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        QString fallo;
        const QByteArray paquete = paqueteZurel().build(&fallo);
        QVERIFY2(!paquete.isEmpty(), qPrintable(fallo));
        servidor.route("/paquetes/zurel-0.4.zip",
                       testsupport::HttpReply::bytes(paquete, "application/zip"));

        // When both pending updates are applied
        Actualizador actualizador(dirApp.path(), servidor.https("/manifiesto.json"),
                                  servidor.https("/paquetes"));
        const QStringList eventos = aplicarYEsperar(
            actualizador, {{"launcher", "1.0", "1.1"}, {"zurel", "0.3", "0.4"}});

        // Then the launcher fails on its own and zurel is installed
        QCOMPARE(eventos.size(), 3);
        // The cause of the failure follows this prefix and its wording is not fixed here, so only
        // the prefix is compared; the next check makes sure that something comes after it.
        QVERIFY2(eventos.at(0).startsWith("error No se pudo descargar launcher 1.1: "),
                 qPrintable(eventos.at(0)));
        QVERIFY(eventos.at(0).size() > QStringLiteral("error No se pudo descargar launcher 1.1: ").size());
        QCOMPARE(eventos.at(1), QStringLiteral("actualizado zurel 0.4"));
        QCOMPARE(eventos.at(2), QStringLiteral("terminado"));
        // One request per package, in the order of the list: the failed launcher download is not
        // repeated and does not stop the next one.
        QCOMPARE(servidor.requestedPaths(),
                 (QStringList{"/paquetes/launcher-1.1.zip", "/paquetes/zurel-0.4.zip"}));

        QCOMPARE(leer(dirApp.filePath("tolvara")), launcherAntes);
        QCOMPARE(leer(zurel + "/bin/zurel"), ejecutableNuevo);
        QVERIFY(QFileInfo(zurel + "/bin/zurel").permissions() & QFile::ExeOwner);
        QCOMPARE(QFileInfo(zurel + "/bin/zurel").permissions() & QFile::WriteOther, QFile::Permissions());
        QCOMPARE(leer(zurel + "/datos/comun.txt"), QByteArray("comun nuevo\n"));
        QCOMPARE(leer(zurel + "/datos/nuevo/hondo.txt"), QByteArray("hondo\n"));
        QCOMPARE(leer(zurel + "/punto/inicio.txt"), QByteArray("con punto\n"));
        // The package has no propio.txt: an update replaces and adds files but does not delete the
        // ones it does not bring.
        QCOMPARE(leer(zurel + "/datos/propio.txt"), QByteArray("no viene en el paquete\n"));
        QVERIFY(!QFileInfo::exists(zurel + "/.oculto"));
        QVERIFY(!QFileInfo::exists(zurel + "/datos/.git"));
        // Listing hidden entries too shows that no ".viejo" or unfinished copy remains at this
        // level, and that "./punto" was installed as plain "punto".
        const QStringList restos = QDir(zurel).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(restos, (QStringList{"bin", "datos", "punto"}));
        QCOMPARE(QDir(zurel + "/bin").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"zurel"});

        // Every entry read is written back as text, indented, the updated one changed
        QJsonObject esperado{{"launcher", "1.0"}, {"zurel", "0.4"}, {"fendra", ""}};
        // QJsonObject keeps its keys sorted, so the expected bytes do not depend on the order in
        // which they are written above.
        QCOMPARE(leer(dirApp.filePath("versiones.json")), QJsonDocument(esperado).toJson(QJsonDocument::Indented));
        QVERIFY(temporal.vacio());
    }

    void aplicar_archivoAbierto_conservaSuContenido()
    {
        // A program that is running keeps reading its old file: nothing writes into it.
        QTemporaryDir dirApp;
        const QString zurel = QDir(dirApp.path()).filePath(carpetaDe("zurel"));
        QVERIFY(escribir(dirApp.filePath("versiones.json"), R"({"zurel": "0.3"})"));
        QVERIFY(escribir(zurel + "/bin/zurel", "zurel viejo"));
        // The open descriptor plays the part of the running program: it stays tied to the old file
        // itself, whatever later happens to the name.
        const int abierto = ::open(QFile::encodeName(zurel + "/bin/zurel").constData(), O_RDONLY);
        QVERIFY(abierto >= 0);

        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        testsupport::ZipBuilder zip;
        zip.addFile("bin/zurel", ejecutableNuevo, 0100755);
        servidor.route("/paquetes/zurel-0.4.zip", testsupport::HttpReply::bytes(zip.build(), "application/zip"));
        Actualizador actualizador(dirApp.path(), servidor.https("/m"), servidor.https("/paquetes"));
        const QStringList eventos = aplicarYEsperar(actualizador, {{"zurel", "0.3", "0.4"}});

        QCOMPARE(eventos, (QStringList{"actualizado zurel 0.4", "terminado"}));
        char bufer[64] = {};
        // Renaming and unlinking change names only, so the old bytes stay readable until close.
        // Had the update written into the file, this would return the start of the new content.
        const ssize_t leidos = ::pread(abierto, bufer, sizeof bufer, 0);
        ::close(abierto);
        QCOMPARE(QByteArray(bufer, int(leidos)), QByteArray("zurel viejo"));
        QCOMPARE(leer(zurel + "/bin/zurel"), ejecutableNuevo);
        QVERIFY(!QFileInfo::exists(zurel + "/bin/zurel.viejo"));
    }

    void aplicar_launcher_instalaEnDirApp()
    {
        // The launcher's package mirrors the launcher's folder itself.
        QTemporaryDir dirApp;
        QVERIFY(escribir(dirApp.filePath("versiones.json"), R"({"launcher": "1.0"})"));
        QVERIFY(escribir(dirApp.filePath("tolvara"), "viejo"));
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        testsupport::ZipBuilder zip;
        zip.addFile("tolvara", "nuevo", 0100755);
        // The install has no "shared" folder, so the update has to create it.
        zip.addFile("shared/libqt.so", "biblioteca");
        servidor.route("/p/launcher-1.1.zip", testsupport::HttpReply::bytes(zip.build(), "application/zip"));
        Actualizador actualizador(dirApp.path(), servidor.https("/m"), servidor.https("/p"));
        QCOMPARE(aplicarYEsperar(actualizador, {{"launcher", "1.0", "1.1"}}),
                 (QStringList{"actualizado launcher 1.1", "terminado"}));
        QCOMPARE(leer(dirApp.filePath("tolvara")), QByteArray("nuevo"));
        QCOMPARE(leer(dirApp.filePath("shared/libqt.so")), QByteArray("biblioteca"));
        QCOMPARE(leer(dirApp.filePath("versiones.json")),
                 QJsonDocument(QJsonObject{{"launcher", "1.1"}}).toJson(QJsonDocument::Indented));
    }

    void aplicar_llamadoDuranteUnaPasada_tomaLaNuevaCola()
    {
        QTemporaryDir dirApp;
        QVERIFY(escribir(dirApp.filePath("versiones.json"), R"({"launcher": "1.0", "zurel": "0.3"})"));
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        testsupport::ZipBuilder zip;
        zip.addFile("archivo", "nuevo");
        servidor.route("/p/zurel-0.4.zip", testsupport::HttpReply::bytes(zip.build(), "application/zip"));
        servidor.route("/p/launcher-1.1.zip", testsupport::HttpReply::bytes(zip.build(), "application/zip"));
        Actualizador actualizador(dirApp.path(), servidor.https("/m"), servidor.https("/p"));
        // No event loop runs between the two calls, so the launcher's update is still under way
        // when the second queue arrives. The expected events show that it finishes, that fendra is
        // dropped before any request, and that zurel follows with one "terminado" for both calls.
        actualizador.aplicar({{"launcher", "1.0", "1.1"}, {"fendra", "1", "2"}});
        const QStringList eventos = aplicarYEsperar(actualizador, {{"zurel", "0.3", "0.4"}});
        QCOMPARE(eventos, (QStringList{"actualizado launcher 1.1", "actualizado zurel 0.4", "terminado"}));
        QCOMPARE(servidor.requestedPaths(), (QStringList{"/p/launcher-1.1.zip", "/p/zurel-0.4.zip"}));
    }

    void aplicar_idDesconocido_noTocaNada()
    {
        QTemporaryDir dirApp;
        const QByteArray versiones = R"({"launcher": "1.0", "pintor": "1"})";
        QVERIFY(escribir(dirApp.filePath("versiones.json"), versiones));
        QVERIFY(escribir(dirApp.filePath("tolvara"), "launcher"));
        const auto antes = fotografia(dirApp.path());
        TemporalPropio temporal;
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        testsupport::ZipBuilder zip;
        zip.addFile("pintor", "programa");
        // The package is there to download, so the error has to come from the replacement step and
        // not from the server.
        servidor.route("/p/pintor-2.zip", testsupport::HttpReply::bytes(zip.build(), "application/zip"));
        Actualizador actualizador(dirApp.path(), servidor.https("/m"), servidor.https("/p"));
        QCOMPARE(aplicarYEsperar(actualizador, {{"pintor", "1", "2"}}),
                 (QStringList{"error No se pudo reemplazar los archivos de pintor.", "terminado"}));
        QCOMPARE(servidor.requestedPaths(), QStringList{"/p/pintor-2.zip"});
        // The snapshot covers versiones.json too: rewriting the same entries in indented form
        // would already make it differ.
        QCOMPARE(fotografia(dirApp.path()), antes);
        QVERIFY(temporal.vacio());
    }

    void aplicar_rutaTemporalConComillas_desempaqueta()
    {
        // A quote, straight or curly, in the temporary path changes nothing.
        QTemporaryDir dirApp;
        // The spaces, quotes, `$(x)` and backticks would break a shell command built carelessly
        // from the path, so unpacking has to take every character literally.
        TemporalPropio temporal(QStringLiteral("it's \u2019raro\u2019 $(x) `y`"));
        const QString zurel = QDir(dirApp.path()).filePath(carpetaDe("zurel"));
        QVERIFY(escribir(dirApp.filePath("versiones.json"), R"({"zurel": "0.3"})"));
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        servidor.route("/p/zurel-0.4.zip",
                       testsupport::HttpReply::bytes(paqueteZurel().build(), "application/zip"));
        Actualizador actualizador(dirApp.path(), servidor.https("/m"), servidor.https("/p"));
        QCOMPARE(aplicarYEsperar(actualizador, {{"zurel", "0.3", "0.4"}}),
                 (QStringList{"actualizado zurel 0.4", "terminado"}));
        QCOMPARE(leer(zurel + "/bin/zurel"), ejecutableNuevo);
        QVERIFY(temporal.vacio());
    }
};

int runAplicarTests(int argc, char** argv)
{
    TestAplicar test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_aplicar.moc"
