// Installs a generated package of 2,000 files (about 150 MB) from a loopback HTTPS server
// and prints the download, unpack and replace times and the peak memory, beside `unzip -qq`
// on the same file. Generating the package and serving it happen in child processes, so
// the memory figures are the updater's own.
#include "testsupport/loopbackhttpserver.h"
#include "testsupport/temporaryhome.h"
#include "testsupport/testcertificates.h"
#include "testsupport/zipbuilder.h"
#include "tolvara/actualizador.h"
#include "tolvara/descargapaquete.h"
#include "tolvara/extraerpaquete.h"
#include "tolvara/reemplazo.h"
#include "suite/catalogo.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QSocketNotifier>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int archivos = 2000;
constexpr int rondas = 3;

// Peak and current resident size of this process in KiB.
qint64 estadoKiB(const char* campo)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Reads the whole file at once, as files under /proc report a size of zero. The field name
    // includes its colon: "VmHWM:" on a line "VmHWM:    20480 kB" leaves "20480 kB" after
    // trimming, and the first word gives 20480. A field that is absent gives -1.
    for (const QByteArray& linea : status.readAll().split('\n')) {
        if (linea.startsWith(campo))
            return linea.mid(qstrlen(campo)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// True only when all the bytes were taken and flushed; the flush matters because write() may only
// fill a buffer, and a full disk would show up later.
bool escribir(const QString& ruta, const QByteArray& datos)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly) && archivo.write(datos) == datos.size() && archivo.flush();
}

// Child: builds the package. Seven files in eight look like compiled code (incompressible),
// the rest like text.
int generar(const QString& ruta)
{
    // A fixed seed gives the same sizes and contents on each run, so figures from different runs
    // compare.
    QRandomGenerator azar(20261226);
    testsupport::ZipBuilder zip;
    const QByteArray texto = QByteArray("clave = valor de configuración de la suite Orvane\n");
    for (int i = 0; i < archivos; ++i) {
        // Sizes run from 46,080 to 127,999 bytes, about 87,000 on average.
        const int tamano = 45 * 1024 + int(azar.bounded(80 * 1024));
        QByteArray datos(tamano, Qt::Uninitialized);
        if (i % 8 == 7) {
            // Repeats the text, starting at an offset that depends on the file number, and flips
            // the lowest bit in every second stretch of 4,096 bytes. The data still compresses
            // well but is not one unbroken repetition.
            for (int j = 0; j < tamano; ++j)
                datos[j] = texto.at((j + i) % texto.size()) ^ char((j / 4096) & 1);
        } else {
            azar.fillRange(reinterpret_cast<quint32*>(datos.data()), tamano / 4);
        }
        // File 27 becomes carpeta7/sub6/archivo27.bin. As 20 and 7 share no factor, the files
        // spread over 140 folders.
        const QByteArray nombre = QStringLiteral("carpeta%1/sub%2/archivo%3.bin")
                                      .arg(i % 20).arg(i % 7).arg(i).toUtf8();
        // Octal 0100000 marks a regular file; one in ten gets 755, the rest 644, so unpacking
        // meets executable and plain permissions.
        zip.addFile(nombre, datos, i % 10 == 0 ? 0100755 : 0100644);
    }
    QString error;
    if (!zip.write(ruta, &error)) {
        std::fprintf(stderr, "cannot build the package: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

// Child: serves the package over HTTPS until its standard input closes.
int servir(const QString& paquete, const QString& certificado, const QString& clave)
{
    QFile zip(paquete), cert(certificado), key(clave);
    if (!zip.open(QIODevice::ReadOnly) || !cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return 1;
    testsupport::LoopbackHttpServer servidor;
    servidor.sslSetup(QSslCertificate(cert.readAll()), QSslKey(key.readAll(), QSsl::Ec));
    // The path has to match the address main builds. The whole package is held in this child's
    // memory, outside the parent's peak.
    servidor.route(QStringLiteral("/p/zurel-0.4.zip"),
                   testsupport::HttpReply::bytes(zip.readAll(), "application/zip"));
    if (!servidor.start())
        return 1;
    // The parent waits for this line to learn the port, so it is printed only once the server is
    // up. Standard output is a pipe here and would hold the line back without the flush.
    std::printf("%d\n", servidor.port());
    std::fflush(stdout);
    // Descriptor 0 is the pipe from the parent. Closing it makes read() return 0, which ends the
    // event loop; bytes that do arrive are dropped. The pipe also closes if the parent dies, so
    // the server does not outlive it.
    QSocketNotifier entrada(0, QSocketNotifier::Read);
    QObject::connect(&entrada, &QSocketNotifier::activated, qApp, [] {
        char c;
        if (::read(0, &c, 1) <= 0)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

QString mostrarMs(qint64 ms)
{
    return QStringLiteral("%1 ms").arg(ms, 6);
}

// The fastest round is the one least disturbed by other work. The list must hold at least one
// time.
qint64 mejor(const QList<qint64>& tiempos)
{
    return *std::min_element(tiempos.cbegin(), tiempos.cend());
}

// Turns the asynchronous download into a blocking call. The signal is connected before iniciar(),
// and terminada must arrive once exec() is running, since a quit sent to a loop not yet started is
// lost. That signal only says the download ended, so the result is checked afterwards.
bool descargar(QNetworkAccessManager& red, const QUrl& direccion, const QString& archivo)
{
    QFile::remove(archivo);
    tolvara::DescargaPaquete descarga(&red, direccion, archivo);
    QEventLoop bucle;
    QObject::connect(&descarga, &tolvara::DescargaPaquete::terminada, &bucle, &QEventLoop::quit);
    descarga.iniciar();
    bucle.exec();
    if (descarga.resultado() != tolvara::DescargaPaquete::Resultado::Completa) {
        std::fprintf(stderr, "download failed: %s\n", qPrintable(descarga.detalle()));
        return false;
    }
    return true;
}

// Adds up file lengths in all subfolders, not the disk blocks they take.
qint64 tamanoDe(const QString& carpeta)
{
    qint64 total = 0;
    QDirIterator it(carpeta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// A previous version of every file, so the replacement also moves old files aside.
bool instalarVersionAnterior(const QString& contenido, const QString& dirApp)
{
    // The three steps run in this order and stop at the first failure. The unpacked folder passed
    // in is used again for the timed replacement, so it must still be complete afterwards.
    tolvara::Reemplazo reemplazo(contenido, dirApp, QStringLiteral("instalado"),
                                 QStringLiteral("zurel"), QStringLiteral("0.3"));
    return reemplazo.preparar() && reemplazo.intercambiar() && reemplazo.confirmar();
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::TemporaryHome home;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The same executable plays all three parts. The child roles leave here, before the work
    // folder and certificates are made.
    if (args.value(1) == QLatin1String("--generar"))
        return generar(args.value(2));
    if (args.value(1) == QLatin1String("--servir"))
        return servir(args.value(2), args.value(3), args.value(4));

    QTemporaryDir trabajo;
    testsupport::TestCertificates certificados;
    if (!trabajo.isValid() || !certificados.isValid()) {
        std::fprintf(stderr, "no work folder or certificates: %s\n", qPrintable(certificados.errorString()));
        return 1;
    }
    // Comes before the network manager and the updater are made, as both connect to a server using
    // this test certificate.
    certificados.trustByDefault();
    const QString dir = trabajo.path() + QLatin1Char('/');
    if (!escribir(dir + "servidor.pem", certificados.serverCertificate().toPem())
        || !escribir(dir + "servidor.key", certificados.serverKey().toPem()))
        return 1;

    std::printf("generating %d files...\n", archivos);
    std::fflush(stdout);
    const QString paquete = dir + "paquete.zip";
    // Blocks until the child has finished, so the package is complete before the server opens it.
    if (QProcess::execute(app.applicationFilePath(), {"--generar", paquete}) != 0)
        return 1;

    QProcess servidor;
    servidor.start(app.applicationFilePath(), {"--servir", paquete, dir + "servidor.pem", dir + "servidor.key"});
    // The server reads the whole package before it prints its port, hence the long wait for the
    // first output.
    if (!servidor.waitForStarted() || !servidor.waitForReadyRead(60000))
        return 1;
    const int puerto = servidor.readLine().trimmed().toInt();
    const QUrl base(QStringLiteral("https://127.0.0.1:%1/p").arg(puerto));
    const QUrl direccion(QStringLiteral("https://127.0.0.1:%1/p/zurel-0.4.zip").arg(puerto));

    // VmHWM is a high-water mark that does not fall when memory is freed, so this earlier reading
    // shows how much of the final peak was already there.
    const qint64 picoAntes = estadoKiB("VmHWM:");
    QNetworkAccessManager red;
    QList<qint64> tDescarga, tExtraer, tReemplazo, tUnzip, tTotal;
    qint64 bytesContenido = 0;
    for (int ronda = 0; ronda < rondas; ++ronda) {
        const QString r = dir + QStringLiteral("r%1/").arg(ronda);
        QDir().mkpath(r);
        QElapsedTimer reloj;

        reloj.start();
        if (!descargar(red, direccion, r + "descarga.zip"))
            return 1;
        tDescarga.append(reloj.elapsed());

        // The target folder is made before the clock starts, so only the unpacking is timed.
        QDir().mkpath(r + "contenido");
        QString detalle;
        reloj.start();
        if (!tolvara::extraerPaquete(r + "descarga.zip", r + "contenido", &detalle)) {
            std::fprintf(stderr, "unpack failed: %s\n", qPrintable(detalle));
            return 1;
        }
        tExtraer.append(reloj.elapsed());

        QDir().mkpath(r + "unzip");
        reloj.start();
        // This time includes starting the unzip process, which the in-process unpack above does
        // not pay.
        if (QProcess::execute("unzip", {"-qq", r + "descarga.zip", "-d", r + "unzip"}) != 0) {
            std::fprintf(stderr, "unzip failed\n");
            return 1;
        }
        tUnzip.append(reloj.elapsed());
        QDir(r + "unzip").removeRecursively();

        // Untimed preparation: without it the replacement below would find no old files to move.
        if (!instalarVersionAnterior(r + "contenido", r))
            return 1;
        tolvara::Reemplazo reemplazo(r + "contenido", r, "instalado", "zurel", "0.4");
        reloj.start();
        if (!reemplazo.preparar(&detalle) || !reemplazo.intercambiar(&detalle)
            || !reemplazo.confirmar(&detalle)) {
            std::fprintf(stderr, "replace failed: %s\n", qPrintable(detalle));
            return 1;
        }
        tReemplazo.append(reloj.elapsed());
        // The size is taken once, as all rounds install the same package, and before the round's
        // folder is deleted.
        if (ronda == 0)
            bytesContenido = tamanoDe(r + "instalado");
        QDir(r).removeRecursively();

        // The whole road through the updater, into a launcher folder.
        const QString dirApp = r + "launcher";
        // Only an empty app folder and a version entry stand for the installed 0.3, so unlike the
        // replacement above this update has no old app files to move.
        const QString zurel = dirApp + "/" + murcano::appPorId("zurel")->carpeta;
        QDir().mkpath(zurel);
        escribir(dirApp + "/versiones.json", R"({"zurel": "0.3"})");
        tolvara::Actualizador actualizador(dirApp, QUrl(), base);
        QEventLoop bucle;
        QString fallo;
        // An error only stores its text; terminado alone ends the loop. The text is looked at
        // after the clock is read, so a failed update stops the benchmark without its time being
        // printed.
        QObject::connect(&actualizador, &tolvara::Actualizador::error, &bucle,
                         [&](const QString& mensaje) { fallo = mensaje; });
        QObject::connect(&actualizador, &tolvara::Actualizador::terminado, &bucle, &QEventLoop::quit);
        reloj.start();
        actualizador.aplicar({{"zurel", "0.3", "0.4"}});
        bucle.exec();
        tTotal.append(reloj.elapsed());
        if (!fallo.isEmpty()) {
            std::fprintf(stderr, "update failed: %s\n", qPrintable(fallo));
            return 1;
        }
        QDir(r).removeRecursively();
    }
    // Covers all rounds, both the separate steps and the whole updates.
    const qint64 picoDespues = estadoKiB("VmHWM:");
    // Gives the server its end of input, so it quits by itself; the wait is capped at ten seconds.
    servidor.closeWriteChannel();
    servidor.waitForFinished(10000);

    const qint64 tamano = QFileInfo(paquete).size();
    QTextStream out(stdout);
    out << QStringLiteral("package: %1 files, %2 MiB zipped, %3 MiB unpacked\n")
               .arg(archivos).arg(tamano / 1048576.0, 0, 'f', 1).arg(bytesContenido / 1048576.0, 0, 'f', 1);
    out << QStringLiteral("best of %1 rounds:\n").arg(rondas);
    out << "  HTTPS download (loopback)  " << mostrarMs(mejor(tDescarga)) << '\n';
    out << "  unpack (libzip)            " << mostrarMs(mejor(tExtraer)) << '\n';
    // Times are whole milliseconds, so the floor of 1 avoids dividing by zero. An unpack of 900 ms
    // against 600 ms for unzip prints 1.50, just on the goal.
    out << "  unzip -qq, same file       " << mostrarMs(mejor(tUnzip))
        << QStringLiteral("   (unpack / unzip = %1, goal <= 1.5)\n")
               .arg(double(mejor(tExtraer)) / double(std::max<qint64>(1, mejor(tUnzip))), 0, 'f', 2);
    out << "  replace over an install    " << mostrarMs(mejor(tReemplazo)) << '\n';
    out << "  whole update (Actualizador)" << mostrarMs(mejor(tTotal)) << '\n';
    // The readings are in KiB and the package size in bytes, hence the different divisors. A
    // package of 160 MiB gives a goal of 40.0 MiB.
    out << QStringLiteral("peak RSS: %1 MiB before, %2 MiB after (goal < %3 MiB, a quarter of the package)\n")
               .arg(picoAntes / 1024.0, 0, 'f', 1).arg(picoDespues / 1024.0, 0, 'f', 1)
               .arg(tamano / 4.0 / (1024 * 1024), 0, 'f', 1);
    return 0;
}
