/*
 * Compares the versions recorded on disk with those in a downloaded manifest and installs the
 * chosen components one at a time. verificar only reports; aplicar fills cola, and
 * aplicarSiguiente takes one entry, starts its download and returns to the event loop. alDescargar
 * then unpacks, swaps the files, records the version and calls continuar, which queues the next
 * round until cola is empty. m_temporal, m_descarga and m_reemplazo belong to the component in
 * progress, so two components never overlap. A failed component is reported through error and the
 * run goes on with the next.
 */
#include "actualizador.h"

#include "descargapaquete.h"
#include "direccionpaquete.h"
#include "extraerpaquete.h"
#include "reemplazo.h"

#include "common/jsonread.h"
#include "common/savefile.h"
#include "suite/catalogo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

namespace tolvara {

namespace {

Q_LOGGING_CATEGORY(registro, "tolvara.actualizador")

const QString httpsEsquema = QStringLiteral("https");

QString archivoVersiones(const QString& dirApp)
{
    return QDir(dirApp).filePath(QStringLiteral("versiones.json"));
}

// The folder a component's package mirrors; false for an id the suite does not know.
bool carpetaDestino(const QString& dirApp, const QString& componente, QString* carpeta)
{
    // The launcher is tested before the catalogue is asked. With dirApp "/opt/t", an app whose
    // folder is "x" gets "/opt/t/x", and one whose folder is "." shares "/opt/t" with the
    // launcher.
    if (componente == QLatin1String("launcher")) {
        *carpeta = dirApp;
        return true;
    }
    const murcano::AppInfo* app = murcano::appPorId(componente);
    if (!app || app->carpeta.isEmpty())
        return false;
    *carpeta = app->carpeta == QLatin1String(".") ? dirApp : QDir(dirApp).filePath(app->carpeta);
    return true;
}

// Hidden names are left out of the walk (QDir lists none without QDir::Hidden), and so is
// everything below them.
void limpiarCarpeta(const QString& carpeta)
{
    const QFileInfoList entradas = QDir(carpeta).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo& entrada : entradas) {
        if (entrada.isSymLink())
            continue; // a link may lead out of the launcher's folder
        if (entrada.isDir())
            limpiarCarpeta(entrada.filePath());
        else if (entrada.isFile()
                 && entrada.fileName().endsWith(Reemplazo::sufijoViejo(), Qt::CaseInsensitive))
            QFile::remove(entrada.filePath());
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
    red->setTransferTimeout(tiempoEsperaMs);
}

// Defined here, where QTemporaryDir and Reemplazo are complete types: the header only declares
// them, and unique_ptr needs the full type to delete.
Actualizador::~Actualizador() = default;

void Actualizador::verificar()
{
    // An unusable address counts as "no updates". descargas is tested here too, so nothing is
    // offered that aplicarSiguiente would refuse for its scheme. The signal leaves before
    // verificar returns, so it must be connected beforehand.
    if (!manifiesto.isValid() || manifiesto.isEmpty() || manifiesto.scheme() != httpsEsquema
        || descargas.scheme() != httpsEsquema) {
        emit sinActualizaciones();
        return;
    }
    QNetworkRequest peticion(manifiesto);
    peticion.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* respuesta = red->get(peticion);
    connect(respuesta, &QNetworkReply::finished, this,
            [this, respuesta] { alRecibirManifiesto(respuesta); });
}

void Actualizador::alRecibirManifiesto(QNetworkReply* respuesta)
{
    // Runs inside the reply's own signal, so deletion waits for the event loop; the reply stays
    // readable until then.
    respuesta->deleteLater();
    if (respuesta->error() != QNetworkReply::NoError) {
        qCInfo(registro) << "manifest:" << respuesta->errorString();
        emit sinActualizaciones();
        return;
    }
    // Text that is not a JSON object gives an empty object, with no version for any component.
    const QJsonObject remoto = QJsonDocument::fromJson(respuesta->readAll()).object();

    QList<Actualizacion> pendientes;
    // The loop runs over the local record: a component named only by the manifest is not offered.
    // With launcher 1.0 and x 2.0 here and launcher 1.1, x 2.0 and y 3.0 there, just launcher is
    // pending.
    const QMap<QString, QString> locales = versionesLocales();
    for (auto it = locales.cbegin(); it != locales.cend(); ++it) {
        const QString nueva = jsonread::toString(remoto.value(it.key()));
        // Any difference counts: an older version on the server is offered too.
        if (nueva.isEmpty() || nueva == it.value())
            continue;
        pendientes.append(Actualizacion{it.key(), it.value(), nueva});
    }
    if (pendientes.isEmpty())
        emit sinActualizaciones();
    else
        emit actualizacionesDisponibles(pendientes);
}

void Actualizador::aplicar(const QList<Actualizacion>& pendientes)
{
    // The new list replaces what was still waiting, it is not added to it. An empty list on an
    // idle object goes straight to terminado.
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

void Actualizador::fallarComponente(const QString& mensaje)
{
    emit error(mensaje);
    continuar();
}

void Actualizador::aplicarSiguiente()
{
    if (cola.isEmpty()) {
        // Cleared before the signal, so a slot of terminado can call aplicar and start a new run.
        m_enMarcha = false;
        emit terminado();
        return;
    }
    m_enCurso = cola.takeFirst();
    const QString& componente = m_enCurso.componente;
    const QUrl direccion = direccionPaquete(descargas, componente, m_enCurso.nueva);
    if (direccion.scheme() != httpsEsquema) {
        fallarComponente(tr("No se pudo descargar %1 %2: %3")
                             .arg(componente, m_enCurso.nueva, tr("la dirección no es https")));
        return;
    }

    m_temporal = std::make_unique<QTemporaryDir>();
    const QString paquete = m_temporal->filePath(componente + QStringLiteral(".zip"));
    // The id becomes a file name, so it must stay directly in the temporary folder: "a/b" or
    // "../b" would give another absolutePath and the component is refused.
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
    const DescargaPaquete::Resultado resultado = m_descarga->resultado();
    const QString detalle = m_descarga->detalle();
    // deleteLater, since this slot runs from the download's own signal; resultado and detalle were
    // copied out first.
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
        const QString contenido = m_temporal->filePath(QStringLiteral("contenido"));
        QString motivo;
        if (!QDir().mkdir(contenido) || !extraerPaquete(paquete, contenido, &motivo)) {
            qCInfo(registro) << componente << "package refused:" << motivo;
            mensaje = tr("No se pudo extraer el paquete de %1.").arg(componente);
        } else {
            QFile::remove(paquete); // halves the disk the step needs
            // "versiones.json" is written only once every file is in place; when it cannot
            // be, the files go back so the record and the install never disagree.
            if (!reemplazarComponente(componente, contenido)
                || !guardarVersionLocal(componente, nueva)) {
                mensaje = tr("No se pudo reemplazar los archivos de %1.").arg(componente);
                // Dropping it without confirmar is what puts the old files back; after a failed
                // replacement it is already null.
                m_reemplazo.reset();
            } else {
                m_reemplazo->confirmar();
                m_reemplazo.reset();
            }
        }
    }
    // Deletes the package and the unpacked files, so it comes after the replacement is settled:
    // contenido is its source.
    m_temporal.reset();

    if (mensaje.isEmpty())
        emit componenteActualizado(componente, nueva);
    else
        emit error(mensaje);
    continuar();
}

// On true, m_reemplazo holds a swap that is not yet confirmed, and the caller must end it with
// confirmar or reset; on false it is null.
bool Actualizador::reemplazarComponente(const QString& componente, const QString& origen)
{
    QString carpeta;
    if (!carpetaDestino(dirApp, componente, &carpeta)) {
        qCInfo(registro) << componente << "is not a component of the suite";
        return false;
    }
    m_reemplazo = std::make_unique<Reemplazo>(origen, carpeta);
    QString motivo;
    if (!m_reemplazo->preparar(&motivo) || !m_reemplazo->intercambiar(&motivo)) {
        qCInfo(registro) << componente << "not replaced:" << motivo;
        m_reemplazo.reset();
        return false;
    }
    return true;
}

// Gives an empty map when the file cannot be opened or is not a JSON object, and verificar then
// finds nothing to offer. QMap sorts by key, which is also the order of the pending list.
QMap<QString, QString> Actualizador::versionesLocales() const
{
    QMap<QString, QString> versiones;
    QFile archivo(archivoVersiones(dirApp));
    if (!archivo.open(QIODevice::ReadOnly))
        return versiones;
    const QJsonObject objeto = QJsonDocument::fromJson(archivo.readAll()).object();
    for (auto it = objeto.constBegin(); it != objeto.constEnd(); ++it)
        versiones.insert(it.key(), jsonread::toString(it.value()));
    return versiones;
}

bool Actualizador::guardarVersionLocal(const QString& componente, const QString& version)
{
    QMap<QString, QString> versiones = versionesLocales();
    versiones.insert(componente, version);
    QJsonObject objeto;
    for (auto it = versiones.cbegin(); it != versiones.cend(); ++it)
        objeto.insert(it.key(), it.value());
    QString motivo;
    if (!orvane::saveFile(archivoVersiones(dirApp), QJsonDocument(objeto).toJson(QJsonDocument::Indented),
                          &motivo)) {
        qCInfo(registro) << "versiones.json not saved:" << motivo;
        return false;
    }
    return true;
}

void Actualizador::limpiarRestos(const QString& dirApp)
{
    limpiarCarpeta(dirApp);
}

} // namespace tolvara
