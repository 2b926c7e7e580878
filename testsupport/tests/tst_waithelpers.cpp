/*
 * Tests two helpers against real effects instead of mocks: the count of unfinished network
 * requests below an object, and the setting of a file's or folder's modification time. The first
 * test runs a loopback server with one route that stalls and one that answers, so it decides which
 * request ends and when. The second runs once for a file and once for a folder, each in a
 * temporary directory of its own.
 */
#include "testsupport/filetime.h"
#include "testsupport/loopbackhttpserver.h"
#include "testsupport/requestsinflight.h"
#include "testsupport/testselect.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The helpers that replace fixed waits: both are only worth using while they see what
// they claim to see.
class WaitHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    void requestsInFlight_countsARequestFromTheMomentItIsMade()
    {
        // Given a server that never answers and a manager below an owner
        testsupport::LoopbackHttpServer server;
        server.route(QStringLiteral("/lento"), testsupport::HttpReply::stalled());
        server.route(QStringLiteral("/rapido"), testsupport::HttpReply::json("{}"));
        QVERIFY(server.start());
        QObject owner;
        // The helper is given only the owner, so the manager has to be its child for the requests
        // to be found.
        auto* manager = new QNetworkAccessManager(&owner);
        QCOMPARE(testsupport::requestsInFlight(&owner), 0);

        // When two requests are made, then before any event loop both count
        QUrl slow = server.baseUrl();
        slow.setPath(QStringLiteral("/lento"));
        QUrl quick = server.baseUrl();
        quick.setPath(QStringLiteral("/rapido"));
        // No event loop runs between these calls and the count, so neither reply can have finished
        // yet, however fast the server is.
        QNetworkReply* stalled = manager->get(QNetworkRequest(slow));
        QNetworkReply* answered = manager->get(QNetworkRequest(quick));
        QCOMPARE(testsupport::requestsInFlight(&owner), 2);

        // and once one is answered, only the other does
        QSignalSpy finished(answered, &QNetworkReply::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(testsupport::requestsInFlight(&owner), 1);
        // The stalled request would not end by itself. abort() emits finished before it returns,
        // so the count must drop with no further waiting.
        stalled->abort();
        QCOMPARE(testsupport::requestsInFlight(&owner), 0);
    }

    void setModificationTime_fileAndFolder_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }

    void setModificationTime_fileAndFolder()
    {
        QFETCH(bool, folder);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("entrada"));
        if (folder) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("contenido");
        }
        // An hour back cannot be mistaken for the time the entry was just created with, so a
        // helper that did nothing would fail. QDateTime compares down to the millisecond, so the
        // fraction of the second counts too.
        const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600).addMSecs(250);

        QVERIFY(testsupport::setModificationTime(path, earlier));

        QCOMPARE(QFileInfo(path).lastModified(), earlier);
        // The entry must still be of the kind it was, not replaced by something else that carries
        // the right time.
        QCOMPARE(QFileInfo(path).isDir(), folder);
        // A missing path has to be reported as a failure.
        QVERIFY(!testsupport::setModificationTime(dir.filePath(QStringLiteral("falta")), earlier));
    }
};

// Returns the number of failures, or 0 without running anything when the command line names only
// functions of other suites.
int runWaitHelpersTests(int argc, char** argv)
{
    WaitHelpersTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_waithelpers.moc"
