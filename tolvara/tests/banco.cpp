/*
 * Gives the update tests a loopback HTTPS server, file helpers and a driver for one whole update
 * run. The server looks a request path up among its raw replies first and leaves the rest to its
 * base class. aplicarYEsperar turns the updater's signals into an ordered list of strings that a
 * test can compare. TemporalPropio points TMPDIR at a folder of its own for as long as it lives.
 */
#include "banco.h"

#include "testsupport/treesnapshot.h"
#include "testsupport/requestsinflight.h"
#include "tolvara/actualizador.h"
#include "suite/catalogo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QTest>

const testsupport::TestCertificates& certificadosDePrueba()
{
    static const testsupport::TestCertificates certificados;
    // A static initialiser runs once per process, so the trust is installed on the first call and
    // later calls only return the same certificates.
    static const bool confiado = [] {
        certificados.trustByDefault();
        return true;
    }();
    Q_UNUSED(confiado);
    return certificados;
}

const testsupport::TestCertificates& certificadosAjenos()
{
    // Unlike the set above, this one is not passed to trustByDefault here.
    static const testsupport::TestCertificates certificados(QStringLiteral("Otra CA"));
    return certificados;
}

ServidorActualizaciones::ServidorActualizaciones(const testsupport::TestCertificates& certificados)
{
    certificados.serve(*this);
}

bool ServidorActualizaciones::iniciar()
{
    // Calling certificadosDePrueba also installs the trust, so it happens before the server
    // listens, whichever certificates the constructor was given.
    return certificadosDePrueba().isValid() && start();
}

QUrl ServidorActualizaciones::https(const QString& ruta) const
{
    QUrl direccion = baseUrl();
    direccion.setScheme(QStringLiteral("https"));
    direccion.setPath(ruta);
    return direccion;
}

void ServidorActualizaciones::crudo(const QString& ruta, const QByteArray& bytes)
{
    m_crudos.insert(ruta, bytes);
}

bool ServidorActualizaciones::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Only the path is compared, so a query string makes no difference.
    const auto it = m_crudos.constFind(request.url().path());
    if (it == m_crudos.constEnd())
        return LoopbackHttpServer::handleRequest(request, socket);
    // The bytes go out exactly as stored, so they must hold their own status line and headers;
    // this allows malformed or cut-off replies.
    socket->write(it.value());
    socket->flush();
    socket->disconnectFromHost();
    return true;
}

QMap<QString, QByteArray> fotografia(const QString& carpeta)
{
    return testsupport::treeSnapshot(carpeta);
}

bool escribir(const QString& ruta, const QByteArray& datos)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly) && archivo.write(datos) == datos.size()
           && archivo.flush();
}

QByteArray leer(const QString& ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

QStringList aplicarYEsperar(tolvara::Actualizador& actualizador,
                            const QList<tolvara::Actualizacion>& pendientes)
{
    QStringList eventos;
    // Dies on return and takes the connections with it, so a later signal cannot reach the
    // lambdas' reference to the dead list.
    QObject contexto;
    QObject::connect(&actualizador, &tolvara::Actualizador::componenteActualizado, &contexto,
                     [&](const QString& componente, const QString& version) {
                         eventos.append(QStringLiteral("actualizado %1 %2").arg(componente, version));
                     });
    QObject::connect(&actualizador, &tolvara::Actualizador::error, &contexto,
                     [&](const QString& mensaje) { eventos.append(QStringLiteral("error ") + mensaje); });
    QObject::connect(&actualizador, &tolvara::Actualizador::terminado, &contexto,
                     [&] { eventos.append(QStringLiteral("terminado")); });
    actualizador.aplicar(pendientes);
    // A run that never ends shows as a list without "terminado".
    static_cast<void>(
        QTest::qWaitFor([&] { return eventos.contains(QStringLiteral("terminado")); }, 30000));
    // Nothing may follow the end of the run: no request on its way, nothing queued.
    if (const int enCurso = testsupport::requestsInFlight(&actualizador))
        eventos.append(QStringLiteral("%1 pedidos en curso").arg(enCurso));
    // A signal still queued lands after "terminado" in the list, where a comparison shows it.
    QCoreApplication::processEvents();
    return eventos;
}

TemporalPropio::TemporalPropio(const QString& nombre)
    : m_ruta(m_dir.filePath(nombre))
{
    QDir().mkpath(m_ruta);
    // qgetenv gives the same empty result for an unset and an empty variable, so the destructor
    // needs this flag to restore the right one.
    m_habia = qEnvironmentVariableIsSet("TMPDIR");
    m_anterior = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_ruta));
}

TemporalPropio::~TemporalPropio()
{
    if (m_habia)
        qputenv("TMPDIR", m_anterior);
    else
        qunsetenv("TMPDIR");
}

bool TemporalPropio::vacio() const
{
    // Hidden and System make dot files and broken links count as leftovers too.
    return QDir(m_ruta).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

QString carpetaDe(const QString& id)
{
    const murcano::AppInfo* app = murcano::appPorId(id);
    return app ? app->carpeta : QString();
}
