#include "banco.h"
#include "testsupport/requestsinflight.h"
#include "testsupport/testselect.h"

#include "tolvara/actualizador.h"
#include "tolvara/direccionpaquete.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using tolvara::Actualizacion;
using tolvara::Actualizador;

// Lets the list travel inside a QVariant, which the "esperadas" column and the arguments kept by
// QSignalSpy both depend on.
Q_DECLARE_METATYPE(QList<Actualizacion>)

class TestVerificar : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before the other tests and skips them if it fails, so unusable certificates
    // show up once with their own message instead of as a series of network failures.
    void initTestCase()
    {
        // Gives the type a run-time name, so that a spy can find the signal's argument type and
        // copy the list.
        qRegisterMetaType<QList<Actualizacion>>();
        QVERIFY2(certificadosDePrueba().isValid(), qPrintable(certificadosDePrueba().errorString()));
    }

    void verificar_comparaVersiones_data()
    {
        QTest::addColumn<QByteArray>("locales"); // empty: no "versiones.json" at all
        QTest::addColumn<QByteArray>("manifiesto");
        QTest::addColumn<QList<Actualizacion>>("esperadas");

        QTest::newRow("solo-difiere-zurel")
            << QByteArray(R"({"launcher": "1.0", "zurel": "0.3"})")
            << QByteArray(R"({"launcher": "1.0", "zurel": "0.4", "fendra": "2.0"})")
            << QList<Actualizacion>{{"zurel", "0.3", "0.4"}};
        QTest::newRow("mas-antigua-tambien")
            << QByteArray(R"({"zurel": "0.4"})") << QByteArray(R"({"zurel": "0.3"})")
            << QList<Actualizacion>{{"zurel", "0.4", "0.3"}};
        QTest::newRow("numero-o-vacio-no-cuenta")
            << QByteArray(R"({"launcher": "1.0", "zurel": "0.3"})")
            << QByteArray(R"({"launcher": 2, "zurel": ""})") << QList<Actualizacion>{};
        QTest::newRow("sin-versiones-json")
            << QByteArray() << QByteArray(R"({"launcher": "9.9", "zurel": "9.9"})")
            << QList<Actualizacion>{};
        QTest::newRow("versiones-json-no-objeto")
            << QByteArray(R"(["launcher", "1.0"])") << QByteArray(R"({"launcher": "9.9"})")
            << QList<Actualizacion>{};
        QTest::newRow("manifiesto-no-objeto")
            << QByteArray(R"({"launcher": "1.0"})") << QByteArray(R"(["launcher", "1.1"])")
            << QList<Actualizacion>{};
        QTest::newRow("manifiesto-no-json")
            << QByteArray(R"({"launcher": "1.0"})") << QByteArray("<html>") << QList<Actualizacion>{};
        QTest::newRow("version-que-sale-de-la-carpeta-de-paquetes")
            << QByteArray(R"({"launcher": "1.0", "zurel": "0.3", "fendra": "2.0"})")
            << QByteArray(R"({"launcher": "1.1", "zurel": "0.4/../../../otro/paquete",)"
                          R"( "fendra": "2.1\\..\\x"})")
            << QList<Actualizacion>{{"launcher", "1.0", "1.1"}};
        QTest::newRow("version-punto-punto")
            << QByteArray(R"({"zurel": "0.3"})") << QByteArray(R"({"zurel": ".."})")
            << QList<Actualizacion>{};
        QTest::newRow("version-local-no-texto")
            << QByteArray(R"({"zurel": 3})") << QByteArray(R"({"zurel": "0.4"})")
            << QList<Actualizacion>{{"zurel", "", "0.4"}};
        QTest::newRow("mayusculas-importan")
            << QByteArray(R"({"zurel": "0.4b"})") << QByteArray(R"({"zurel": "0.4B"})")
            << QList<Actualizacion>{{"zurel", "0.4b", "0.4B"}};
        QTest::newRow("orden-por-unidades-utf16")
            << QByteArray(R"({"fendra": "1", "launcher": "1", "Zurel": "1"})")
            << QByteArray(R"({"launcher": "2", "fendra": "2", "Zurel": "2"})")
            << QList<Actualizacion>{{"Zurel", "1", "2"}, {"fendra", "1", "2"}, {"launcher", "1", "2"}};
    }

    void verificar_comparaVersiones()
    {
        QFETCH(QByteArray, locales);
        QFETCH(QByteArray, manifiesto);
        QFETCH(QList<Actualizacion>, esperadas);

        // Given the local versions and a manifest on the update server
        QTemporaryDir dirApp;
        if (!locales.isEmpty())
            QVERIFY(escribir(dirApp.filePath("versiones.json"), locales));
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        servidor.route("/manifiesto.json", testsupport::HttpReply::json(manifiesto));

        // When the updater checks
        Actualizador actualizador(dirApp.path(), servidor.https("/manifiesto.json"),
                                  servidor.https("/paquetes"));
        QSignalSpy disponibles(&actualizador, &Actualizador::actualizacionesDisponibles);
        QSignalSpy ninguna(&actualizador, &Actualizador::sinActualizaciones);
        actualizador.verificar();
        QTRY_COMPARE_WITH_TIMEOUT(disponibles.count() + ninguna.count(), 1, 30000);
        QCOMPARE(testsupport::requestsInFlight(&actualizador), 0);
        QCoreApplication::processEvents(); // where a second outcome of the same reply would come

        // Then exactly one outcome, with the differences in order of component id
        QCOMPARE(disponibles.count() + ninguna.count(), 1);
        if (esperadas.isEmpty()) {
            QCOMPARE(ninguna.count(), 1);
        } else {
            QCOMPARE(disponibles.count(), 1);
            QCOMPARE(disponibles.at(0).at(0).value<QList<Actualizacion>>(), esperadas);
        }
        QCOMPARE(servidor.requestedPaths(), QStringList{"/manifiesto.json"});
    }

    void verificar_fallosDeRed_sinActualizaciones_data()
    {
        QTest::addColumn<bool>("certificadoAjeno");
        QTest::newRow("manifiesto-404") << false;
        QTest::newRow("certificado-de-otra-ca") << true;
    }

    void verificar_fallosDeRed_sinActualizaciones()
    {
        QFETCH(bool, certificadoAjeno);
        QTemporaryDir dirApp;
        QVERIFY(escribir(dirApp.filePath("versiones.json"), R"({"zurel": "0.3"})"));
        ServidorActualizaciones servidor(certificadoAjeno ? certificadosAjenos() : certificadosDePrueba());
        QVERIFY(certificadosAjenos().isValid());
        QVERIFY(servidor.iniciar());
        if (certificadoAjeno)
            servidor.route("/manifiesto.json", testsupport::HttpReply::json(R"({"zurel": "0.4"})"));

        Actualizador actualizador(dirApp.path(), servidor.https("/manifiesto.json"),
                                  servidor.https("/paquetes"));
        QSignalSpy disponibles(&actualizador, &Actualizador::actualizacionesDisponibles);
        QSignalSpy ninguna(&actualizador, &Actualizador::sinActualizaciones);
        actualizador.verificar();
        QTRY_COMPARE_WITH_TIMEOUT(ninguna.count(), 1, 30000);
        QCOMPARE(testsupport::requestsInFlight(&actualizador), 0);
        QCoreApplication::processEvents(); // where a second outcome of the same reply would come
        QCOMPARE(disponibles.count(), 0);
        // An untrusted server never gets to see a request.
        QCOMPARE(servidor.requestedPaths().isEmpty(), certificadoAjeno);
    }

    // Each row spoils one address and leaves the other usable, so either one alone must stop the
    // check. The port replaces %1 later, once the server is running.
    void verificar_direccionNoHttps_sinActualizacionesAlInstante_data()
    {
        QTest::addColumn<QString>("manifiesto");
        QTest::addColumn<QString>("descargas");
        QTest::newRow("manifiesto-http") << "http://127.0.0.1:%1/manifiesto.json" << "https://127.0.0.1:%1/paquetes";
        QTest::newRow("descargas-http") << "https://127.0.0.1:%1/manifiesto.json" << "http://127.0.0.1:%1/paquetes";
        QTest::newRow("manifiesto-vacio") << "" << "https://127.0.0.1:%1/paquetes";
        QTest::newRow("descargas-vacia") << "https://127.0.0.1:%1/manifiesto.json" << "";
        // The bracket is never closed, so QUrl cannot parse the host and the address is invalid.
        QTest::newRow("manifiesto-invalido") << "https://[127.0.0.1:%1/m" << "https://127.0.0.1:%1/paquetes";
    }

    void verificar_direccionNoHttps_sinActualizacionesAlInstante()
    {
        QFETCH(QString, manifiesto);
        QFETCH(QString, descargas);
        QTemporaryDir dirApp;
        QVERIFY(escribir(dirApp.filePath("versiones.json"), R"({"zurel": "0.3"})"));
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        servidor.route("/manifiesto.json", testsupport::HttpReply::json(R"({"zurel": "0.4"})"));
        const QString puerto = QString::number(servidor.port());

        Actualizador actualizador(dirApp.path(), QUrl(manifiesto.replace("%1", puerto)),
                                  QUrl(descargas.replace("%1", puerto)));
        QSignalSpy disponibles(&actualizador, &Actualizador::actualizacionesDisponibles);
        QSignalSpy ninguna(&actualizador, &Actualizador::sinActualizaciones);
        actualizador.verificar();
        QCOMPARE(ninguna.count(), 1); // before any event loop
        QCOMPARE(testsupport::requestsInFlight(&actualizador), 0);
        QCoreApplication::processEvents(); // where anything the check queued would run
        QCOMPARE(ninguna.count(), 1);
        QCOMPARE(disponibles.count(), 0);
        QVERIFY(servidor.requests().isEmpty());
    }

    // The rule is base path, one slash, then id-version.zip, with the query and fragment of the
    // base kept behind the new path.
    void direccionPaquete_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("sin-barra") << "https://h/paquetes" << "0.4" << "https://h/paquetes/zurel-0.4.zip";
        QTest::newRow("con-barra") << "https://h/paquetes/" << "0.4" << "https://h/paquetes/zurel-0.4.zip";
        QTest::newRow("ruta-vacia") << "https://h" << "0.4" << "https://h/zurel-0.4.zip";
        QTest::newRow("consulta-y-fragmento") << "https://h:8443/p?canal=beta#x" << "0.4"
                                              << "https://h:8443/p/zurel-0.4.zip?canal=beta#x";
        QTest::newRow("version-con-espacio") << "https://h/p" << "0.4 beta" << "https://h/p/zurel-0.4%20beta.zip";
        // The escape already in the base must survive as %20 and not be escaped again to %2520.
        QTest::newRow("base-codificada") << "https://h/mis%20paquetes" << "0.4"
                                         << "https://h/mis%20paquetes/zurel-0.4.zip";
        // Left bare, the question mark would start a query and cut the path off at "zurel-1".
        QTest::newRow("interrogacion-en-version") << "https://h/p" << "1?x" << "https://h/p/zurel-1%3Fx.zip";
    }

    void direccionPaquete()
    {
        QFETCH(QString, base);
        QFETCH(QString, version);
        QFETCH(QString, esperada);
        // Compared fully encoded, because the default text form of QUrl may show %20 as a plain
        // space and hide a missing escape.
        QCOMPARE(tolvara::direccionPaquete(QUrl(base), "zurel", version).toString(QUrl::FullyEncoded),
                 esperada);
    }

    // "ruta" is the path as the server reports it: decoded, hence the plain space in the last row,
    // and without the query.
    void aplicar_pideLaDireccionDelPaquete_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("ruta");
        QTest::newRow("sin-barra") << "/paquetes" << "0.4" << "/paquetes/zurel-0.4.zip";
        QTest::newRow("con-barra") << "/paquetes/" << "0.4" << "/paquetes/zurel-0.4.zip";
        QTest::newRow("ruta-vacia") << "" << "0.4" << "/zurel-0.4.zip";
        QTest::newRow("version-con-espacio") << "/paquetes" << "0.4 beta" << "/paquetes/zurel-0.4 beta.zip";
    }

    void aplicar_pideLaDireccionDelPaquete()
    {
        QFETCH(QString, base);
        QFETCH(QString, version);
        QFETCH(QString, ruta);
        QTemporaryDir dirApp;
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        QUrl descargas = servidor.https(base);
        descargas.setQuery("canal=beta");
        Actualizador actualizador(dirApp.path(), servidor.https("/manifiesto.json"), descargas);
        // No route serves the package, so only the requested path matters here and the returned
        // events are ignored.
        aplicarYEsperar(actualizador, {{"zurel", "0.3", version}});
        QCOMPARE(servidor.requestedPaths(), QStringList{ruta});
    }

    // A plain http base must be refused before connecting. The failed package yields an error with
    // its id and version, and "terminado" still follows, so a failure does not leave the queue
    // hanging.
    void aplicar_descargasHttp_noConecta()
    {
        QTemporaryDir dirApp;
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        QUrl descargas = servidor.https("/paquetes");
        descargas.setScheme("http");
        Actualizador actualizador(dirApp.path(), servidor.https("/manifiesto.json"), descargas);
        const QStringList eventos = aplicarYEsperar(actualizador, {{"zurel", "0.3", "0.4"}});
        QCOMPARE(eventos.size(), 2);
        QVERIFY2(eventos.at(0).startsWith("error No se pudo descargar zurel 0.4: "), qPrintable(eventos.at(0)));
        QCOMPARE(eventos.at(1), QStringLiteral("terminado"));
        QVERIFY(servidor.requests().isEmpty());
    }

    // With nothing to apply, terminado is emitted inside the call, so the count is read without an
    // event loop and the empty addresses do not matter.
    void aplicar_colaVacia_terminaAlInstante()
    {
        QTemporaryDir dirApp;
        Actualizador actualizador(dirApp.path(), QUrl(), QUrl());
        QSignalSpy terminado(&actualizador, &Actualizador::terminado);
        actualizador.aplicar({});
        QCOMPARE(terminado.count(), 1);
    }
};

// The test object lives only for this call, and the result of the run goes back to the caller
// unchanged.
int runVerificarTests(int argc, char** argv)
{
    TestVerificar test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_verificar.moc"
