// Kills the launcher's update of a 40-file component at random moments, as a crash or a
// power cut would, and counts how the next start leaves the install: wholly old, wholly new
// or broken (anything else, such as a lost file or a mix of versions). The child is the
// tests' helper applying the update as the launcher does, with no hook: it gets SIGKILL
// after a random delay, up to a little longer than its journal lasts from there, counted in
// even runs from the moment the journal appears and in odd runs from the moment it says the
// files are being swapped (the copying before takes most of the time). The next start's
// recovery runs in this process.
//   tolvara_corte_bench [<runs>]   (200 by default)
#include "testsupport/temporaryhome.h"
#include "testsupport/testcertificates.h"
#include "testsupport/treesnapshot.h"
#include "testsupport/zipbuilder.h"
#include "tolvara/actualizador.h"
#include "tolvara/diarioactualizacion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

using tolvara::DiarioActualizacion;

constexpr int viejos = 30; // files of the package that replace installed ones
constexpr int nuevos = 10; // files the installed version does not have, in new folders

bool escribir(const QString& ruta, const QByteArray& datos)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly) && archivo.write(datos) == datos.size() && archivo.flush();
}

QByteArray contenido(int archivo, const char* version)
{
    QRandomGenerator azar(quint32(archivo * 7919 + version[2]));
    QByteArray datos(4096 + 4 * int(azar.bounded(15 * 1024)), Qt::Uninitialized);
    azar.fillRange(reinterpret_cast<quint32*>(datos.data()), datos.size() / 4);
    return version + datos;
}

QString rutaDe(int archivo)
{
    return archivo < viejos ? QStringLiteral("carpeta%1/archivo%2.bin").arg(archivo % 4).arg(archivo)
                            : QStringLiteral("extras/nueva%1/archivo%2.bin").arg(archivo % 3).arg(archivo);
}

bool instalar(const QString& dirApp)
{
    const QJsonObject versiones{{"launcher", "1.0"}, {"zurel", "0.3"}};
    if (!escribir(dirApp + "/versiones.json", QJsonDocument(versiones).toJson(QJsonDocument::Indented))
        || !escribir(dirApp + "/tolvara", "launcher 1.0"))
        return false;
    for (int i = 0; i < viejos; ++i) {
        if (!escribir(dirApp + "/Zurel/" + rutaDe(i), contenido(i, "0.3")))
            return false;
    }
    return true;
}

// Starts the helper; its output goes nowhere, its temporary folders into `temporal`.
pid_t lanzar(const QStringList& argumentos, const QByteArray& temporal)
{
    std::vector<QByteArray> textos;
    for (const QString& argumento : argumentos)
        textos.push_back(QFile::encodeName(argumento));
    std::vector<char*> argv;
    for (QByteArray& texto : textos)
        argv.push_back(texto.data());
    argv.push_back(nullptr);
    QByteArray tmpdir = "TMPDIR=" + temporal;
    std::vector<char*> envp{tmpdir.data()};
    for (char** variable = environ; *variable; ++variable) {
        if (qstrncmp(*variable, "TMPDIR=", 7) != 0)
            envp.push_back(*variable);
    }
    envp.push_back(nullptr);
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        const int nulo = ::open("/dev/null", O_WRONLY);
        ::dup2(nulo, 1);
        ::dup2(nulo, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return hijo;
}

// Waits until the journal appears (or says the swap began) or the child ends; true in the
// first case.
bool esperarDiario(pid_t hijo, const QString& dirApp, bool intercambio, int* estado)
{
    for (;;) {
        if (!intercambio && DiarioActualizacion::existe(dirApp))
            return true;
        DiarioActualizacion diario;
        if (intercambio && DiarioActualizacion::leer(dirApp, &diario)
            && diario.estado == DiarioActualizacion::Estado::Intercambiando)
            return true;
        if (::waitpid(hijo, estado, WNOHANG) == hijo)
            return false;
        ::usleep(50);
    }
}

QString estadoDelDiario(const QString& dirApp)
{
    if (!DiarioActualizacion::existe(dirApp))
        return QStringLiteral("killed after its journal ended");
    DiarioActualizacion diario;
    if (!DiarioActualizacion::leer(dirApp, &diario))
        return QStringLiteral("killed, journal unreadable");
    switch (diario.estado) {
    case DiarioActualizacion::Estado::Preparando:
        return QStringLiteral("killed while copying");
    case DiarioActualizacion::Estado::Intercambiando: {
        int copias = 0;
        for (const DiarioActualizacion::Archivo& archivo : std::as_const(diario.archivos))
            copias += QFileInfo::exists(dirApp + '/' + archivo.ruta + '.' + diario.marca + ".nuevo");
        if (copias == diario.archivos.size())
            return QStringLiteral("killed before the first rename");
        return copias > 0 ? QStringLiteral("killed between two renames")
                          : QStringLiteral("killed after the last rename");
    }
    case DiarioActualizacion::Estado::Deshaciendo:
        return QStringLiteral("killed while going back");
    }
    return QString();
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::TemporaryHome home;
    QCoreApplication app(argc, argv);
    const int corridas = std::max(1, app.arguments().value(1, QStringLiteral("200")).toInt());

    QTemporaryDir trabajo;
    testsupport::TestCertificates certificados;
    if (!trabajo.isValid() || !certificados.isValid()) {
        std::fprintf(stderr, "no work folder or certificates: %s\n", qPrintable(certificados.errorString()));
        return 1;
    }
    const QString pem = trabajo.filePath("pem");
    testsupport::ZipBuilder zip;
    for (int i = 0; i < viejos + nuevos; ++i)
        zip.addFile(rutaDe(i).toUtf8(), contenido(i, "0.4"));
    const QString paquete = trabajo.filePath("zurel-0.4.zip");
    const QByteArray temporal = QFile::encodeName(trabajo.filePath("tmp"));
    if (!escribir(pem + "/ca.pem", certificados.authority().toPem())
        || !escribir(pem + "/servidor.pem", certificados.serverCertificate().toPem())
        || !escribir(pem + "/servidor.key", certificados.serverKey().toPem()) || !zip.write(paquete)
        || !QDir().mkpath(QFile::decodeName(temporal)))
        return 1;
    const auto argumentos = [&](const QString& dirApp) {
        return QStringList{QStringLiteral(TOLVARA_AYUDANTE), "aplicar", dirApp, paquete, pem, "zurel", "0.3", "0.4"};
    };

    // The two wholes, and how long the journal lasts from each starting point.
    const QString limpia = trabajo.filePath("limpia");
    if (!instalar(limpia))
        return 1;
    const QMap<QString, QByteArray> vieja = testsupport::treeSnapshot(limpia);
    QMap<QString, QByteArray> nueva;
    qint64 tramoUs[2] = {};
    for (const bool intercambio : {false, true}) {
        std::vector<qint64> duraciones;
        for (int intento = 0; duraciones.size() < 5; ++intento) {
            if (intento == 50) {
                std::fprintf(stderr, "the updates ended before they were seen\n");
                return 1;
            }
            const QString dirApp = trabajo.filePath(QStringLiteral("medida%1").arg(intento));
            instalar(dirApp);
            const pid_t hijo = lanzar(argumentos(dirApp), temporal);
            int estado = 0;
            QElapsedTimer reloj;
            if (esperarDiario(hijo, dirApp, intercambio, &estado)) {
                reloj.start();
                while (DiarioActualizacion::existe(dirApp) && ::waitpid(hijo, &estado, WNOHANG) != hijo)
                    ::usleep(50);
                duraciones.push_back(reloj.nsecsElapsed() / 1000);
                ::waitpid(hijo, &estado, 0);
            }
            nueva = testsupport::treeSnapshot(dirApp);
            QDir(dirApp).removeRecursively();
        }
        std::sort(duraciones.begin(), duraciones.end());
        tramoUs[intercambio] = duraciones[duraciones.size() / 2];
    }
    if (nueva == vieja) {
        std::fprintf(stderr, "the update changed nothing\n");
        return 1;
    }

    QMap<QString, int> resultados{{"wholly old", 0}, {"wholly new", 0}, {"broken", 0}};
    QMap<QString, int> momentos;
    int savesCortados = 0;
    QRandomGenerator azar(20260104);
    for (int corrida = 0; corrida < corridas; ++corrida) {
        const QString dirApp = trabajo.filePath(QStringLiteral("corrida%1").arg(corrida));
        instalar(dirApp);
        const pid_t hijo = lanzar(argumentos(dirApp), temporal);
        int estado = 0;
        const bool intercambio = corrida % 2 == 1;
        if (esperarDiario(hijo, dirApp, intercambio, &estado)) {
            ::usleep(useconds_t(azar.bounded(tramoUs[intercambio] * 6 / 5 + 1)));
            ::kill(hijo, SIGKILL);
            ::waitpid(hijo, &estado, 0);
        }
        const bool cortado = WIFSIGNALED(estado);
        const QString momento = cortado ? estadoDelDiario(dirApp) : QStringLiteral("not killed: it had ended");
        momentos[momento] += 1;

        tolvara::Actualizador::recuperarInstalacion(dirApp);
        QMap<QString, QByteArray> foto = testsupport::treeSnapshot(dirApp);
        // A save killed between Qt's naming of its temporary file and the rename leaves that
        // file (whole) beside the target; the install itself is not hurt.
        static const QRegularExpression temporalDeGuardado(
            QStringLiteral("^(versiones\\.json|actualizacion-en-curso\\.json)\\.[A-Za-z0-9]{6}$"));
        int temporales = 0;
        for (const QString& ruta : foto.keys()) {
            if (temporalDeGuardado.match(ruta).hasMatch())
                temporales += int(foto.remove(ruta));
        }
        savesCortados += temporales > 0;
        const QString resultado = foto == vieja ? "wholly old" : foto == nueva ? "wholly new" : "broken";
        resultados[resultado] += 1;
        if (resultado == "broken") {
            std::fprintf(stderr, "run %d is broken (%s), kept in %s; differs from the new install at:\n",
                         corrida, qPrintable(momento), qPrintable(dirApp));
            for (const QString& ruta : foto.keys() + nueva.keys()) {
                if (foto.value(ruta) != nueva.value(ruta))
                    std::fprintf(stderr, "  %s\n", qPrintable(ruta));
            }
            trabajo.setAutoRemove(false);
            continue;
        }
        QDir(dirApp).removeRecursively();
    }

    std::printf("%d random kills of an update of %d files (%d replacing, %d new), up to %.1f ms "
                "after its journal appears or %.1f ms after the swap begins (1.2 times as long "
                "as the journal lasts from there):\n",
                corridas, viejos + nuevos, viejos, nuevos, tramoUs[0] * 1.2 / 1000.0,
                tramoUs[1] * 1.2 / 1000.0);
    for (auto it = momentos.cbegin(); it != momentos.cend(); ++it)
        std::printf("  %-36s %4d\n", qPrintable(it.key() + ':'), it.value());
    std::printf("after the next start:\n");
    for (const char* clave : {"wholly old", "wholly new", "broken"})
        std::printf("  %-12s %4d\n", clave, resultados.value(clave));
    std::printf("  of these, %d with the temporary file of a killed save left beside "
                "\"versiones.json\" or the journal\n", savesCortados);
    return resultados.value("broken") == 0 ? 0 : 1;
}
