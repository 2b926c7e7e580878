/*
 * Checks the Spanish reasons FailureReason gives for failed file access and failed downloads. The
 * of() test feeds it system texts and error codes from a table, while ofReply() makes real
 * requests through replyReason(), to a local server or to a port where nobody listens. Each slot
 * ending in _data fills the table that its partner reads with QFETCH, one run per row.
 */
#include "common/failurereason.h"
#include "testsupport/loopbackhttpserver.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <cerrno>
#include <memory>

using orvane::FailureReason;
using Access = FailureReason::Access;

// Test columns are stored by metatype, so addColumn and QFETCH need the enum declared as one.
Q_DECLARE_METATYPE(FailureReason::Access)

namespace {

// What a finished GET of `url` says went wrong.
QString replyReason(const QUrl& url)
{
    // Declared before the reply so that it is destroyed after it: a manager that went first would
    // delete its child reply, and the unique_ptr would then delete it again.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The wait runs the event loop that the request needs. After 20 seconds without an end the
    // function returns a text that no row expects, so the test fails instead of hanging.
    if (!finished.wait(20000))
        return QStringLiteral("<no answer>");
    return FailureReason::ofReply(*reply);
}

} // namespace

class FailureReasonTest : public QObject
{
    Q_OBJECT

private slots:
    void of_data()
    {
        QTest::addColumn<Access>("access");
        QTest::addColumn<QString>("systemText");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");

        // The system's texts as Qt passes them on (QFileDevice::errorString).
        QTest::newRow("missing, reading") << Access::Read << qt_error_string(ENOENT) << 0
                                          << "no existe";
        // The same error reads differently by access. On a read, ENOENT says the file is absent; a
        // save creates its file, so there it is the folder that is missing.
        QTest::newRow("missing, writing") << Access::Write << qt_error_string(ENOENT) << 0
                                          << "la carpeta no existe";
        QTest::newRow("no permission, reading") << Access::Read << qt_error_string(EACCES) << 0
                                                << "no hay permiso para leerlo";
        QTest::newRow("no permission, writing") << Access::Write << qt_error_string(EACCES)
                                                << 0 << "no hay permiso para escribir";
        QTest::newRow("a folder") << Access::Read << qt_error_string(EISDIR) << 0
                                  << "es una carpeta";
        QTest::newRow("disk full") << Access::Write << qt_error_string(ENOSPC) << 0
                                   << "el disco está lleno";
        QTest::newRow("read-only disk") << Access::Write << qt_error_string(EROFS) << 0
                                        << "el disco es de solo lectura";
        QTest::newRow("disk error, reading") << Access::Read << qt_error_string(EIO) << 0
                                             << "el disco dio un error al leer";
        // Qt keeps no text after a short write: the code read right after it tells.
        QTest::newRow("short write, file too large") << Access::Write << "Unknown error"
                                                     << int(EFBIG)
                                                     << "el archivo no cabe en el disco";
        // Text and code disagree here: the text says EACCES, the code says ENOSPC, and the reason
        // expected is the one of the text.
        QTest::newRow("the text outranks the code")
            << Access::Write << qt_error_string(EACCES) << int(ENOSPC) << "no hay permiso para escribir";
        // A code of an open or a rename is not trusted alone: errno may be stale.
        QTest::newRow("an open's code alone") << Access::Read << QString() << int(ENOENT)
                                              << "error desconocido";
        // An error without a clause of its own is reported by number. The expected text is built
        // from ECONNRESET because its value differs between platforms.
        QTest::newRow("another system error")
            << Access::Read << qt_error_string(ECONNRESET) << 0
            << QStringLiteral("error %1 del sistema").arg(ECONNRESET);
        // A text in the user's language (Windows words its own) stays, as a clause.
        QTest::newRow("a Spanish text") << Access::Write << "Acceso denegado." << 0
                                        << "acceso denegado";
        // A clause already in lower case and without a full stop comes back unchanged; the row
        // above has both altered.
        QTest::newRow("our own clause") << Access::Write << "no se pudieron escribir los datos"
                                        << 0 << "no se pudieron escribir los datos";
    }

    void of()
    {
        QFETCH(Access, access);
        QFETCH(QString, systemText);
        QFETCH(int, code);
        QFETCH(QString, reason);
        QCOMPARE(FailureReason::of(access, systemText, code), reason);
    }

    void ofReply_data()
    {
        QTest::addColumn<int>("status"); // 0: no server at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("not found") << 404 << "el servidor no tiene ese archivo (HTTP 404)";
        QTest::newRow("forbidden") << 403 << "el servidor no da acceso (HTTP 403)";
        QTest::newRow("server error") << 500 << "el servidor tuvo un error (HTTP 500)";
        QTest::newRow("unavailable") << 503 << "el servidor tuvo un error (HTTP 503)";
        QTest::newRow("nobody listening") << 0 << "el servidor no acepta la conexión";
    }

    void ofReply()
    {
        QFETCH(int, status);
        QFETCH(QString, reason);
        QUrl url;
        testsupport::LoopbackHttpServer server;
        if (status > 0) {
            QVERIFY(server.start());
            server.route(QStringLiteral("/catalogo.json"),
                         testsupport::HttpReply::json("{}", status));
            url = server.baseUrl();
        } else {
            // A port that was free a moment ago and has nobody on it now.
            QTcpServer probe;
            // No port is given, so the system picks a free one. Once the probe is closed, a
            // connection to that port is refused.
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            // The port has to be read before close(), after which serverPort() gives 0.
            url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
            probe.close();
        }
        // Both cases ask for the same path, the one routed above, so that a started server answers
        // with the status of the row.
        url.setPath(QStringLiteral("/catalogo.json"));
        QCOMPARE(replyReason(url), reason);
    }
};

int runFailureReasonTests(int argc, char** argv)
{
    FailureReasonTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_failurereason.moc"
