/*
 * Makes a certificate authority and a server certificate with the openssl program, then loads them
 * into Qt objects. The constructor does all the work: it writes an extension file, calls run()
 * three times and reads the results back from the temporary folder. m_valid turns true only at the
 * very end, so an early return leaves the object invalid with the reason in m_error.
 * trustByDefault() and serve() merely hand the loaded objects to Qt, so check isValid() before
 * using them.
 */
#include "testcertificates.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>

namespace testsupport {

namespace {

// A file that cannot be opened gives empty bytes, which become a null certificate or key and are
// caught by the null check in the constructor.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TestCertificates::TestCertificates(const QString& authorityName)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString dir = m_dir.path() + QLatin1Char('/');
    // The extensions go in at signing, because openssl x509 -req does not by default copy them
    // from a request. Clients match an IP address against subjectAltName, not against the common
    // name.
    QFile extensions(dir + QStringLiteral("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly)
        || extensions.write("subjectAltName=IP:127.0.0.1\n"
                            "basicConstraints=critical,CA:FALSE\n"
                            "keyUsage=critical,digitalSignature,keyEncipherment\n"
                            "extendedKeyUsage=serverAuth\n") < 0) {
        m_error = extensions.errorString();
        return;
    }
    // Closing flushes the text to disk before openssl reads it through -extfile.
    extensions.close();

    // EC keys: fast to make, and every TLS stack accepts them.
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"),
                               QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"),
                               QStringLiteral("-nodes")};
    // The order matters: the self-signed authority comes first, then the server key and its
    // request, and last the signing, which reads the output of both. The first failure stops the
    // chain, and run() has already set m_error.
    if (!run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
             + QStringList{QStringLiteral("-keyout"), dir + QStringLiteral("ca.key"),
                           QStringLiteral("-out"), dir + QStringLiteral("ca.pem"),
                           QStringLiteral("-days"), QStringLiteral("2"),
                           QStringLiteral("-subj"), QStringLiteral("/CN=") + authorityName,
                           QStringLiteral("-addext"),
                           QStringLiteral("basicConstraints=critical,CA:TRUE"),
                           QStringLiteral("-addext"),
                           QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")})
        || !run(QStringList{QStringLiteral("req")} + ecKey
                + QStringList{QStringLiteral("-keyout"), dir + QStringLiteral("server.key"),
                              QStringLiteral("-out"), dir + QStringLiteral("server.csr"),
                              QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
        || !run({QStringLiteral("x509"), QStringLiteral("-req"),
                 QStringLiteral("-in"), dir + QStringLiteral("server.csr"),
                 QStringLiteral("-CA"), dir + QStringLiteral("ca.pem"),
                 QStringLiteral("-CAkey"), dir + QStringLiteral("ca.key"),
                 QStringLiteral("-CAcreateserial"),
                 QStringLiteral("-out"), dir + QStringLiteral("server.pem"),
                 QStringLiteral("-days"), QStringLiteral("2"),
                 QStringLiteral("-extfile"), dir + QStringLiteral("server.ext")}))
        return;

    m_authority = QSslCertificate(readAll(dir + QStringLiteral("ca.pem")), QSsl::Pem);
    m_serverCertificate = QSslCertificate(readAll(dir + QStringLiteral("server.pem")), QSsl::Pem);
    // The algorithm must be given as Ec to match the -newkey ec option above.
    m_serverKey = QSslKey(readAll(dir + QStringLiteral("server.key")), QSsl::Ec, QSsl::Pem);
    if (m_authority.isNull() || m_serverCertificate.isNull() || m_serverKey.isNull()) {
        m_error = QStringLiteral("openssl made files Qt cannot read");
        return;
    }
    m_valid = true;
}

bool TestCertificates::run(const QStringList& arguments)
{
    QProcess openssl;
    // Merging stderr into stdout lets the single readAll() below pick up openssl's messages for
    // the error text.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // A program that cannot be started also ends here, since waitForFinished() then returns false;
    // so does a run of more than 60 seconds.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2 %3")
                      .arg(arguments.value(0), openssl.errorString(),
                           QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

void TestCertificates::trustByDefault() const
{
    // This is a copy, so the added authority has no effect until the copy is set as the default
    // again. Nothing here takes it back out later.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(m_authority);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void TestCertificates::serve(QAbstractHttpServer& server) const
{
    server.sslSetup(m_serverCertificate, m_serverKey);
}

} // namespace testsupport
