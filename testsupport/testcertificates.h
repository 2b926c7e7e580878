#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

class QAbstractHttpServer;

namespace testsupport {

// A throw-away certificate authority and a server certificate for 127.0.0.1 signed by it,
// made by the openssl program at test time in a temporary folder. Two objects make two
// unrelated authorities, which is how a test gets a certificate its client must refuse.
class TestCertificates
{
public:
    explicit TestCertificates(const QString& authorityName = QStringLiteral("Orvane Test CA"));

    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }

    QSslCertificate authority() const { return m_authority; }
    QSslCertificate serverCertificate() const { return m_serverCertificate; }
    QSslKey serverKey() const { return m_serverKey; }

    // Adds the authority to the default TLS configuration, so every network request made
    // afterwards in this process trusts it (on top of the system's authorities).
    void trustByDefault() const;

    // Makes `server` speak TLS with this certificate; call before it starts listening.
    void serve(QAbstractHttpServer& server) const;

private:
    bool run(const QStringList& arguments);

    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_error;
    QSslCertificate m_authority;
    QSslCertificate m_serverCertificate;
    QSslKey m_serverKey;
};

} // namespace testsupport
