/*
 * Drives package downloads against a test server, first through DescargaPaquete alone and then
 * through whole updates applied by Actualizador. The table-driven test lowers the size cap to 4096
 * bytes, so that both sides of it can be reached with small bodies. The other two tests apply
 * updates to a temporary install and compare snapshots from before and after, because a failed
 * download must leave every file as it was.
 */
#include "banco.h"
#include "testsupport/testselect.h"

#include "testsupport/filesizelimit.h"
#include "tolvara/actualizador.h"
#include "tolvara/descargapaquete.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using tolvara::Actualizador;
using tolvara::DescargaPaquete;

class TestDescarga : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests and runs none of them if it fails, so a certificate
    // problem is reported here with its own message instead of as a row of failed downloads.
    void initTestCase()
    {
        QVERIFY2(certificadosDePrueba().isValid(), qPrintable(certificadosDePrueba().errorString()));
    }

    void descarga_vaAlArchivo_data()
    {
        // With `crudo` set, `respuesta` is the whole HTTP reply, status line and headers included;
        // otherwise it is only the body. `archivo` is compared only in the rows that complete.
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<bool>("crudo");
        QTest::addColumn<int>("resultado");
        QTest::addColumn<QByteArray>("archivo");

        const QByteArray cuerpo = QByteArray("0123456789").repeated(1000);
        QTest::newRow("completa") << cuerpo.left(1000) << false << int(DescargaPaquete::Resultado::Completa) << cuerpo.left(1000);
        // The cap is inclusive: 4096 bytes still complete, while 4097, announced in the last row,
        // are refused.
        QTest::newRow("tope-justo") << cuerpo.left(4096) << false
                                    << int(DescargaPaquete::Resultado::Completa) << cuerpo.left(4096);
        // Without a length the cap counts the bytes as they come.
        QTest::newRow("sin-largo-pasa-el-tope")
            << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + cuerpo << true
            << int(DescargaPaquete::Resultado::ErrorRed) << QByteArray();
        // Only 10 bytes of body follow the announced 4097, so the count of received bytes never
        // gets near the cap and the refusal has to come from the header.
        QTest::newRow("largo-anunciado-pasa-el-tope")
            << "HTTP/1.1 200 OK\r\nContent-Length: 4097\r\n\r\n" + cuerpo.left(10) << true
            << int(DescargaPaquete::Resultado::ErrorRed) << QByteArray();
    }

    void descarga_vaAlArchivo()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(bool, crudo);
        QFETCH(int, resultado);
        QFETCH(QByteArray, archivo);

        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        if (crudo)
            servidor.crudo("/p.zip", respuesta);
        else
            servidor.route("/p.zip", testsupport::HttpReply::bytes(respuesta, "application/zip"));
        QTemporaryDir carpeta;
        QNetworkAccessManager red;
        DescargaPaquete descarga(&red, servidor.https("/p.zip"), carpeta.filePath("p.zip"), nullptr, 4096);
        // Attached before iniciar(), so that a finish signalled straight away would be counted
        // too.
        QSignalSpy terminada(&descarga, &DescargaPaquete::terminada);
        descarga.iniciar();
        QTRY_COMPARE(terminada.count(), 1);
        QCOMPARE(int(descarga.resultado()), resultado);
        if (resultado == int(DescargaPaquete::Resultado::Completa))
            QCOMPARE(leer(carpeta.filePath("p.zip")), archivo);
        else
            QCOMPARE(descarga.detalle(), QStringLiteral("el paquete supera el tamaño máximo"));
    }

    void aplicar_largoAnunciadoMayorDe1GiB_noSeDescarga()
    {
        QTemporaryDir dirApp;
        QVERIFY(escribir(dirApp.filePath("versiones.json"), R"({"zurel": "0.3"})"));
        const auto antes = fotografia(dirApp.path());
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        // 1073741825 is 1024 * 1024 * 1024 + 1, one byte over 1 GiB. No cap is passed in this
        // test, so it pins the one Actualizador works with, and the two bytes of body keep it
        // quick.
        servidor.crudo("/p/zurel-0.4.zip", "HTTP/1.1 200 OK\r\nContent-Length: 1073741825\r\n\r\nPK");
        Actualizador actualizador(dirApp.path(), servidor.https("/m"), servidor.https("/p"));
        QCOMPARE(aplicarYEsperar(actualizador, {{"zurel", "0.3", "0.4"}}),
                 (QStringList{"error No se pudo descargar zurel 0.4: el paquete supera el tamaño máximo",
                              "terminado"}));
        QCOMPARE(fotografia(dirApp.path()), antes);
    }

    void aplicar_discoLleno_errorDeGuardado()
    {
        QTemporaryDir dirApp;
        QVERIFY(escribir(dirApp.filePath("versiones.json"), R"({"fendra": "1", "zurel": "0.3"})"));
        const auto antes = fotografia(dirApp.path());
        TemporalPropio temporal;
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        // 300 KiB against the 64 KiB limit set below: the write has to fail partway through the
        // package. The formula gives varied bytes that are the same on every run.
        QByteArray ruido(300 * 1024, '\0');
        for (int i = 0; i < ruido.size(); ++i)
            ruido[i] = char((i * 7919) ^ (i >> 5));
        servidor.route("/p/zurel-0.4.zip", testsupport::HttpReply::bytes(ruido, "application/zip"));
        Actualizador actualizador(dirApp.path(), servidor.https("/m"), servidor.https("/p"));
        QStringList eventos;
        {
            // The inner block ends this object's life right after the update, so the checks that
            // follow run without it.
            testsupport::FileSizeLimit lleno(64 * 1024);
            QVERIFY(lleno.isActive());
            eventos = aplicarYEsperar(actualizador, {{"zurel", "0.3", "0.4"}, {"fendra", "1", "2"}});
        }
        // The failure of zurel does not end the run: fendra is still tried and gets its own error.
        QCOMPARE(eventos.size(), 3);
        QCOMPARE(eventos.at(0), QStringLiteral("error No se pudo guardar la descarga de zurel."));
        // The server has no package for fendra: said in Spanish, not in the network layer's words.
        QCOMPARE(eventos.at(1),
                 QStringLiteral("error No se pudo descargar fendra 2: el servidor no tiene ese archivo (HTTP 404)"));
        QCOMPARE(fotografia(dirApp.path()), antes);
        QVERIFY(temporal.vacio());
    }
};

int runDescargaTests(int argc, char** argv)
{
    TestDescarga test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_descarga.moc"
