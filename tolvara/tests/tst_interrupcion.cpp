#include "banco.h"
#include "testsupport/testselect.h"

#include "testsupport/zipbuilder.h"
#include "tolvara/actualizador.h"
#include "tolvara/diarioactualizacion.h"
#include "tolvara/reemplazo.h"
#include "tolvara/versioneslocales.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using tolvara::Actualizador;
using tolvara::DiarioActualizacion;

namespace {

using Foto = QMap<QString, QByteArray>;

// Zurel 0.3 as installed: five of the six files its 0.4 package brings, and one of its own.
void instalarZurel(const QString& dirApp)
{
    const QString zurel = dirApp + '/' + carpetaDe("zurel");
    escribir(zurel + "/bin/zurel", QByteArray("zurel 0.3 ").repeated(400));
    QFile::setPermissions(zurel + "/bin/zurel", QFile::permissions(zurel + "/bin/zurel") | QFile::ExeOwner);
    escribir(zurel + "/bin/libzurel.so", QByteArray("biblioteca 0.3 ").repeated(300));
    escribir(zurel + "/datos/a.txt", "a 0.3\n");
    escribir(zurel + "/datos/b.txt", "b 0.3\n");
    escribir(zurel + "/leeme.txt", "Léeme de la 0.3\n");
    escribir(zurel + "/datos/propio.txt", "no viene en el paquete\n");
}

void instalar(const QString& dirApp)
{
    escribir(dirApp + "/tolvara", "launcher 1.0");
    // Written as the updater writes it, so a version put back reads byte-identical.
    const QJsonObject versiones{{"launcher", "1.0"}, {"zurel", "0.3"}};
    escribir(tolvara::archivoVersiones(dirApp), QJsonDocument(versiones).toJson(QJsonDocument::Indented));
    instalarZurel(dirApp);
}

QByteArray paqueteZurel04()
{
    testsupport::ZipBuilder zip;
    zip.addFile("bin/libzurel.so", QByteArray("biblioteca 0.4 ").repeated(500));
    zip.addFile("bin/zurel", QByteArray("zurel 0.4 ").repeated(700), 0100755);
    zip.addFile("datos/a.txt", "a 0.4\n");
    zip.addFile("datos/b.txt", "b 0.4, más largo\n");
    zip.addFile("extras/nuevo/c.txt", "c, nuevo en la 0.4\n");
    zip.addFile("leeme.txt", "Léeme de la 0.4\n");
    return zip.build();
}

// With this package the replacement makes its journal (1), two folders (2) and six copies
// (6), notes the swap in the journal (1) and moves two names per old file: after step 14
// two files are swapped and a third is half-way.
constexpr int kPasoAMitadDelIntercambio = 14;

// The paths where two snapshots differ, for a failure message.
QString diferencias(const Foto& una, const Foto& otra)
{
    QStringList rutas;
    QStringList todas = una.keys() + otra.keys();
    todas.removeDuplicates();
    for (const QString& ruta : std::as_const(todas)) {
        if (una.value(ruta) != otra.value(ruta))
            rutas.append(ruta);
    }
    return rutas.join(", ");
}

QString veredicto(const Foto& foto, const Foto& vieja, const Foto& nueva)
{
    if (foto == vieja)
        return QStringLiteral("vieja");
    if (foto == nueva)
        return QStringLiteral("nueva");
    return QStringLiteral("rota: ante la vieja %1; ante la nueva %2")
        .arg(diferencias(foto, vieja), diferencias(foto, nueva));
}

struct Salida
{
    bool muerto = false; // killed by its signal
    int pasos = -1;      // when it ran to its end
    QString texto;
};

} // namespace

Q_DECLARE_METATYPE(tolvara::DiarioActualizacion::Estado)

class TestInterrupcion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(certificadosDePrueba().isValid(), qPrintable(certificadosDePrueba().errorString()));
        QVERIFY(escribir(m_pem.filePath("ca.pem"), certificadosDePrueba().authority().toPem()));
        QVERIFY(escribir(m_pem.filePath("servidor.pem"), certificadosDePrueba().serverCertificate().toPem()));
        QVERIFY(escribir(m_pem.filePath("servidor.key"), certificadosDePrueba().serverKey().toPem()));
        QVERIFY(escribir(m_pem.filePath("zurel-0.4.zip"), paqueteZurel04()));
        QVERIFY(QDir().mkpath(m_pem.filePath("tmp")));
    }

    void interrumpida_enCadaPaso_quedaEnteraViejaONueva()
    {
        // Given the install before and after an update that runs to its end
        QTemporaryDir trabajo;
        const QString limpia = trabajo.filePath("limpia");
        instalar(limpia);
        const Foto vieja = fotografia(limpia);
        const Salida entera = aplicar(limpia);
        QVERIFY2(entera.texto.contains("actualizado zurel 0.4"), qPrintable(entera.texto));
        const Foto nueva = fotografia(limpia);
        QCOMPARE(leerVersionesDe(limpia), QStringLiteral("0.4"));

        QStringList resultados;
        for (int paso = 1; paso <= entera.pasos; ++paso) {
            // When the update is killed right after that step, and the launcher starts again
            const QString dirApp = trabajo.filePath(QStringLiteral("corte-%1").arg(paso));
            instalar(dirApp);
            const Salida cortada = aplicar(dirApp, paso);
            QVERIFY2(cortada.muerto, qPrintable(cortada.texto));
            Actualizador::recuperarInstalacion(dirApp);

            // Then every file is wholly the old or wholly the new one, and so is the record
            const QString resultado = veredicto(fotografia(dirApp), vieja, nueva);
            QVERIFY2(resultado == "vieja" || resultado == "nueva",
                     qPrintable(QStringLiteral("paso %1: %2").arg(paso).arg(resultado)));
            resultados.append(resultado);
            QDir(dirApp).removeRecursively();
        }
        // The cuts reached both sides of the swap.
        QVERIFY(resultados.contains("vieja") && resultados.contains("nueva"));
        QCOMPARE(resultados.first(), QStringLiteral("vieja"));
        QCOMPARE(resultados.last(), QStringLiteral("nueva"));
    }

    // A start that is itself killed while it ends the update leaves the next start the same
    // work: each row cuts the update at one point, then the recovery after each of its steps.
    void recuperacionInterrumpida_enCadaPaso_data()
    {
        using Estado = DiarioActualizacion::Estado;
        QTest::addColumn<int>("corte");
        QTest::addColumn<Estado>("estado"); // what the journal says after the cut
        QTest::addColumn<bool>("copiaDanada"); // a copy not yet in place is cut short
        QTest::addColumn<QString>("esperado");
        QTest::newRow("a-mitad-del-intercambio")
            << kPasoAMitadDelIntercambio << Estado::Intercambiando << false << "nueva";
        QTest::newRow("copia-danada") << kPasoAMitadDelIntercambio << Estado::Intercambiando << true << "vieja";
        QTest::newRow("copiando") << 5 << Estado::Preparando << false << "vieja";
    }

    void recuperacionInterrumpida_enCadaPaso()
    {
        QFETCH(int, corte);
        QFETCH(DiarioActualizacion::Estado, estado);
        QFETCH(bool, copiaDanada);
        QFETCH(QString, esperado);

        QTemporaryDir trabajo;
        const QString limpia = trabajo.filePath("limpia");
        instalar(limpia);
        const Foto vieja = fotografia(limpia);
        QVERIFY(aplicar(limpia).pasos > 0);
        const Foto nueva = fotografia(limpia);

        for (int paso = 1;; ++paso) {
            // Given an update cut at the row's point
            const QString dirApp = trabajo.filePath(QStringLiteral("corte-%1").arg(paso));
            instalar(dirApp);
            QVERIFY(aplicar(dirApp, corte).muerto);
            DiarioActualizacion diario;
            QVERIFY(DiarioActualizacion::leer(dirApp, &diario));
            QCOMPARE(diario.estado, estado);
            if (estado == DiarioActualizacion::Estado::Intercambiando) {
                // Half-way: the first old file is aside, the last new one not yet in place
                const QString ultimaCopia = dirApp + '/' + diario.archivos.last().ruta + '.' + diario.marca + ".nuevo";
                QVERIFY(QFileInfo::exists(dirApp + '/' + diario.archivos.first().ruta + ".viejo"));
                QVERIFY(QFileInfo::exists(ultimaCopia));
                if (copiaDanada)
                    QVERIFY(QFile::resize(ultimaCopia, 3));
            }

            // When the start that ends it is killed after that step, and another start follows
            const Salida recuperacion = ejecutar({"recuperar", dirApp, QString::number(paso)});
            Actualizador::recuperarInstalacion(dirApp);

            // Then the install is whole, on the side the journal chose
            QCOMPARE(veredicto(fotografia(dirApp), vieja, nueva), esperado);
            QDir(dirApp).removeRecursively();
            if (!recuperacion.muerto) {
                // It ran to its end: every step before was a cut
                QCOMPARE(recuperacion.pasos, paso - 1);
                break;
            }
        }
    }

    void diarioIlegible_noSeTocaNada()
    {
        // Given an update cut half-way whose journal was then damaged
        QTemporaryDir dirApp;
        instalar(dirApp.path());
        QVERIFY(aplicar(dirApp.path(), kPasoAMitadDelIntercambio).muerto);
        QVERIFY(escribir(DiarioActualizacion::ruta(dirApp.path()), "{\"componente\": \"zurel\""));
        const Foto antes = fotografia(dirApp.path());

        // When the launcher starts, or an update is applied
        Actualizador::recuperarInstalacion(dirApp.path());
        const Foto trasArrancar = fotografia(dirApp.path());
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        servidor.route("/p/zurel-0.4.zip", testsupport::HttpReply::bytes(paqueteZurel04(), "application/zip"));
        Actualizador actualizador(dirApp.path(), servidor.https("/m"), servidor.https("/p"));
        const QStringList eventos = aplicarYEsperar(actualizador, {{"zurel", "0.3", "0.4"}});

        // Then nothing moves, not even the set-aside files whose file is back: the only
        // copies of some old files are among them
        QCOMPARE(trasArrancar, antes);
        QCOMPARE(eventos, (QStringList{"error No se pudo reemplazar los archivos de zurel.", "terminado"}));
        QCOMPARE(fotografia(dirApp.path()), antes);
    }

    void launcherPreparado_arrancaTrasUnCorte_recuperaLaInstalacion()
    {
        // Given a copy of the staged launcher whose zurel update was killed half-way
        QTemporaryDir trabajo;
        const auto copiarLauncher = [&](const QString& dirApp) {
            QDir().mkpath(dirApp);
            for (const char* nombre : {"tolvara", "versiones.json"}) {
                if (!QFile::copy(QStringLiteral(TOLVARA_PROGRAMA_DIR "/") + nombre, dirApp + '/' + nombre))
                    return false;
            }
            instalarZurel(dirApp);
            return true;
        };
        const QString limpia = trabajo.filePath("limpia");
        QVERIFY(copiarLauncher(limpia));
        const QString anterior = leerVersionesDe(limpia);
        QVERIFY(!anterior.isEmpty());
        QVERIFY(aplicar(limpia).texto.contains("actualizado zurel 0.4"));
        const Foto nueva = fotografia(limpia);
        const QString dirApp = trabajo.filePath("cortada");
        QVERIFY(copiarLauncher(dirApp));
        QVERIFY(aplicar(dirApp, kPasoAMitadDelIntercambio).muerto);
        QVERIFY(DiarioActualizacion::existe(dirApp));
        QCOMPARE(leerVersionesDe(dirApp), anterior);

        // When the launcher starts there, offscreen, on local profiles and with no server
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        launcher.start(dirApp + "/tolvara", QStringList());
        QVERIFY2(launcher.waitForStarted(), qPrintable(launcher.errorString()));

        // Then it ends the update first: every new copy was complete, so it goes forward
        QTRY_VERIFY_WITH_TIMEOUT(fotografia(dirApp) == nueva, 30000);
        QCOMPARE(launcher.state(), QProcess::Running);
        launcher.kill();
        launcher.waitForFinished(10000);
    }

private:
    Salida ejecutar(const QStringList& argumentos)
    {
        QProcess proceso;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", m_pem.filePath("tmp")); // what a killed updater leaves stays here
        proceso.setProcessEnvironment(env);
        proceso.start(QStringLiteral(TOLVARA_AYUDANTE), argumentos);
        Salida salida;
        if (!proceso.waitForFinished(180000)) { // only a bound: a run takes seconds
            proceso.kill();
            proceso.waitForFinished();
            salida.texto = QStringLiteral("no terminó");
            return salida;
        }
        salida.muerto = proceso.exitStatus() == QProcess::CrashExit;
        const QString salidaEstandar = QString::fromUtf8(proceso.readAllStandardOutput());
        salida.texto = salidaEstandar + QString::fromUtf8(proceso.readAllStandardError());
        for (const QString& linea : salidaEstandar.split('\n')) {
            if (linea.startsWith("pasos ") && !salida.muerto && proceso.exitCode() == 0)
                salida.pasos = linea.mid(6).toInt();
        }
        return salida;
    }

    // Zurel from 0.3 to 0.4 as the launcher applies it, killed after step `morir` if given.
    Salida aplicar(const QString& dirApp, int morir = 0)
    {
        return ejecutar({"aplicar", dirApp, m_pem.filePath("zurel-0.4.zip"), m_pem.path(), "zurel", "0.3",
                         "0.4", QString::number(morir)});
    }

    static QString leerVersionesDe(const QString& dirApp)
    {
        return tolvara::leerVersiones(dirApp).value("zurel");
    }

    QTemporaryDir m_pem;
};

int runInterrupcionTests(int argc, char** argv)
{
    TestInterrupcion test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_interrupcion.moc"
