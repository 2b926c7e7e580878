/*
 * Feeds the updater and the unpacker packages that are mostly meant to be refused, and checks that
 * a refusal changes nothing on disk. The first table pairs a server behaviour with a body and the
 * expected error; its test installs version 0.3 in a temporary folder, takes a snapshot, lets
 * Actualizador download over local HTTPS and compares snapshots afterwards. The other tests write
 * a zip to disk and call extraerPaquete directly, which isolates path, link and file mode handling
 * from the network. The checks in initTestCase come first, and Qt Test runs no test function if
 * they fail.
 */
#include "banco.h"
#include "testsupport/testselect.h"

#include "testsupport/zipbuilder.h"
#include "tolvara/actualizador.h"
#include "tolvara/extraerpaquete.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTest>

#include <sys/stat.h>

using testsupport::ZipBuilder;
using testsupport::ZipField;
using tolvara::Actualizador;

namespace {

// How the server answers the package request.
enum class Respuesta { Paquete, CortadaConLargo, CortadaSinLargo, Estancada, CertificadoAjeno, NoEncontrada };

// Unpack failures are compared with this whole sentence, so every kind of bad archive must give
// the same text.
const QString extraer = QStringLiteral("error No se pudo extraer el paquete de zurel.");
// The final colon and space matter: the test treats an expected text with that ending as a prefix
// and requires a non-empty reason after it.
const QString descargar = QStringLiteral("error No se pudo descargar zurel 0.4: ");

// A good program precedes the bad names, so a refusal must also discard an entry that was fine.
// For example, paquete({"../x"}) holds bin/zurel and then ../x.
QByteArray paquete(const QList<QByteArray>& nombres)
{
    ZipBuilder zip;
    zip.addFile("bin/zurel", "programa nuevo", 0100755);
    for (const QByteArray& nombre : nombres)
        zip.addFile(nombre, "malicioso");
    return zip.build();
}

// A package that would install if it arrived whole, so the rows using it fail only because of the
// transport.
QByteArray valido()
{
    ZipBuilder zip;
    zip.addFile("bin/zurel", QByteArray("programa nuevo ").repeated(500), 0100755);
    zip.addFile("datos/comun.txt", QByteArray("nuevo ").repeated(1000));
    return zip.build();
}

} // namespace

// QTest columns go through QMetaType, and this specialisation has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Respuesta)

class TestRechazos : public QObject
{
    Q_OBJECT

private slots:
    // An empty folder name would put the install path on the launcher folder itself, and unusable
    // certificates would make TLS rows fail for the wrong reason.
    void initTestCase()
    {
        QVERIFY2(certificadosDePrueba().isValid(), qPrintable(certificadosDePrueba().errorString()));
        QVERIFY(certificadosAjenos().isValid());
        QVERIFY(!carpetaDe("zurel").isEmpty());
    }

    void aplicar_paqueteRechazado_dejaTodoIgual_data()
    {
        QTest::addColumn<Respuesta>("respuesta");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("esperado"); // the whole text, or its start for network errors

        const auto zip = Respuesta::Paquete;
        QTest::newRow("sube-con-puntos") << zip << paquete({"../x"}) << extraer;
        // Down one folder and up two ends one level above the destination, although the name does
        // not begin with dots.
        QTest::newRow("sube-al-final") << zip << paquete({"bin/../../x"}) << extraer;
        QTest::newRow("absoluto") << zip << paquete({"/abs"}) << extraer;
        // The name is a\..\x, which uses the Windows separator; it is refused even though it would
        // resolve to x inside the destination.
        QTest::newRow("barra-invertida") << zip << paquete({"a\\..\\x"}) << extraer;
        // There is no slash here, yet on Windows the name refers to drive C.
        QTest::newRow("unidad") << zip << paquete({"C:x"}) << extraer;
        QTest::newRow("caracter-de-control") << zip << paquete({"a\nb"}) << extraer;

        ZipBuilder enlaceArchivo;
        enlaceArchivo.addFile("bin/zurel", "programa nuevo");
        // The link is the last entry, so the good program before it must not be kept either.
        enlaceArchivo.addSymlink("datos/comun.txt", "/etc/passwd");
        QTest::newRow("enlace-a-archivo") << zip << enlaceArchivo.build() << extraer;

        ZipBuilder enlaceCarpeta;
        // The order of the entries matters: if the link were created, writing fuera/x would follow
        // it and land two levels above the destination.
        enlaceCarpeta.addSymlink("fuera", "../..");
        enlaceCarpeta.addFile("fuera/x", "escapa");
        QTest::newRow("enlace-a-carpeta") << zip << enlaceCarpeta.build() << extraer;

        ZipBuilder fifo;
        fifo.addFile("bin/zurel", "programa nuevo");
        // The octal mode joins the FIFO file type, 010000, with permissions 0644.
        fifo.addSpecial("tuberia", 010644);
        QTest::newRow("fifo") << zip << fifo.build() << extraer;

        ZipBuilder dispositivo;
        // Here the type bits, 020000, mean a character device.
        dispositivo.addSpecial("disco", 020644);
        QTest::newRow("dispositivo") << zip << dispositivo.build() << extraer;

        ZipBuilder demasiadas;
        // The entries are empty and named d/0 to d/10000, so their number is what stands out, not
        // their size.
        for (int i = 0; i < 10001; ++i)
            demasiadas.addFile("d/" + QByteArray::number(i), QByteArray(), 0100644, false);
        QTest::newRow("10001-entradas") << zip << demasiadas.build() << extraer;

        // Declared sizes summing past 1 GiB are refused before anything is read.
        ZipBuilder grandes;
        grandes.addFile("a", "x");
        grandes.addFile("b", "y");
        // Each entry really holds one byte but declares 600 MiB. One alone stays under 1024 MiB;
        // the two add up to 1200 MiB, so the check has to work on the sum.
        QByteArray declarados = patchZipEntry(grandes.build(), 0, ZipField::UncompressedSize, 600u << 20);
        declarados = patchZipEntry(declarados, 1, ZipField::UncompressedSize, 600u << 20);
        QTest::newRow("mas-de-1-GiB") << zip << declarados << extraer;

        // A deflated entry that inflates past its declared size.
        ZipBuilder mentira;
        mentira.addFile("bin/zurel", QByteArray(64 * 1024, 'z'));
        // The header declares 100 bytes while the data inflates to 65536.
        QTest::newRow("tamano-falso")
            << zip << patchZipEntry(mentira.build(), 0, ZipField::UncompressedSize, 100) << extraer;

        ZipBuilder crc;
        crc.addFile("bin/zurel", "programa nuevo", 0100755, false);
        crc.addFile("datos/comun.txt", QByteArray("nuevo ").repeated(1000));
        // Only the second entry, index 1, gets the wrong checksum, so the refusal comes after a
        // good first file.
        QTest::newRow("crc-erroneo")
            << zip << patchZipEntry(crc.build(), 1, ZipField::Crc, 0x12345678) << extraer;

        // An error page delivered as a successful answer downloads without trouble, so the fault
        // only appears when unpacking.
        QTest::newRow("no-es-zip") << zip << QByteArray("<html>no encontrado</html>") << extraer;
        // An empty body is still a complete download, hence the unpack error and not the network
        // one.
        QTest::newRow("vacio") << zip << QByteArray() << extraer;

        const QByteArray entero = valido();
        // Without a length the closed connection is the normal end of the body, so the client
        // cannot notice the cut. Half a zip lacks the central directory at its end, and unpacking
        // fails.
        QTest::newRow("cortado-sin-content-length")
            << Respuesta::CortadaSinLargo << entero.left(entero.size() / 2) << extraer;
        // The whole body is passed because the test needs its full size for the header and does
        // the cutting itself.
        QTest::newRow("cortado-con-content-length")
            << Respuesta::CortadaConLargo << entero << descargar;
        QTest::newRow("servidor-estancado") << Respuesta::Estancada << QByteArray() << descargar;
        // The package is intact, which leaves the certificate as the only cause of failure.
        QTest::newRow("certificado-de-otra-ca") << Respuesta::CertificadoAjeno << entero << descargar;
        QTest::newRow("no-encontrado") << Respuesta::NoEncontrada << QByteArray() << descargar;
    }

    void aplicar_paqueteRechazado_dejaTodoIgual()
    {
        QFETCH(Respuesta, respuesta);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, esperado);

        // Given an installed zurel 0.3
        QTemporaryDir dirApp;
        const QString zurel = QDir(dirApp.path()).filePath(carpetaDe("zurel"));
        QVERIFY(escribir(dirApp.filePath("versiones.json"), R"({"launcher": "1.0", "zurel": "0.3"})"));
        QVERIFY(escribir(zurel + "/bin/zurel", "programa viejo"));
        QVERIFY(escribir(zurel + "/datos/comun.txt", "viejo"));
        // Taken before the server and the updater exist; it covers versiones.json as well as the
        // component's files.
        const auto antes = fotografia(dirApp.path());
        TemporalPropio temporal;

        // and a server that answers the package request as the row says
        ServidorActualizaciones servidor(respuesta == Respuesta::CertificadoAjeno ? certificadosAjenos()
                                                                                   : certificadosDePrueba());
        QVERIFY(servidor.iniciar());
        const QString ruta = QStringLiteral("/paquetes/zurel-0.4.zip");
        switch (respuesta) {
        // Both cases serve the same good answer; they differ only in the certificates given to the
        // server above.
        case Respuesta::Paquete:
        case Respuesta::CertificadoAjeno:
            servidor.route(ruta, testsupport::HttpReply::bytes(cuerpo, "application/zip"));
            break;
        case Respuesta::CortadaConLargo:
            // The header announces the full size but half the bytes follow: a 400-byte package
            // would be announced as 400 and stop at 200.
            servidor.crudo(ruta, "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: "
                                     + QByteArray::number(cuerpo.size()) + "\r\n\r\n"
                                     + cuerpo.left(cuerpo.size() / 2));
            break;
        case Respuesta::CortadaSinLargo:
            servidor.crudo(ruta, "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n\r\n"
                                     + cuerpo);
            break;
        case Respuesta::Estancada:
            servidor.route(ruta, testsupport::HttpReply::stalled());
            break;
        // No route is added, so the request meets the server's answer to an unknown path.
        case Respuesta::NoEncontrada:
            break;
        }

        // When the update is applied
        Actualizador actualizador(dirApp.path(), servidor.https("/manifiesto.json"),
                                  servidor.https("/paquetes"));
        auto* red = actualizador.findChild<QNetworkAccessManager*>();
        QVERIFY(red);
        // Pins the normal limit of 30 seconds before some rows shorten it, so the shortcut cannot
        // hide a changed default.
        QCOMPARE(red->transferTimeout(), 30000);
        // Only where the server holds the connection is the wait itself what is tested; an
        // answer gets the time a loaded machine takes for the TLS handshake and the body.
        if (respuesta == Respuesta::Estancada || respuesta == Respuesta::CortadaConLargo)
            red->setTransferTimeout(300);
        // The triple is component, installed version and new version; together with the base
        // address it leads to the request for zurel-0.4.zip.
        const QStringList eventos = aplicarYEsperar(actualizador, {{"zurel", "0.3", "0.4"}});

        // Then one error with the row's text, and the install and its record untouched
        QCOMPARE(eventos.size(), 2);
        // The network reason varies, so only its presence is required.
        if (esperado.endsWith(QLatin1String(": ")))
            QVERIFY2(eventos.at(0).startsWith(esperado) && eventos.at(0).size() > esperado.size(),
                     qPrintable(eventos.at(0)));
        else
            QCOMPARE(eventos.at(0), esperado);
        QCOMPARE(eventos.at(1), QStringLiteral("terminado"));
        QCOMPARE(fotografia(dirApp.path()), antes);
        QVERIFY(temporal.vacio());
    }

    void extraerPaquete_nadaSaleDelDestino_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        // The destination is the folder contenido, so this entry would land beside it as fuera,
        // exactly where the test looks.
        QTest::newRow("sube") << paquete({"../fuera"});
        QTest::newRow("sube-hondo") << paquete({"a/../../fuera"});
        ZipBuilder enlace;
        enlace.addSymlink("enlace", "..");
        enlace.addFile("enlace/fuera", "escapa");
        QTest::newRow("enlace") << enlace.build();
        // The same name is first a file and then a folder, so the second entry cannot be written.
        ZipBuilder repetido;
        repetido.addFile("a", "uno");
        repetido.addFile("a/fuera", "dos");
        QTest::newRow("archivo-y-carpeta") << repetido.build();
    }

    void extraerPaquete_nadaSaleDelDestino()
    {
        QFETCH(QByteArray, cuerpo);
        QTemporaryDir raiz;
        QVERIFY(escribir(raiz.filePath("p.zip"), cuerpo));
        QVERIFY(QDir().mkdir(raiz.filePath("contenido")));
        QString detalle;
        QVERIFY(!tolvara::extraerPaquete(raiz.filePath("p.zip"), raiz.filePath("contenido"), &detalle));
        QVERIFY(!detalle.isEmpty());
        // The archive and the destination share one parent, so anything that climbs a level would
        // show up as a third name, hidden files included.
        QCOMPARE(QDir(raiz.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"contenido", "p.zip"}));
        QVERIFY(!QFileInfo::exists(raiz.filePath("fuera")));
    }

    void extraerPaquete_enlacePlantado_seNiega_data()
    {
        QTest::addColumn<QString>("enlace");
        QTest::addColumn<QString>("destino");
        QTest::newRow("archivo") << "bin/zurel" << "programa";
        QTest::newRow("carpeta") << "datos" << "carpeta";
    }

    void extraerPaquete_enlacePlantado_seNiega()
    {
        // Given a link planted in the unpack folder, at a file or a folder of the package
        QFETCH(QString, enlace);
        QFETCH(QString, destino);
        QTemporaryDir raiz;
        QTemporaryDir fuera;
        QVERIFY(escribir(fuera.filePath("programa"), "de otro usuario"));
        QVERIFY(escribir(fuera.filePath("carpeta/comun.txt"), "de otro usuario"));
        const auto ajeno = fotografia(fuera.path());
        QVERIFY(QDir().mkpath(raiz.filePath("contenido/bin")));
        // QFile::link takes the target first and the link's name second. The bin folder is made
        // beforehand so the file link has a place to go.
        QVERIFY(QFile::link(fuera.filePath(destino), raiz.filePath("contenido/" + enlace)));
        ZipBuilder zip;
        zip.addFile("bin/zurel", "programa nuevo", 0100755);
        zip.addFile("datos/comun.txt", "nuevo");
        QVERIFY(escribir(raiz.filePath("p.zip"), zip.build()));

        // When the package is unpacked there
        QString detalle;
        const bool extraido = tolvara::extraerPaquete(raiz.filePath("p.zip"), raiz.filePath("contenido"), &detalle);

        // Then it is refused for the link and nothing reaches the link's target
        QVERIFY(!extraido);
        // The message names the link itself, not the entry beneath it: in the folder row the path
        // ends in contenido/datos, although the entry is datos/comun.txt.
        QCOMPARE(detalle, QStringLiteral("No pude guardar %1: es un enlace.").arg(raiz.filePath("contenido/" + enlace)));
        QCOMPARE(fotografia(fuera.path()), ajeno);
    }

    void extraerPaquete_modos_data()
    {
        QTest::addColumn<quint32>("modo");
        QTest::addColumn<int>("permisos");
        QTest::newRow("ejecutable") << quint32(0100755) << 0755;
        // 0104777 is a regular file with setuid and 0777. Setuid and the write bits of group and
        // others are dropped, which leaves 0755.
        QTest::newRow("setuid-y-escritura-ajena") << quint32(0104777) << 0755;
        // An archive without Unix modes gives 0, which must not turn into a file nobody can read.
        QTest::newRow("sin-modo-unix") << quint32(0) << 0644;
        QTest::newRow("solo-lectura") << quint32(0100444) << 0444;
    }

    void extraerPaquete_modos()
    {
        QFETCH(quint32, modo);
        QFETCH(int, permisos);
        QTemporaryDir raiz;
        ZipBuilder zip;
        zip.addFile("archivo", "datos", modo);
        QVERIFY(escribir(raiz.filePath("p.zip"), zip.build()));
        QVERIFY(QDir().mkdir(raiz.filePath("c")));
        // With a zero mask the permissions come from the unpacker alone. The old mask is restored
        // before the checks, because a failing QVERIFY2 returns at once and would leave the whole
        // process with mask 0.
        const mode_t mascara = ::umask(0);
        QString detalle;
        const bool extraido = tolvara::extraerPaquete(raiz.filePath("p.zip"), raiz.filePath("c"), &detalle);
        ::umask(mascara);
        QVERIFY2(extraido, qPrintable(detalle));
        struct stat info;
        // lstat does not follow links, so the next check would notice a link in place of a regular
        // file.
        QCOMPARE(::lstat(QFile::encodeName(raiz.filePath("c/archivo")).constData(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));
        // 07777 also keeps the setuid, setgid and sticky bits, so a surviving setuid bit would
        // fail the comparison.
        QCOMPARE(int(info.st_mode & 07777), permisos);
    }
};

int runRechazosTests(int argc, char** argv)
{
    TestRechazos test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_rechazos.moc"
