/*
 * Drives ContentCatalog against a loopback HTTP server that init() starts and fills with the
 * fixture files before each test or data row, and cleanup() drops. A test builds its own catalogue
 * on the stack, attaches signal spies, calls refresh() and spins the event loop until the spy
 * counts the expected signal. Tests that need another answer route "/catalog.json" again after
 * init(), replacing the fixture. The results are read from entries() and from the server's log of
 * requested paths.
 */
#include "contentfixtures.h"

#include "testsupport/loopbackhttpserver.h"
#include "zurel/content/contentcatalog.h"

#include <QSignalSpy>
#include <QTest>

using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

namespace {

// Upper limit only: the QTRY macros return as soon as their condition holds, so a passing test
// does not wait this long.
constexpr int kWaitMs = 15000;

} // namespace

class TestContentCatalog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these private slots through the meta-object and runs them in order; a slot
    // ending in _data fills the rows of the slot with the same name, and init() and cleanup() run
    // around each row.
    void init();
    void cleanup();
    void fixtureCatalog_loadsEveryEntry();
    void entries_readWithDefaults();
    void failedRefresh_keepsEarlierEntries_data();
    void failedRefresh_keepsEarlierEntries();
    void noBaseAddress_failsAtOnce_data();
    void noBaseAddress_failsAtOnce();
    void basePath_isExtended_data();
    void basePath_isExtended();
    void stalledServer_endsInCatalogFailed();
    void overlappingRefreshes_eachEnd();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestContentCatalog::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    // Must hold before baseUrl() is used; a failed check in init() makes Qt Test skip the test
    // function.
    QVERIFY(m_server->start());
    contentfixtures::serveFixtures(*m_server);
    qputenv("ZUREL_CONTENT_URL", m_server->baseUrl().toEncoded());
}

void TestContentCatalog::cleanup()
{
    qunsetenv("ZUREL_CONTENT_URL");
    m_server.reset();
}

void TestContentCatalog::fixtureCatalog_loadsEveryEntry()
{
    ContentCatalog catalog(QUrl(qEnvironmentVariable("ZUREL_CONTENT_URL")));
    // The spy is attached before refresh(), since it counts only signals emitted after its
    // construction.
    QSignalSpy loaded(&catalog, &ContentCatalog::catalogLoaded);
    catalog.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kWaitMs);

    QCOMPARE(m_server->requestedPaths(), QStringList{"/catalog.json"});
    QCOMPARE(m_server->requests()[0].method, QByteArray("GET"));
    QCOMPARE(catalog.entries().size(), 3);
    const CatalogEntry* chamame = catalog.findEntry("litoral_chamame");
    QVERIFY(chamame);
    QCOMPARE(chamame->displayName, QStringLiteral("Chamamé"));
    QCOMPARE(chamame->styleDisplayName, QStringLiteral("Música del Litoral"));
    QCOMPARE(chamame->estimatedDownloadBytes, qint64(1500000));
    QCOMPARE(chamame->instrumentIds.first(), QStringLiteral("acordeon_grabado"));
    // Ids are matched with their case, so the upper-case spelling finds nothing.
    QVERIFY(!catalog.findEntry("LITORAL_CHAMAME"));
}

void TestContentCatalog::entries_readWithDefaults()
{
    // Of these eight elements only "huayno" and "grande" survive: a missing id, a non-string id,
    // an id with a slash, a backslash or "..", and an element that is not an object are skipped
    // without failing the load.
    m_server->route("/catalog.json", HttpReply::json(R"({"rhythms": [
        {"displayName": "Sin id"},
        {"rhythmId": "../fuera"}, {"rhythmId": "a\\b"}, {"rhythmId": ".."}, {"rhythmId": 12},
        {"rhythmId": "huayno", "styleId": "andino", "estimatedDownloadBytes": 2.9,
         "instrumentIds": ["gm_bajo", 4]},
        "not an object",
        {"rhythmId": "grande", "estimatedDownloadBytes": 6000000000}]})"));
    ContentCatalog catalog(m_server->baseUrl());
    QSignalSpy loaded(&catalog, &ContentCatalog::catalogLoaded);
    catalog.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kWaitMs);

    QCOMPARE(catalog.entries().size(), 2);
    const CatalogEntry& huayno = catalog.entries()[0];
    QCOMPARE(huayno.rhythmId, QStringLiteral("huayno"));
    // Without a displayName the id is shown, and without a styleDisplayName the styleId.
    QCOMPARE(huayno.displayName, QStringLiteral("huayno"));
    QCOMPARE(huayno.styleDisplayName, QStringLiteral("andino"));
    // A fractional size loses its fraction: 2.9 becomes 2.
    QCOMPARE(huayno.estimatedDownloadBytes, qint64(2));
    // The number 4 is not dropped but read as an empty string, so the list keeps its length.
    QCOMPARE(huayno.instrumentIds, (QStringList{"gm_bajo", ""}));
    // 6000000000 is above 4294967295, so this fails if the size ever passes through a 32-bit
    // integer.
    QCOMPARE(catalog.entries()[1].estimatedDownloadBytes, qint64(6000000000));
}

void TestContentCatalog::failedRefresh_keepsEarlierEntries_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");

    // In Spanish, never the network layer's English.
    QTest::newRow("404") << 404 << QByteArray("no") << "el servidor no tiene ese archivo (HTTP 404)";
    QTest::newRow("500") << 500 << QByteArray("{}") << "el servidor tuvo un error (HTTP 500)";
    // The three rows with status 200 show that a successful transfer is not enough: the body must
    // parse as a JSON object.
    QTest::newRow("html body") << 200 << QByteArray("<html></html>") << "catalog.json inválido.";
    QTest::newRow("array body") << 200 << QByteArray("[]") << "catalog.json inválido.";
    QTest::newRow("empty body") << 200 << QByteArray() << "catalog.json inválido.";
}

void TestContentCatalog::failedRefresh_keepsEarlierEntries()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);

    ContentCatalog catalog(m_server->baseUrl());
    QSignalSpy loaded(&catalog, &ContentCatalog::catalogLoaded);
    QSignalSpy failed(&catalog, &ContentCatalog::catalogFailed);
    catalog.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kWaitMs);

    // The route changes only after a good load, so there are three entries to lose when the second
    // refresh fails.
    m_server->route("/catalog.json", HttpReply::json(body, status));
    catalog.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWaitMs);
    QCOMPARE(failed[0][0].toString(), error);
    // Still the count of the first refresh: a failed one does not also report a load.
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(catalog.entries().size(), 3);
}

void TestContentCatalog::noBaseAddress_failsAtOnce_data()
{
    QTest::addColumn<QUrl>("base");
    QTest::newRow("empty") << QUrl();
    // Strict parsing rejects the space in the host, and 99999 is above the highest port, 65535, so
    // the QUrl is invalid.
    QTest::newRow("invalid") << QUrl("http://exa mple.com:99999", QUrl::StrictMode);
}

void TestContentCatalog::noBaseAddress_failsAtOnce()
{
    QFETCH(QUrl, base);
    ContentCatalog catalog(base);
    QSignalSpy failed(&catalog, &ContentCatalog::catalogFailed);
    catalog.refresh();
    // Compared without waiting: the failure is emitted inside refresh(), before the event loop
    // runs.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed[0][0].toString(), QStringLiteral("No hay una URL de catálogo configurada."));
}

void TestContentCatalog::basePath_isExtended_data()
{
    QTest::addColumn<QString>("basePath");
    QTest::addColumn<QString>("requested");
    QTest::newRow("no path") << "" << "/catalog.json";
    QTest::newRow("folder") << "/contenido" << "/contenido/catalog.json";
    // "/catalog.json" is appended to the path as it stands, so "/contenido/" gives two slashes in
    // a row.
    QTest::newRow("trailing slash doubles") << "/contenido/" << "/contenido//catalog.json";
}

void TestContentCatalog::basePath_isExtended()
{
    QFETCH(QString, basePath);
    QFETCH(QString, requested);
    QUrl base = m_server->baseUrl();
    base.setPath(basePath);
    // The fixtures are routed from the root, so the paths under "/contenido" need this answer.
    m_server->setFallback([](const testsupport::HttpRequestRecord&) {
        return HttpReply::json(R"({"rhythms": []})");
    });
    ContentCatalog catalog(base);
    QSignalSpy loaded(&catalog, &ContentCatalog::catalogLoaded);
    catalog.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kWaitMs);
    QCOMPARE(m_server->requestedPaths(), QStringList{requested});
    // QUrl::path() returns the decoded path, hence the plain space in the expected text.
    QCOMPARE(catalog.urlFor("content/a b.content.json").path(),
             basePath + "/content/a b.content.json");
}

void TestContentCatalog::stalledServer_endsInCatalogFailed()
{
    m_server->route("/catalog.json", HttpReply::stalled());
    ContentCatalog catalog(m_server->baseUrl());
    // Checks the default first, because the next line shortens it to 300 ms to end the stalled
    // transfer quickly.
    QCOMPARE(catalog.transferTimeout(), ContentCatalog::kTransferTimeoutMs);
    catalog.setTransferTimeout(300);
    QSignalSpy failed(&catalog, &ContentCatalog::catalogFailed);
    catalog.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWaitMs);
    QCOMPARE(failed[0][0].toString(),
             QStringLiteral("El servidor de contenido no respondió a tiempo."));
}

void TestContentCatalog::overlappingRefreshes_eachEnd()
{
    ContentCatalog catalog(m_server->baseUrl());
    QSignalSpy loaded(&catalog, &ContentCatalog::catalogLoaded);
    // Both calls happen before the event loop runs again, so the second starts while the first is
    // pending. Neither cancels nor absorbs the other: two requests, two signals.
    catalog.refresh();
    catalog.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, kWaitMs);
    QCOMPARE(m_server->requestedPaths().size(), 2);
    // Each load replaces the list; appending would give six entries.
    QCOMPARE(catalog.entries().size(), 3);
}

// Has external linkage so that a test runner elsewhere can call it; the result is qExec's, 0 when
// every test passed.
int runContentCatalogTests(int argc, char** argv)
{
    TestContentCatalog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_contentcatalog.moc"
