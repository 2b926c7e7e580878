/*
 * Streams one network reply into a file that must not exist yet, counting bytes against a maximum.
 * Reply signals drive it: headers allow an early refusal, each arrival is written out, and the end
 * of the reply drains the rest and closes the file. Every outcome passes through one closing
 * method, which records the first result and queues the final signal.
 */
#include "descargapaquete.h"

#include "tolvaratr.h"

#include "common/failurereason.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tolvara {

namespace {

// Keeps the network layer from buffering far ahead of the disk.
constexpr qint64 bufferDeLectura = 1024 * 1024;

} // namespace

DescargaPaquete::DescargaPaquete(QNetworkAccessManager* red, const QUrl& direccion,
                                 const QString& archivo, QObject* parent, qint64 tamanoMaximo)
    : QObject(parent)
    , m_red(red)
    , m_direccion(direccion)
    , m_archivo(archivo)
    , m_tamanoMaximo(tamanoMaximo)
{
}

DescargaPaquete::~DescargaPaquete()
{
    if (m_respuesta) {
        // Disconnected first because abort() emits finished at once, which would run a slot on an
        // object being destroyed.
        m_respuesta->disconnect(this);
        m_respuesta->abort();
        m_respuesta->deleteLater();
    }
}

void DescargaPaquete::iniciar()
{
    // NewOnly fails when the file already exists. The failure is queued so that the caller gets
    // its signal after this call has returned.
    if (!m_archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QString detalle = m_archivo.errorString();
        QMetaObject::invokeMethod(
            this, [this, detalle] { terminar(Resultado::ErrorGuardado, detalle); },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest peticion(m_direccion);
    peticion.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::NoLessSafeRedirectPolicy);
    m_respuesta = m_red->get(peticion);
    m_respuesta->setReadBufferSize(bufferDeLectura);
    connect(m_respuesta, &QNetworkReply::metaDataChanged, this, &DescargaPaquete::revisarCabeceras);
    connect(m_respuesta, &QNetworkReply::readyRead, this, [this] { guardarRecibido(); });
    connect(m_respuesta, &QNetworkReply::finished, this, &DescargaPaquete::alTerminarRespuesta);
}

void DescargaPaquete::revisarCabeceras()
{
    // Refuses an oversized package before its body is stored. The header may be missing, so the
    // received bytes are counted as well.
    const QVariant largo = m_respuesta->header(QNetworkRequest::ContentLengthHeader);
    if (largo.isValid() && largo.toLongLong() > m_tamanoMaximo)
        terminar(Resultado::ErrorRed, tr("el paquete supera el tamaño máximo"));
}

bool DescargaPaquete::guardarRecibido()
{
    // terminar clears m_respuesta, hence the test on each round. False means that the download has
    // already been ended with an error.
    while (m_respuesta && m_respuesta->bytesAvailable() > 0) {
        const QByteArray trozo = m_respuesta->read(bufferDeLectura);
        m_recibidos += trozo.size();
        if (m_recibidos > m_tamanoMaximo) {
            terminar(Resultado::ErrorRed, tr("el paquete supera el tamaño máximo"));
            return false;
        }
        if (m_archivo.write(trozo) != trozo.size()) {
            terminar(Resultado::ErrorGuardado, m_archivo.errorString());
            return false;
        }
    }
    return true;
}

void DescargaPaquete::alTerminarRespuesta()
{
    if (m_resultado != Resultado::EnCurso)
        return;
    if (m_respuesta->error() != QNetworkReply::NoError) {
        terminar(Resultado::ErrorRed, orvane::FailureReason::ofReply(*m_respuesta));
        return;
    }
    // Data can still be waiting in the reply when it finishes; it must reach the file before the
    // result is decided.
    if (!guardarRecibido())
        return;
    // QFile buffers its writes, so a full disk may show only at the flush or the close; both are
    // checked before reporting success.
    if (!m_archivo.flush()) {
        terminar(Resultado::ErrorGuardado, m_archivo.errorString());
        return;
    }
    m_archivo.close();
    if (m_archivo.error() != QFileDevice::NoError) {
        terminar(Resultado::ErrorGuardado, m_archivo.errorString());
        return;
    }
    terminar(Resultado::Completa);
}

void DescargaPaquete::terminar(Resultado resultado, const QString& detalle)
{
    // The first outcome wins; a later call cannot replace it or emit the signal again.
    if (m_resultado != Resultado::EnCurso)
        return;
    m_resultado = resultado;
    m_detalle = detalle;
    m_archivo.close();
    if (m_respuesta) {
        QNetworkReply* respuesta = m_respuesta;
        m_respuesta = nullptr;
        respuesta->disconnect(this);
        // Not from inside the reply's own signal: Qt would report the end twice.
        if (respuesta->isRunning())
            QMetaObject::invokeMethod(respuesta, &QNetworkReply::abort, Qt::QueuedConnection);
        respuesta->deleteLater();
    }
    // Queued, so the owner may delete this object from its slot.
    QMetaObject::invokeMethod(this, &DescargaPaquete::terminada, Qt::QueuedConnection);
}

} // namespace tolvara
