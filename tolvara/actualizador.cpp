/*
 * Runs the update as a chain of asynchronous steps on the event loop. verificar fetches the
 * manifest and reports which versions differ from the local record. aplicar then works through a
 * queue: aplicarSiguiente takes one component and starts its download, alDescargar unpacks and
 * installs it, and continuar queues the next round until the queue is empty. The component in
 * hand, its temporary folder and its download are members, so only one component is in progress at
 * a time. A failure is signalled and the run goes on with the next. The recovery functions are
 * static and need no instance.
 */
#include "actualizador.h"

#include "descargapaquete.h"
#include "direccionpaquete.h"
#include "extraerpaquete.h"
#include "manifiesto.h"
#include "versioneslocales.h"

#include "suite/catalogo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvara {

namespace {

Q_LOGGING_CATEGORY(registro, "tolvara.actualizador")

const QString httpsEsquema = QStringLiteral("https");

// The folder a component's package mirrors, relative to the launcher's folder ("." for
// that folder itself); false for an id the suite does not know.
bool carpetaDestino(const QString& componente, QString* carpeta)
{
    if (componente == QLatin1String("launcher")) {
        *carpeta = QStringLiteral(".");
        return true;
    }
    const murcano::AppInfo* app = murcano::appPorId(componente);
    // An app without a folder is refused just like an unknown id, so its files have no place to
    // go.
    if (!app || app->carpeta.isEmpty())
        return false;
    *carpeta = app->carpeta;
    return true;
}

// A set-aside file goes once its file is back in place; without it, it is the only copy.
void limpiarViejo(const QString& viejo)
{
    const QByteArray ruta = QFile::encodeName(viejo);
    // Cutting the suffix gives the name the file had: "libx.so.viejo" was "libx.so".
    const QByteArray original = QFile::encodeName(viejo.chopped(Reemplazo::sufijoViejo().size()));
    struct stat info;
    // lstat also finds a link whose target is gone, so such a link still counts as the file being
    // in its place and is not overwritten by the rename.
    if (::lstat(original.constData(), &info) == 0)
        ::unlink(ruta.constData());
    else if (::rename(ruta.constData(), original.constData()) != 0)
        qCWarning(registro) << viejo << "could not be put back:" << strerror(errno);
}

// Hidden names are left out of the walk (QDir lists none without QDir::Hidden), and so is
// everything below them.
void limpiarCarpeta(const QString& carpeta)
{
    // The list is read in full before anything is deleted or renamed, so these changes do not
    // disturb the loop.
    const QFileInfoList entradas = QDir(carpeta).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo& entrada : entradas) {
        if (entrada.isSymLink())
            continue; // a link may lead out of the launcher's folder
        if (entrada.isDir())
            limpiarCarpeta(entrada.filePath());
        else if (entrada.isFile()
                 && entrada.fileName().endsWith(Reemplazo::sufijoViejo(), Qt::CaseInsensitive))
            limpiarViejo(entrada.filePath());
    }
}

} // namespace

Actualizador::Actualizador(const QString& dirApp, const QUrl& manifiesto, const QUrl& descargas,
                           QObject* parent)
    : QObject(parent)
    , dirApp(dirApp)
    , manifiesto(manifiesto)
    , descargas(descargas)
    , red(new QNetworkAccessManager(this))
{
    // A transfer that stalls this long is aborted and its reply finishes with an error, so a
    // silent server cannot leave a check without an ending.
    red->setTransferTimeout(tiempoEsperaMs);
}

// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// complete type to delete it.
Actualizador::~Actualizador() = default;

void Actualizador::verificar()
{
    // The download address is checked here too, so no update is offered that aplicar would then
    // refuse for its scheme. The signal goes out before verificar returns, so callers must connect
    // first.
    if (!manifiesto.isValid() || manifiesto.isEmpty() || manifiesto.scheme() != httpsEsquema
        || descargas.scheme() != httpsEsquema) {
        emit sinActualizaciones();
        return;
    }
    QNetworkRequest peticion(manifiesto);
    // Redirects are followed, but not from https to http.
    peticion.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* respuesta = red->get(peticion);
    connect(respuesta, &QNetworkReply::finished, this,
            [this, respuesta] { alRecibirManifiesto(respuesta); });
}

void Actualizador::alRecibirManifiesto(QNetworkReply* respuesta)
{
    // This runs inside the reply's own signal, so it cannot be deleted outright; it stays readable
    // until control is back in the event loop.
    respuesta->deleteLater();
    // Being offline is not an error for the user: it ends like having nothing to update, and only
    // the log tells the difference.
    if (respuesta->error() != QNetworkReply::NoError) {
        qCInfo(registro) << "manifest:" << respuesta->errorString();
        emit sinActualizaciones();
        return;
    }
    const QList<Actualizacion> pendientes =
        actualizacionesPendientes(versionesLocales(), respuesta->readAll());
    if (pendientes.isEmpty())
        emit sinActualizaciones();
    else
        emit actualizacionesDisponibles(pendientes);
}

void Actualizador::aplicar(const QList<Actualizacion>& pendientes)
{
    // The new list replaces the queue and is not added to it: with A in progress and B waiting, a
    // call with C goes on to C and drops B. An empty list ends the run after A.
    cola = pendientes;
    // A run already going takes the new queue after its current component.
    if (m_enMarcha)
        return;
    m_enMarcha = true;
    aplicarSiguiente();
}

void Actualizador::continuar()
{
    // Queued: the step that just ended may still be on the stack.
    QMetaObject::invokeMethod(this, &Actualizador::aplicarSiguiente, Qt::QueuedConnection);
}

// For failures before a download starts. Only this component is lost; the rest of the queue still
// gets its turn.
void Actualizador::fallarComponente(const QString& mensaje)
{
    emit error(mensaje);
    continuar();
}

void Actualizador::aplicarSiguiente()
{
    if (cola.isEmpty()) {
        // Cleared before the signal, so a slot connected to terminado may call aplicar and start a
        // new run.
        m_enMarcha = false;
        emit terminado();
        return;
    }
    // Kept as a member because the download outlives this call, and alDescargar needs to know what
    // it was for.
    m_enCurso = cola.takeFirst();
    const QString& componente = m_enCurso.componente;
    const QUrl direccion = direccionPaquete(descargas, componente, m_enCurso.nueva);
    // An empty address has no scheme and is refused here as well.
    if (direccion.scheme() != httpsEsquema) {
        fallarComponente(tr("No se pudo descargar %1 %2: %3")
                             .arg(componente, m_enCurso.nueva, tr("la dirección no es https")));
        return;
    }

    m_temporal = std::make_unique<QTemporaryDir>();
    const QString paquete = m_temporal->filePath(componente + QStringLiteral(".zip"));
    // The id becomes part of a file name, so it must not lead elsewhere: "../x" or "a/b" would put
    // the ZIP in another folder than the temporary one, and the comparison of folders refuses
    // both.
    if (!m_temporal->isValid() || QFileInfo(paquete).absolutePath() != m_temporal->path()) {
        m_temporal.reset();
        fallarComponente(tr("No se pudo guardar la descarga de %1.").arg(componente));
        return;
    }
    m_descarga = new DescargaPaquete(red, direccion, paquete, this);
    connect(m_descarga, &DescargaPaquete::terminada, this, &Actualizador::alDescargar);
    m_descarga->iniciar();
}

void Actualizador::alDescargar()
{
    const QString componente = m_enCurso.componente;
    const QString nueva = m_enCurso.nueva;
    // The result is read before the download object is let go. deleteLater is needed since this
    // slot runs from that object's own signal.
    const DescargaPaquete::Resultado resultado = m_descarga->resultado();
    const QString detalle = m_descarga->detalle();
    m_descarga->deleteLater();
    m_descarga = nullptr;

    QString mensaje;
    if (resultado == DescargaPaquete::Resultado::ErrorRed) {
        mensaje = tr("No se pudo descargar %1 %2: %3").arg(componente, nueva, detalle);
    } else if (resultado != DescargaPaquete::Resultado::Completa) {
        qCInfo(registro) << componente << "package not saved:" << detalle;
        mensaje = tr("No se pudo guardar la descarga de %1.").arg(componente);
    } else {
        const QString paquete = m_temporal->filePath(componente + QStringLiteral(".zip"));
        // The package is unpacked into a subfolder, so the ZIP beside it is not taken for one of
        // the files to install.
        const QString contenido = m_temporal->filePath(QStringLiteral("contenido"));
        QString motivo;
        if (!QDir().mkdir(contenido) || !extraerPaquete(paquete, contenido, &motivo)) {
            qCInfo(registro) << componente << "package refused:" << motivo;
            mensaje = tr("No se pudo extraer el paquete de %1.").arg(componente);
        } else {
            QFile::remove(paquete); // halves the disk the step needs
            if (!reemplazarComponente(componente, contenido))
                mensaje = tr("No se pudo reemplazar los archivos de %1.").arg(componente);
        }
    }
    // The unpacked files are needed until the replacement has ended, whichever way, so the folder
    // goes only now.
    m_temporal.reset();

    if (mensaje.isEmpty())
        emit componenteActualizado(componente, nueva);
    else
        emit error(mensaje);
    continuar();
}

bool Actualizador::reemplazarComponente(const QString& componente, const QString& origen)
{
    QString carpeta;
    if (!carpetaDestino(componente, &carpeta)) {
        qCInfo(registro) << componente << "is not a component of the suite";
        return false;
    }
    // "versiones.json" is written only once every file is in place; when it cannot be, the
    // files go back, so the record and the install never disagree.
    Reemplazo reemplazo(origen, dirApp, carpeta, componente, m_enCurso.nueva);
    reemplazo.fijarTrasPaso(m_paso);
    QString motivo;
    // The three steps depend on each other and stop at the first that fails, which leaves its
    // reason in motivo. A failure in any of them leads to the same undo.
    if (!reemplazo.preparar(&motivo) || !reemplazo.intercambiar(&motivo) || !reemplazo.confirmar(&motivo)) {
        qCInfo(registro) << componente << "not replaced:" << motivo;
        QString vuelta;
        // A failed undo is only logged here, and the component still counts as failed.
        // recuperarInstalacion deals with what remains at the next start.
        if (!reemplazo.deshacer(&vuelta))
            qCWarning(registro) << componente << "left for the next start:" << vuelta;
        return false;
    }
    return true;
}

QMap<QString, QString> Actualizador::versionesLocales() const
{
    return leerVersiones(dirApp);
}

void Actualizador::recuperarInstalacion(const QString& dirApp, const TrasPaso& paso)
{
    QString motivo;
    if (!Reemplazo::recuperar(dirApp, &motivo, paso))
        qCWarning(registro) << "an interrupted update is left as it is:" << motivo;
    // Comes second because it does nothing while a journal exists; a recovery that succeeds clears
    // the way for it.
    limpiarRestos(dirApp);
}

void Actualizador::limpiarRestos(const QString& dirApp)
{
    // Its files are in the middle of a move that only the recovery may end.
    if (DiarioActualizacion::existe(dirApp))
        return;
    limpiarCarpeta(dirApp);
}

} // namespace tolvara
