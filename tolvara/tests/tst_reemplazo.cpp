#include "banco.h"
#include "testsupport/testselect.h"

#include "testsupport/filesizelimit.h"
#include "testsupport/zipbuilder.h"
#include "tolvara/actualizador.h"
#include "tolvara/diarioactualizacion.h"
#include "tolvara/reemplazo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using testsupport::ZipBuilder;
using tolvara::Actualizador;

class TestReemplazo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(certificadosDePrueba().isValid(), qPrintable(certificadosDePrueba().errorString()));
        QVERIFY(!carpetaDe("zurel").isEmpty());
    }

    // Each row makes the replacement fail after some files are already handled; the
    // failures are ones the file system gives even to root.
    void aplicar_falloAMedias_dejaElComponenteComoEstaba_data()
    {
        QTest::addColumn<QStringList>("instalados"); // "ruta" a file, "ruta/" a folder
        QTest::addColumn<QStringList>("delPaquete");

        // The package's "datos/x.txt" needs a folder where the install has a file.
        QTest::newRow("carpeta-sobre-archivo")
            << QStringList{"a.txt", "datos", "z.txt"} << QStringList{"a.txt", "datos/x.txt", "z.txt"};
        // The package's "bin" would replace a folder of the install.
        QTest::newRow("archivo-sobre-carpeta")
            << QStringList{"a.txt", "bin/", "bin/zurel"} << QStringList{"a.txt", "bin", "c.txt"};
        // "b.txt" cannot be moved aside: a non-empty folder holds its ".viejo" name, so
        // "a.txt", already swapped, must come back.
        QTest::newRow("apartar-falla-tras-otro")
            << QStringList{"a.txt", "b.txt", "b.txt.viejo/", "b.txt.viejo/dentro"}
            << QStringList{"a.txt", "b.txt", "nuevo/c.txt"};
    }

    void aplicar_falloAMedias_dejaElComponenteComoEstaba()
    {
        QFETCH(QStringList, instalados);
        QFETCH(QStringList, delPaquete);

        QTemporaryDir dirApp;
        const QString zurel = QDir(dirApp.path()).filePath(carpetaDe("zurel"));
        QVERIFY(escribir(dirApp.filePath("versiones.json"), R"({"zurel": "0.3"})"));
        for (const QString& ruta : instalados) {
            if (ruta.endsWith('/'))
                QVERIFY(QDir().mkpath(zurel + '/' + ruta));
            else
                QVERIFY(escribir(zurel + '/' + ruta, "viejo " + ruta.toUtf8()));
        }
        const auto antes = fotografia(dirApp.path());
        ZipBuilder zip;
        for (const QString& ruta : delPaquete)
            zip.addFile(ruta.toUtf8(), "nuevo " + ruta.toUtf8());

        TemporalPropio temporal;
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        servidor.route("/p/zurel-0.4.zip", testsupport::HttpReply::bytes(zip.build(), "application/zip"));
        Actualizador actualizador(dirApp.path(), servidor.https("/m"), servidor.https("/p"));
        QCOMPARE(aplicarYEsperar(actualizador, {{"zurel", "0.3", "0.4"}}),
                 (QStringList{"error No se pudo reemplazar los archivos de zurel.", "terminado"}));
        QCOMPARE(fotografia(dirApp.path()), antes);
        QVERIFY(temporal.vacio());
    }

    void aplicar_versionesNoSeGuarda_deshaceLosArchivos()
    {
        // Given a "versiones.json" too big to be written again under a disk that is full
        QTemporaryDir dirApp;
        const QString zurel = QDir(dirApp.path()).filePath(carpetaDe("zurel"));
        const QByteArray relleno(4000, 'r');
        QVERIFY(escribir(dirApp.filePath("versiones.json"),
                         "{\"zurel\": \"0.3\", \"relleno\": \"" + relleno + "\"}"));
        QVERIFY(escribir(zurel + "/bin/zurel", "viejo"));
        const auto antes = fotografia(dirApp.path());
        ZipBuilder zip;
        zip.addFile("bin/zurel", "nuevo", 0100755, false);
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        servidor.route("/p/zurel-0.4.zip", testsupport::HttpReply::bytes(zip.build(), "application/zip"));
        Actualizador actualizador(dirApp.path(), servidor.https("/m"), servidor.https("/p"));

        // When the update is applied and only the record cannot be written
        QStringList eventos;
        {
            testsupport::FileSizeLimit lleno(2000);
            QVERIFY(lleno.isActive());
            eventos = aplicarYEsperar(actualizador, {{"zurel", "0.3", "0.4"}});
        }

        // Then the files go back, so the record and the install agree
        QCOMPARE(eventos, (QStringList{"error No se pudo reemplazar los archivos de zurel.", "terminado"}));
        QCOMPARE(fotografia(dirApp.path()), antes);
    }

    void aplicar_viejoDeOtraVez_seSustituye()
    {
        // A ".viejo" that an earlier run could not delete does not block the next one.
        QTemporaryDir dirApp;
        const QString zurel = QDir(dirApp.path()).filePath(carpetaDe("zurel"));
        QVERIFY(escribir(dirApp.filePath("versiones.json"), R"({"zurel": "0.3"})"));
        QVERIFY(escribir(zurel + "/bin/zurel", "0.3"));
        QVERIFY(escribir(zurel + "/bin/zurel.viejo", "0.2"));
        ZipBuilder zip;
        zip.addFile("bin/zurel", "0.4", 0100755);
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        servidor.route("/p/zurel-0.4.zip", testsupport::HttpReply::bytes(zip.build(), "application/zip"));
        Actualizador actualizador(dirApp.path(), servidor.https("/m"), servidor.https("/p"));
        QCOMPARE(aplicarYEsperar(actualizador, {{"zurel", "0.3", "0.4"}}),
                 (QStringList{"actualizado zurel 0.4", "terminado"}));
        QCOMPARE(leer(zurel + "/bin/zurel"), QByteArray("0.4"));
        QCOMPARE(QDir(zurel + "/bin").entryList(QDir::Files | QDir::Hidden), QStringList{"zurel"});
    }

    void reemplazo_deshacer_restauraYBorraLoCreado()
    {
        // Given a swap that went through
        QTemporaryDir origen;
        QTemporaryDir destino;
        QVERIFY(escribir(origen.filePath("a.txt"), "nuevo a"));
        QVERIFY(escribir(origen.filePath("sub/b.txt"), "nuevo b"));
        QVERIFY(escribir(destino.filePath("a.txt"), "viejo a"));
        const auto antes = fotografia(destino.path());
        {
            tolvara::Reemplazo reemplazo(origen.path(), destino.path(), ".", "launcher", "1.1");
            QString detalle;
            QVERIFY2(reemplazo.preparar(&detalle), qPrintable(detalle));
            QCOMPARE(fotografia(destino.path()).value("a.txt"), antes.value("a.txt"));
            QVERIFY2(reemplazo.intercambiar(&detalle), qPrintable(detalle));
            QCOMPARE(leer(destino.filePath("sub/b.txt")), QByteArray("nuevo b"));
            QCOMPARE(leer(destino.filePath("a.txt.viejo")), QByteArray("viejo a"));
            // When it is dropped unconfirmed
        }
        // Then the old file is back and the folder it created is gone
        QCOMPARE(fotografia(destino.path()), antes);
    }

    void limpiarRestos_borraViejosVisiblesYDevuelveLosHuerfanos()
    {
        // Given set-aside files beside their file, set-aside files whose file is missing, and
        // names that only look alike
        QTemporaryDir dirApp;
        QTemporaryDir fuera;
        const QStringList borrados = {"a.viejo", "Zurel/X.VIEJO", "Zurel/bin/lib.so.Viejo"};
        const QStringList huerfanos = {"b.viejo", "Zurel/bin/zurel.viejo", "Zurel/Y.VIEJO"};
        const QStringList quedan = {"versiones.json", "c.viejo.txt", "viejo", ".oculto.viejo",
                                    ".carpeta/d.viejo", "a", "Zurel/X", "Zurel/bin/lib.so"};
        for (const QString& ruta : borrados + quedan)
            QVERIFY(escribir(dirApp.filePath(ruta), "x"));
        for (const QString& ruta : huerfanos)
            QVERIFY(escribir(dirApp.filePath(ruta), "la única copia de " + ruta.toUtf8()));
        QVERIFY(escribir(fuera.filePath("ajeno.viejo"), "de otro"));
        QVERIFY(QFile::link(fuera.filePath("ajeno.viejo"), dirApp.filePath("enlace.viejo")));
        QVERIFY(QFile::link(fuera.path(), dirApp.filePath("carpeta-enlazada")));
        QVERIFY(QDir().mkdir(dirApp.filePath("carpeta.viejo")));

        // When the launcher starts
        Actualizador::limpiarRestos(dirApp.path());

        // Then only the leftovers beside their file are gone; the others are their file again
        for (const QString& ruta : borrados)
            QVERIFY2(!QFileInfo::exists(dirApp.filePath(ruta)), qPrintable(ruta));
        for (const QString& ruta : huerfanos) {
            QVERIFY2(!QFileInfo::exists(dirApp.filePath(ruta)), qPrintable(ruta));
            QCOMPARE(leer(dirApp.filePath(ruta.chopped(6))), "la única copia de " + ruta.toUtf8());
        }
        for (const QString& ruta : quedan)
            QVERIFY2(QFileInfo::exists(dirApp.filePath(ruta)), qPrintable(ruta));
        QVERIFY(QFileInfo(dirApp.filePath("enlace.viejo")).isSymLink());
        QVERIFY(QFileInfo::exists(fuera.filePath("ajeno.viejo")));
        QVERIFY(QFileInfo(dirApp.filePath("carpeta.viejo")).isDir());
    }

    // A link planted inside the install, at a file the package replaces or at a folder on
    // its way, would make the update write wherever the link points.
    void aplicar_enlacePlantado_noEscribeNada_data()
    {
        QTest::addColumn<QString>("enlace"); // inside the launcher folder
        QTest::addColumn<QString>("destino"); // inside the folder outside
        QTest::newRow("archivo") << carpetaDe("zurel") + "/bin/zurel" << "programa";
        QTest::newRow("carpeta") << carpetaDe("zurel") + "/datos" << "carpeta";
        QTest::newRow("carpeta-del-componente") << carpetaDe("zurel") << "carpeta";
    }

    void aplicar_enlacePlantado_noEscribeNada()
    {
        QFETCH(QString, enlace);
        QFETCH(QString, destino);

        // Given an installed zurel with a link planted at the row's name, to a file or a
        // folder that another user owns
        QTemporaryDir dirApp;
        QTemporaryDir fuera;
        const QString zurel = QDir(dirApp.path()).filePath(carpetaDe("zurel"));
        QVERIFY(escribir(dirApp.filePath("versiones.json"), R"({"zurel": "0.3"})"));
        QVERIFY(escribir(zurel + "/bin/zurel", "programa viejo"));
        QVERIFY(escribir(zurel + "/datos/comun.txt", "viejo"));
        QVERIFY(escribir(fuera.filePath("programa"), "de otro usuario"));
        QVERIFY(escribir(fuera.filePath("carpeta/comun.txt"), "de otro usuario"));
        QVERIFY(escribir(fuera.filePath("carpeta/bin/zurel"), "de otro usuario"));
        const QString plantado = dirApp.filePath(enlace);
        if (QFileInfo(plantado).isDir())
            QVERIFY(QDir(plantado).removeRecursively());
        else
            QVERIFY(QFile::remove(plantado));
        QVERIFY(QFile::link(fuera.filePath(destino), plantado));
        const auto antes = fotografia(dirApp.path());
        const auto ajeno = fotografia(fuera.path());
        testsupport::ZipBuilder zip;
        zip.addFile("bin/zurel", "programa nuevo", 0100755);
        zip.addFile("datos/comun.txt", "nuevo");
        zip.addFile("datos/otro.txt", "nuevo");

        // When the replacement is asked directly, and when the update is applied
        QTemporaryDir origen;
        QVERIFY(escribir(origen.filePath("bin/zurel"), "programa nuevo"));
        QVERIFY(escribir(origen.filePath("datos/comun.txt"), "nuevo"));
        QString detalle;
        {
            tolvara::Reemplazo reemplazo(origen.path(), dirApp.path(), carpetaDe("zurel"), "zurel", "0.4");
            QVERIFY(!reemplazo.preparar(&detalle));
        }
        ServidorActualizaciones servidor;
        QVERIFY(servidor.iniciar());
        servidor.route("/p/zurel-0.4.zip", testsupport::HttpReply::bytes(zip.build(), "application/zip"));
        Actualizador actualizador(dirApp.path(), servidor.https("/m"), servidor.https("/p"));
        const QStringList eventos = aplicarYEsperar(actualizador, {{"zurel", "0.3", "0.4"}});

        // Then both refuse, the link's target is byte-identical and the install unchanged
        QCOMPARE(detalle, QStringLiteral("No pude guardar %1: es un enlace.").arg(plantado));
        QCOMPARE(eventos, (QStringList{"error No se pudo reemplazar los archivos de zurel.", "terminado"}));
        QCOMPARE(fotografia(fuera.path()), ajeno);
        QCOMPARE(fotografia(dirApp.path()), antes);
    }

    void preparar_conDiarioPendiente_noEmpieza()
    {
        // A journal the start could not end must not be overwritten by the next update.
        QTemporaryDir dirApp;
        QTemporaryDir origen;
        QVERIFY(escribir(origen.filePath("a.txt"), "nuevo"));
        QVERIFY(escribir(dirApp.filePath("a.txt"), "viejo"));
        QVERIFY(escribir(tolvara::DiarioActualizacion::ruta(dirApp.path()), "pendiente"));
        const auto antes = fotografia(dirApp.path());
        tolvara::Reemplazo reemplazo(origen.path(), dirApp.path(), ".", "launcher", "1.1");
        QString detalle;
        QVERIFY(!reemplazo.preparar(&detalle));
        QVERIFY(detalle.contains(tolvara::DiarioActualizacion::nombre()));
        QCOMPARE(fotografia(dirApp.path()), antes);
    }
};

int runReemplazoTests(int argc, char** argv)
{
    TestReemplazo test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_reemplazo.moc"
