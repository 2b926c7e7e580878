// A child process for the interruption tests and benchmark. It applies one update as the
// launcher does, from a package it serves itself over loopback HTTPS, or runs the
// launcher's start-up recovery. Given a step number it kills itself (SIGKILL) right after
// that step of the replacement, where a crash or a power cut could stop the launcher.
//   tolvara_ayudante aplicar <dirApp> <paquete> <pem> <componente> <actual> <nueva> [<paso>]
//   tolvara_ayudante recuperar <dirApp> [<paso>]
// <pem> is a folder with "ca.pem", "servidor.pem" and "servidor.key". Prints the updater's
// events, one a line, then "pasos <n>": the steps it made.
#include "testsupport/leaksuppressions.h"
#include "testsupport/loopbackhttpserver.h"
#include "tolvara/actualizador.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

QByteArray leer(const QString& ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

void decir(const QString& linea)
{
    std::printf("%s\n", qPrintable(linea));
    std::fflush(stdout);
}

int aplicar(const QStringList& args, const tolvara::TrasPaso& paso)
{
    const QString dirApp = args.value(2);
    const QString pem = args.value(4);
    const tolvara::Actualizacion actualizacion{args.value(5), args.value(6), args.value(7)};
    const QByteArray paquete = leer(args.value(3));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromData(leer(pem + "/ca.pem")));
    QSslConfiguration::setDefaultConfiguration(tls);

    testsupport::LoopbackHttpServer servidor;
    servidor.sslSetup(QSslCertificate(leer(pem + "/servidor.pem")),
                      QSslKey(leer(pem + "/servidor.key"), QSsl::Ec));
    servidor.route(QStringLiteral("/p/%1-%2.zip").arg(actualizacion.componente, actualizacion.nueva),
                   testsupport::HttpReply::bytes(paquete, "application/zip"));
    if (paquete.isEmpty() || !servidor.start()) {
        decir(QStringLiteral("sin paquete o sin servidor"));
        return 2;
    }
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(servidor.port());
    tolvara::Actualizador actualizador(dirApp, QUrl(base + "/m"), QUrl(base + "/p"));
    actualizador.fijarTrasPaso(paso);
    QObject::connect(&actualizador, &tolvara::Actualizador::componenteActualizado, &actualizador,
                     [](const QString& componente, const QString& version) {
                         decir(QStringLiteral("actualizado %1 %2").arg(componente, version));
                     });
    QObject::connect(&actualizador, &tolvara::Actualizador::error, &actualizador,
                     [](const QString& mensaje) { decir(QStringLiteral("error ") + mensaje); });
    QObject::connect(&actualizador, &tolvara::Actualizador::terminado, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    actualizador.aplicar({actualizacion});
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool recuperar = args.value(1) == QLatin1String("recuperar");
    const int morir = args.value(recuperar ? 3 : 8).toInt();
    int pasos = 0;
    const tolvara::TrasPaso paso = [&pasos, morir] {
        if (++pasos == morir)
            ::kill(::getpid(), SIGKILL);
    };

    int codigo = 0;
    if (recuperar)
        tolvara::Actualizador::recuperarInstalacion(args.value(2), paso);
    else if (args.value(1) == QLatin1String("aplicar"))
        codigo = aplicar(args, paso);
    else
        codigo = 2;
    decir(QStringLiteral("pasos %1").arg(pasos));
    return codigo;
}
