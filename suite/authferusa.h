#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace murcano {

// Client of the school service Ferusa: a reachability ping and the sign-in of one member.
// Credentials go only over https, or plain http to this machine.
class AuthFerusa : public QObject
{
    Q_OBJECT

public:
    AuthFerusa(const QUrl& base, QObject* parent);

    void verificarConexion();
    void login(const QString& usuario, const QString& clave);

    // https anywhere; plain http only to this machine (127.0.0.0/8, ::1, "localhost").
    static bool direccionPermitida(const QUrl& url);

    // Tests shorten the transfer time-outs (8000 ms for the sign-in, 3000 ms for the ping).
    void setTiemposEsperaParaPruebas(int loginMs, int pingMs);

signals:
    void disponible(bool hayConexion);
    void loginExitoso(const QString& token, const QString& id, const QString& nombre);
    void loginFallido(const QString& motivo);

private:
    QUrl direccion(const QString& endpoint) const;

    const QUrl m_base;
    QNetworkAccessManager* m_red;
    int m_esperaPingMs = 3000;
};

} // namespace murcano
