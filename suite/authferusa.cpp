#include "authferusa.h"

#include "common/jsonread.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace murcano {

// The password must not cross the network in the clear: https anywhere, plain http only
// to this machine (a service on the same computer, the tests).
bool AuthFerusa::direccionPermitida(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString esquema = url.scheme().toLower();
    if (esquema == QLatin1String("https"))
        return true;
    if (esquema != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}

AuthFerusa::AuthFerusa(const QUrl& base, QObject* parent)
    : QObject(parent)
    , m_base(base)
    , m_red(new QNetworkAccessManager(this))
{
    m_red->setTransferTimeout(8000);
    // A redirect may only stay on the same scheme, host and port: the credentials never
    // follow it anywhere else.
    m_red->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

void AuthFerusa::setTiemposEsperaParaPruebas(int loginMs, int pingMs)
{
    m_red->setTransferTimeout(loginMs);
    m_esperaPingMs = pingMs;
}

QUrl AuthFerusa::direccion(const QString& endpoint) const
{
    QUrl url = m_base;
    url.setPath(m_base.path(QUrl::FullyDecoded) + endpoint, QUrl::DecodedMode);
    return url;
}

void AuthFerusa::verificarConexion()
{
    // An address the sign-in would refuse is as good as unreachable.
    if (!m_base.isValid() || m_base.isEmpty() || !direccionPermitida(m_base)) {
        emit disponible(false);
        return;
    }
    QNetworkRequest peticion(direccion(QStringLiteral("/api/ping")));
    peticion.setTransferTimeout(m_esperaPingMs);
    QNetworkReply* respuesta = m_red->get(peticion);
    connect(respuesta, &QNetworkReply::finished, this, [this, respuesta] {
        respuesta->deleteLater();
        emit disponible(respuesta->error() == QNetworkReply::NoError);
    });
}

void AuthFerusa::login(const QString& usuario, const QString& clave)
{
    const QUrl url = direccion(QStringLiteral("/api/sesiones"));
    if (!direccionPermitida(url)) {
        // Nothing is sent; the answer still arrives later, as a network failure would.
        QMetaObject::invokeMethod(
            this, [this] { emit loginFallido(tr("No se pudo conectar con Ferusa.")); },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest peticion(url);
    peticion.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    const QJsonObject cuerpo{{QLatin1String("usuario"), usuario}, {QLatin1String("clave"), clave}};
    QNetworkReply* respuesta =
        m_red->post(peticion, QJsonDocument(cuerpo).toJson(QJsonDocument::Compact));
    connect(respuesta, &QNetworkReply::finished, this, [this, respuesta] {
        respuesta->deleteLater();
        if (respuesta->error() != QNetworkReply::NoError) {
            const int estado =
                respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            emit loginFallido(estado == 401 ? tr("Usuario o contraseña incorrectos.")
                                            : tr("No se pudo conectar con Ferusa."));
            return;
        }
        const QJsonObject json = QJsonDocument::fromJson(respuesta->readAll()).object();
        const QString token = jsonread::toString(json.value(QLatin1String("token")));
        if (token.isEmpty()) {
            emit loginFallido(tr("Respuesta inválida del servidor."));
            return;
        }
        emit loginExitoso(token, jsonread::toString(json.value(QLatin1String("id"))),
                          jsonread::toString(json.value(QLatin1String("nombre"))));
    });
}

} // namespace murcano
