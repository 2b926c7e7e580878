/*
 * Runs whole installs and uninstalls of rhythms through ContentDownloadManager, over a loopback
 * server and a ContentRig in a temporary folder that init() makes anew for each test or data row.
 * A test changes some server answers or files on disk, calls installRhythm() or uninstallRhythm(),
 * and waits for the outcome with an EventLog or a signal spy. It then compares three things that
 * must agree: the signals and their order, the files in the loops and soundfonts folders, and the
 * registry with its reference counts. Failure tests also check that a failed install leaves no
 * package, groove or registration behind.
 */
#include "contentfixtures.h"

#include "testsupport/filesizelimit.h"
#include "testsupport/loopbackhttpserver.h"
#include "testsupport/plantedlink.h"
#include "testsupport/requestsinflight.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

using contentfixtures::ContentRig;
using contentfixtures::readFile;
using contentfixtures::serverBytes;
using contentfixtures::writeFile;
using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;
using testsupport::PlantedLink;

// Lets the nested enum travel through QVariant, which QTest::addColumn and QFETCH need. The macro
// has to stand outside any namespace and before the first use of the type in a test column.
Q_DECLARE_METATYPE(PlantedLink::At)

namespace {

// Limit for a hung install; the waits end as soon as their condition is true.
constexpr int kWaitMs = 15000;

// Every signal of the content services, as one ordered list of texts.
struct EventLog
{
    // Connects to four services of the rig and appends one text per signal, so comparing the list
    // checks both which signals came and in what order. Build it just before the action under
    // test: signals emitted earlier are not in it.
    explicit EventLog(ContentRig& rig)
    {
        QObject::connect(rig.downloads.get(), &ContentDownloadManager::progress, &context,
                         [this](const QString& m) { events << "progress " + m; });
        QObject::connect(rig.downloads.get(), &ContentDownloadManager::rhythmInstalled, &context,
                         [this](const QString& id) { events << "installed " + id; });
        // A failure goes into both lists: the id into events, where its place in the order counts,
        // and the message into errors, where it can be compared alone.
        QObject::connect(rig.downloads.get(), &ContentDownloadManager::installFailed, &context,
                         [this](const QString& id, const QString& e) {
                             events << "failed " + id;
                             errors << e;
                         });
        QObject::connect(rig.downloads.get(), &ContentDownloadManager::rhythmUninstalled, &context,
                         [this](const QString& id) { events << "uninstalled " + id; });
        QObject::connect(rig.registry.get(), &InstalledContentRegistry::registryChanged, &context,
                         [this] { events << "registry"; });
        QObject::connect(rig.instruments.get(), &InstrumentLibrary::instrumentsChanged, &context,
                         [this] { events << "instruments"; });
        QObject::connect(rig.loops.get(), &LoopLibrary::libraryChanged, &context,
                         [this] { events << "library"; });
    }

    // Looks through the whole list, not just its last entry, because other signals may follow. A
    // log used for a second install must have its events cleared first, or this is true at once.
    // The trailing space and the match at the start keep "uninstalled x" from counting.
    bool ended() const
    {
        for (const QString& e : events) {
            if (e.startsWith("installed ") || e.startsWith("failed "))
                return true;
        }
        return false;
    }

    // Receiver of every connection above. When the log goes out of scope this object goes with it
    // and Qt drops the connections, so a rig that outlives the log does not call lambdas holding a
    // dead pointer.
    QObject context;
    QStringList events;
    QStringList errors;
};

// Names of the plain files directly in the folder, without subfolders or hidden files, in QDir's
// default order by name. A folder that is missing, or is really a file, gives an empty list, so an
// empty result does not prove that the folder exists.
QStringList filesUnder(const QString& dir)
{
    QStringList names;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        names << entry.fileName();
    return names;
}

} // namespace

class TestContentDownload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void install_customBank_happyPath();
    void install_sharedBank_thenUninstallBoth();
    void install_alreadyInstalled_emitsOnlyInstalled();
    void install_whileBusy_failsSecondOnly();
    void install_failure_data();
    void install_failure();
    void install_badRhythmId_requestsNothing_data();
    void install_badRhythmId_requestsNothing();
    void install_unwritableFolders_data();
    void install_unwritableFolders();
    void install_fullDisk_writesNothingAndRetriesTheBank();
    void install_failsAfterItsBanks_removesOnlyTheBanksItAdded();
    void install_stalledServer_timesOut();
    void installFailed_allowsNextInstallFromTheSlot();
    void install_customIdsAndForeignBankPaths();
    void uninstall_neverDeletesTheSharedGeneralMidiBank();
    void uninstall_packageAlreadyGone();
    void uninstall_notInstalled_returnsFalse();
    void save_plantedLink_writesNothingThrough_data();
    void save_plantedLink_writesNothingThrough();
    void uninstall_linkedFolder_deletesNothingThrough_data();
    void uninstall_linkedFolder_deletesNothingThrough();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
    // Declared after the server, so it is also destroyed first if cleanup() has not done so.
    std::unique_ptr<ContentRig> m_rig;
};

void TestContentDownload::init()
{
    // The order matters: the server must be listening before its address is known, and the rig
    // takes that address in its constructor.
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->start());
    contentfixtures::serveFixtures(*m_server);
    qputenv("ZUREL_CONTENT_URL", m_server->baseUrl().toEncoded());
    m_rig = std::make_unique<ContentRig>(QUrl(qEnvironmentVariable("ZUREL_CONTENT_URL")));
    QVERIFY(m_rig->dir.isValid());
    // The first scan happens here, before a test attaches a log or spy, so its signals do not mix
    // with those of the install.
    m_rig->loops->reload();
}

void TestContentDownload::cleanup()
{
    // The rig goes first, so its services are gone before the server they talk to.
    m_rig.reset();
    m_server.reset();
    qunsetenv("ZUREL_CONTENT_URL");
}

void TestContentDownload::install_customBank_happyPath()
{
    EventLog log(*m_rig);
    m_rig->downloads->installRhythm("litoral_chamame");
    // Busy from the call itself, before the event loop has delivered a single byte.
    QVERIFY(m_rig->downloads->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), kWaitMs);

    // Signal order: progress texts, the registry, the reload (two package instruments), done.
    QCOMPARE(log.events, (QStringList{"progress Descargando litoral_chamame...",
                                      "progress Descargando instrumento acordeon_grabado...",
                                      "registry", "instruments", "instruments", "library",
                                      "installed litoral_chamame"}));
    // The manager is free again once the end has been signalled.
    QVERIFY(!m_rig->downloads->isBusy());
    // The package comes first because it names the banks; the groove follows and the banks come
    // last.
    QCOMPARE(m_server->requestedPaths(),
             (QStringList{"/content/litoral_chamame.content.json",
                          "/grooves/litoral_chamame.groove.json",
                          "/instruments/acordeon_grabado.sf2"}));

    // Saved byte for byte as served.
    QCOMPARE(readFile(m_rig->loops->installedDir() + "/litoral_chamame.content.json"),
             serverBytes("content/litoral_chamame.content.json"));
    QCOMPARE(readFile(m_rig->loops->groovesDir() + "/litoral_chamame.groove.json"),
             serverBytes("grooves/litoral_chamame.groove.json"));
    QCOMPARE(readFile(m_rig->soundfontsDir() + "/instruments/acordeon_grabado.sf2"),
             serverBytes("instruments/acordeon_grabado.sf2"));

    QCOMPARE(m_rig->registry->installedRhythms(), QStringList{"litoral_chamame"});
    const QList<InstalledInstrumentRecord> records = m_rig->registry->instrumentRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].instrumentId, QStringLiteral("acordeon_grabado"));
    // The registry stores the bank's path relative to the soundfonts folder, not as an absolute
    // path.
    QCOMPARE(records[0].localFilePath, QStringLiteral("instruments/acordeon_grabado.sf2"));
    QCOMPARE(records[0].referenceCount, 1);

    // No reload is asked for here: the manager did it before it emitted rhythmInstalled, so a slot
    // on that signal already finds the rhythm.
    QVERIFY(m_rig->loops->findRhythm("litoral_chamame"));
    QVERIFY(m_rig->loops->grooveForRhythm("litoral_chamame"));
    QCOMPARE(m_rig->loops->layersForRhythm("litoral_chamame").size(), 3);
    const Instrument* accordion = m_rig->instruments->find("acordeon_grabado");
    QVERIFY(accordion);
    // True because the file was saved under the very path the package gives for this instrument.
    QVERIFY(m_rig->instruments->customBankAvailable(*accordion));

    // What a restarted program reads back.
    InstalledContentRegistry reread(m_rig->registryPath(), m_rig->soundfontsDir());
    // A second registry over the same file sees only what was saved, not what the first one holds
    // in memory.
    reread.load();
    QVERIFY(reread.isRhythmInstalled("litoral_chamame"));
    QCOMPARE(reread.instrumentRecords()[0].referenceCount, 1);
}

void TestContentDownload::install_sharedBank_thenUninstallBoth()
{
    QSignalSpy installed(m_rig->downloads.get(), &ContentDownloadManager::rhythmInstalled);
    m_rig->downloads->installRhythm("litoral_chamame");
    QTRY_COMPARE_WITH_TIMEOUT(installed.count(), 1, kWaitMs);
    // Clears the three requests of the first install, so that the next comparison covers the
    // second alone.
    m_server->clearLog();

    // The rasguido lists the same bank twice; it is on disk already.
    m_rig->downloads->installRhythm("litoral_rasguido");
    QTRY_COMPARE_WITH_TIMEOUT(installed.count(), 2, kWaitMs);
    // No "/instruments/" request: a bank already on disk is not downloaded again.
    QCOMPARE(m_server->requestedPaths(), (QStringList{"/content/litoral_rasguido.content.json",
                                                      "/grooves/litoral_rasguido.groove.json"}));
    QCOMPARE(m_rig->registry->instrumentRecords().size(), 1);
    // One reference per rhythm, not per mention: 1 from the chamamé plus 1 from the rasguido,
    // although the latter lists the bank twice. Counting mentions would give 3, and the bank would
    // outlive both uninstalls.
    QCOMPARE(m_rig->registry->instrumentRecords()[0].referenceCount, 2);

    const QString bank = m_rig->soundfontsDir() + "/instruments/acordeon_grabado.sf2";
    QSignalSpy uninstalled(m_rig->downloads.get(), &ContentDownloadManager::rhythmUninstalled);
    QSignalSpy reloaded(m_rig->loops.get(), &LoopLibrary::libraryChanged);
    QVERIFY(m_rig->downloads->uninstallRhythm("litoral_chamame"));
    // Checked without waiting, as uninstallRhythm() does its work and emits before it returns.
    QCOMPARE(uninstalled.count(), 1);
    QCOMPARE(reloaded.count(), 1);
    QVERIFY(QFile::exists(bank));
    // 2 - 1 = 1: the rasguido still uses the bank, so the file stays while the chamamé's own
    // package and groove go.
    QCOMPARE(m_rig->registry->instrumentRecords()[0].referenceCount, 1);
    QVERIFY(!QFile::exists(m_rig->loops->installedDir() + "/litoral_chamame.content.json"));
    QVERIFY(!QFile::exists(m_rig->loops->groovesDir() + "/litoral_chamame.groove.json"));
    QVERIFY(!m_rig->loops->findRhythm("litoral_chamame"));
    QVERIFY(m_rig->instruments->find("guitarra_litoral")); // stays until the program ends

    QVERIFY(m_rig->downloads->uninstallRhythm("litoral_rasguido"));
    // Now the count falls from 1 to 0, and both the file and its record are removed.
    QVERIFY(!QFile::exists(bank));
    QVERIFY(m_rig->registry->installedRhythms().isEmpty());
    QVERIFY(m_rig->registry->instrumentRecords().isEmpty());
    QVERIFY(filesUnder(m_rig->loops->installedDir()).isEmpty());
    QCOMPARE(uninstalled.count(), 2);
}

void TestContentDownload::install_alreadyInstalled_emitsOnlyInstalled()
{
    // Registers the id with no banks and no files on disk: the registry alone decides whether a
    // rhythm counts as installed. Its own signal comes before the log exists.
    m_rig->registry->registerRhythm("andino_huayno", {});
    EventLog log(*m_rig);
    m_rig->downloads->installRhythm("andino_huayno");
    // Emitted inside the call, so there is nothing to wait for. No progress, registry or library
    // event comes with it.
    QCOMPARE(log.events, QStringList{"installed andino_huayno"});
    QVERIFY(!m_rig->downloads->isBusy());
    QVERIFY(m_server->requestedPaths().isEmpty());
}

void TestContentDownload::install_whileBusy_failsSecondOnly()
{
    EventLog log(*m_rig);
    m_rig->downloads->installRhythm("andino_huayno");
    // The event loop has not run since the first call, so that install is surely still pending.
    // The refusal is immediate and must leave the running download and its currentRhythmId()
    // alone.
    m_rig->downloads->installRhythm("litoral_chamame");
    QCOMPARE(log.events.last(), QStringLiteral("failed litoral_chamame"));
    QCOMPARE(log.errors, QStringList{"Ya hay una descarga en curso."});
    QVERIFY(m_rig->downloads->isBusy());
    QCOMPARE(m_rig->downloads->currentRhythmId(), QStringLiteral("andino_huayno"));

    // ended() would be true already because of the refused install, so this waits for the last
    // event instead.
    QTRY_VERIFY_WITH_TIMEOUT(log.events.last().startsWith("installed"), kWaitMs);
    QCOMPARE(log.events.last(), QStringLiteral("installed andino_huayno"));
    QCOMPARE(m_rig->registry->installedRhythms(), QStringList{"andino_huayno"});
    // The refused id must not have reached the server, whether for its package, groove or bank.
    QVERIFY(!m_server->requestedPaths().join(' ').contains("chamame"));
}

// Each row spoils one server answer and leaves the rest as the fixtures have them. A row fills
// error for an exact message, errorStart for a message whose rest is not compared, or neither when
// the failure comes from the transfer.
void TestContentDownload::install_failure_data()
{
    QTest::addColumn<QString>("rhythmId");
    QTest::addColumn<QString>("path");     // the server path whose answer changes
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");    // exact text; empty: the network layer's own
    QTest::addColumn<QString>("errorStart");

    const QString chamameContent = "/content/litoral_chamame.content.json";
    const QString chamameGroove = "/grooves/litoral_chamame.groove.json";
    // The package itself arrives well here; the missing groove alone must sink the install.
    QTest::newRow("groove 404") << "litoral_chamame" << chamameGroove << 404 << QByteArray("x")
                                << QString() << QString();
    QTest::newRow("content 404") << "litoral_chamame" << chamameContent << 404 << QByteArray("x")
                                 << QString() << QString();
    // The bank is asked for after the package and the groove, so this row shows that both are held
    // back from the disk until every download has succeeded.
    QTest::newRow("bank 500") << "litoral_chamame" << "/instruments/acordeon_grabado.sf2" << 500
                              << QByteArray("x") << QString() << QString();
    // The exact text ends after the colon and space: for a body that is not a JSON object no
    // detail is added.
    QTest::newRow("content not JSON") << "litoral_chamame" << chamameContent << 200
                                      << QByteArray("<html>hola</html>")
                                      << "Paquete inválido: " << QString();
    QTest::newRow("content an array") << "litoral_chamame" << chamameContent << 200
                                      << QByteArray("[{}]") << "Paquete inválido: " << QString();
    QTest::newRow("content without rhythm id")
        << "litoral_chamame" << chamameContent << 200
        << QByteArray(R"({"rhythm": {"displayName": "x"}})")
        << "Paquete inválido: falta rhythm.id" << QString();
    // With a quarter note as the beat, a bar of 1/1000000000 lasts 4 * 1 / 1000000000 = 4e-9
    // beats. The package is well-formed JSON with the right id, so only the check of the bar's
    // length can refuse it.
    QTest::newRow("content with bars of 4e-9 beats")
        << "litoral_chamame" << chamameContent << 200
        << QByteArray(R"({"rhythm": {"id": "litoral_chamame",
                          "timeSignature": {"numerator": 1, "denominator": 1000000000}}})")
        << "Paquete inválido: el compás 1/1000000000 es demasiado corto" << QString();
    // Valid on its own, but the id inside differs from the one requested. Accepting it would save
    // and register one rhythm under another's name.
    QTest::newRow("content of another rhythm")
        << "litoral_chamame" << chamameContent << 200
        << QByteArray(R"({"rhythm": {"id": "folklore_carnavalito"}})") << QString()
        << "Paquete inválido: rhythm.id";
    QTest::newRow("groove of another rhythm")
        << "litoral_chamame" << chamameGroove << 200
        << QByteArray(R"({"rhythmId": "folklore_carnavalito", "offsets": []})") << QString()
        << "Paquete inválido: el groove";
    QTest::newRow("groove not JSON") << "litoral_chamame" << chamameGroove << 200
                                     << QByteArray("nada") << QString()
                                     << "Paquete inválido: el groove";
}

void TestContentDownload::install_failure()
{
    QFETCH(QString, rhythmId);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(QString, errorStart);
    // Replaces the fixture's route for this path only, so the failure can have no other cause.
    m_server->route(path, HttpReply::bytes(body, "application/json", status));

    EventLog log(*m_rig);
    m_rig->downloads->installRhythm(rhythmId);
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), kWaitMs);

    QCOMPARE(log.events.last(), "failed " + rhythmId);
    QCOMPARE(log.errors.size(), 1);
    // The exact text wins over the start. With both empty the message must be non-empty and must
    // not begin with "Paquete", so a failed transfer is not reported as a bad package.
    if (!error.isEmpty())
        QCOMPARE(log.errors[0], error);
    else if (!errorStart.isEmpty())
        QVERIFY2(log.errors[0].startsWith(errorStart), qPrintable(log.errors[0]));
    else
        QVERIFY2(!log.errors[0].startsWith("Paquete") && !log.errors[0].isEmpty(),
                 qPrintable(log.errors[0]));
    QVERIFY(!m_rig->downloads->isBusy());
    // Nothing registered, reloaded or written.
    QVERIFY(!log.events.contains("registry"));
    // Neither event may appear: the registry is not touched and the library is not reloaded for an
    // install that failed.
    QVERIFY(!log.events.contains("library"));
    QVERIFY(m_rig->registry->installedRhythms().isEmpty());
    QVERIFY(filesUnder(m_rig->loops->installedDir()).isEmpty());
    QVERIFY(filesUnder(m_rig->loops->groovesDir()).isEmpty());
}

// Ids become parts of file names and of server paths, so an empty one, the dot names and those
// with either kind of slash are refused.
void TestContentDownload::install_badRhythmId_requestsNothing_data()
{
    QTest::addColumn<QString>("rhythmId");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("slash") << "../installed/x";
    QTest::newRow("backslash") << "..\\x";
}

void TestContentDownload::install_badRhythmId_requestsNothing()
{
    QFETCH(QString, rhythmId);
    EventLog log(*m_rig);
    m_rig->downloads->installRhythm(rhythmId);
    // The whole list, checked at once: the failure is emitted inside the call and no progress text
    // comes before it.
    QCOMPARE(log.events, QStringList{"failed " + rhythmId});
    // The refused id ends the message; for the empty id nothing follows the colon and space.
    QCOMPARE(log.errors, QStringList{"Paquete inválido: " + rhythmId});
    QVERIFY(!m_rig->downloads->isBusy());
    // Uninstalling refuses the same ids, which keeps them from naming files to delete.
    QVERIFY(!m_rig->downloads->uninstallRhythm(rhythmId));
    // Downloads go through the catalogue's network manager: nothing is on its way.
    QCOMPARE(testsupport::requestsInFlight(m_rig->catalog.get()), 0);
    // The server's log could miss a request that was started but has not arrived yet, hence the
    // count of requests in flight above as well.
    QVERIFY(m_server->requestedPaths().isEmpty());
}

// The reasons differ because the steps differ: saving a bank tries to create its folder, while
// saving a package or groove reports the folder as missing.
void TestContentDownload::install_unwritableFolders_data()
{
    QTest::addColumn<QString>("blocked"); // made a plain file, relative to the rig's folder
    QTest::addColumn<QString>("failedPath");
    QTest::addColumn<QString>("reason");

    QTest::newRow("bank folder") << "soundfonts/instruments"
                                 << "soundfonts/instruments/acordeon_grabado.sf2"
                                 << "no se pudo crear su carpeta";
    QTest::newRow("installed folder") << "loops/installed"
                                      << "loops/installed/litoral_chamame.content.json"
                                      << "la carpeta no existe";
    QTest::newRow("grooves folder") << "loops/grooves"
                                    << "loops/grooves/litoral_chamame.groove.json"
                                    << "la carpeta no existe";
}

void TestContentDownload::install_unwritableFolders()
{
    QFETCH(QString, blocked);
    QFETCH(QString, failedPath);
    QFETCH(QString, reason);
    // Running as root ignores permissions; a file where a folder must be cannot be bypassed.
    QVERIFY(writeFile(m_rig->dir.path() + "/" + blocked, "not a folder"));

    // All three files download well here; only the writing fails.
    EventLog log(*m_rig);
    m_rig->downloads->installRhythm("litoral_chamame");
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), kWaitMs);
    QCOMPARE(log.errors,
             QStringList{"No pude guardar " + m_rig->dir.path() + "/" + failedPath + ": " + reason});
    QVERIFY(m_rig->registry->installedRhythms().isEmpty());
    // In the row that blocks this folder the list is empty anyway, as the path is a file. The
    // check counts in the other rows, where a file written before the failure would show.
    QVERIFY(filesUnder(m_rig->loops->installedDir()).isEmpty());
    QVERIFY(filesUnder(m_rig->loops->groovesDir()).isEmpty());
    // The bank came down before the package failed: no registry would ever free it.
    QVERIFY(filesUnder(m_rig->soundfontsDir() + "/instruments").isEmpty());
}

void TestContentDownload::install_fullDisk_writesNothingAndRetriesTheBank()
{
    const QString bank = m_rig->soundfontsDir() + "/instruments/acordeon_grabado.sf2";
    EventLog log(*m_rig);
    {
        // The bank (4 KB) does not fit; nothing smaller is written before it.
        testsupport::FileSizeLimit full(1024);
        // Without the limit the install would simply succeed, so the test is skipped instead of
        // failing.
        if (!full.isActive())
            QSKIP("the file-size limit cannot be set here");
        // The limit is 1024 bytes and the bank takes about 4 KB, so writing the bank is the step
        // that fails. The wait must stay inside this block, while the limit holds.
        m_rig->downloads->installRhythm("litoral_chamame");
        QTRY_VERIFY_WITH_TIMEOUT(log.ended(), kWaitMs);
    }
    QCOMPARE(log.errors, QStringList{"No pude guardar " + bank + ": el archivo no cabe en el disco"});
    QVERIFY(!QFile::exists(bank)); // no truncated bank left to count as available
    // Hidden files are listed too, so a leftover temporary file with a dot name would also fail
    // the test.
    QVERIFY(QDir(m_rig->soundfontsDir() + "/instruments").entryList(QDir::Files | QDir::Hidden).isEmpty());

    // With the bank in place no bank has to be written, which lets the second install get as far
    // as the package.
    QVERIFY(writeFile(bank, serverBytes("instruments/acordeon_grabado.sf2")));
    {
        // The package (over 2 KB) does not fit, the groove does: neither stays.
        testsupport::FileSizeLimit full(1024);
        // The failure of the first run is still in the log, and ended() would return true before
        // the second had done anything.
        log.events.clear();
        log.errors.clear();
        m_rig->downloads->installRhythm("litoral_chamame");
        QTRY_VERIFY_WITH_TIMEOUT(log.ended(), kWaitMs);
    }
    QCOMPARE(log.errors, QStringList{"No pude guardar " + m_rig->loops->installedDir()
                                     + "/litoral_chamame.content.json: el archivo no cabe en el disco"});
    QVERIFY(filesUnder(m_rig->loops->installedDir()).isEmpty());
    // The groove is under 1024 bytes and could have been written, so an empty folder means that
    // package and groove stand or fall together.
    QVERIFY(filesUnder(m_rig->loops->groovesDir()).isEmpty());
    QVERIFY(m_rig->registry->installedRhythms().isEmpty());

    // With room again the bank is fetched anew after a failed bank write.
    QVERIFY(QFile::remove(bank));
    // Without this the bank's request from the first run would satisfy the check below, even if it
    // were not fetched again.
    m_server->clearLog();
    log.events.clear();
    m_rig->downloads->installRhythm("litoral_chamame");
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), kWaitMs);
    QCOMPARE(log.events.last(), QStringLiteral("installed litoral_chamame"));
    QVERIFY(m_server->requestedPaths().contains("/instruments/acordeon_grabado.sf2"));
    QCOMPARE(readFile(bank), serverBytes("instruments/acordeon_grabado.sf2"));
}

void TestContentDownload::install_failsAfterItsBanks_removesOnlyTheBanksItAdded()
{
    // Given a package of four custom banks: the accordion's is on disk for another rhythm,
    // a bandoneon's file is there under a path the package does not name (so it comes down
    // again), a new bank downloads and the last one is missing on the server.
    const QString instruments = m_rig->soundfontsDir() + "/instruments";
    // The bytes differ from what the server sends, so an overwritten or refetched accordion bank
    // would be noticed.
    QVERIFY(writeFile(instruments + "/acordeon_grabado.sf2", "RIFF-otro-ritmo"));
    QVERIFY(writeFile(instruments + "/bandoneon.sf2", "RIFF-antes"));
    // The first bank's path exists on disk, so it is skipped. The second names "bancos/", where
    // there is no file, so it is fetched although instruments/bandoneon.sf2 exists. The third is
    // new and the fourth has no answer.
    m_server->route("/content/litoral_chamame.content.json", HttpReply::json(R"({
        "rhythm": {"id": "litoral_chamame"},
        "instruments": [
            {"id": "acordeon_grabado", "source": "CustomRecordedBank", "soundfontBankPath": "instruments/acordeon_grabado.sf2"},
            {"id": "bandoneon", "source": "CustomRecordedBank", "soundfontBankPath": "bancos/bandoneon.sf2"},
            {"id": "arpa", "source": "CustomRecordedBank", "soundfontBankPath": "instruments/arpa.sf2"},
            {"id": "quena", "source": "CustomRecordedBank", "soundfontBankPath": "instruments/quena.sf2"}]})"));
    m_server->route("/instruments/bandoneon.sf2", HttpReply::bytes("RIFF-bandoneon", "audio/x-sf2"));
    m_server->route("/instruments/arpa.sf2", HttpReply::bytes("RIFF-arpa", "audio/x-sf2"));

    // When the install fails on the last bank.
    EventLog log(*m_rig);
    m_rig->downloads->installRhythm("litoral_chamame");
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), kWaitMs);
    QCOMPARE(log.events.last(), QStringLiteral("failed litoral_chamame"));
    // These two requests prove that the install got past the harp bank and reached the last one;
    // without them an earlier failure would pass for a clean-up.
    QVERIFY(m_server->requestedPaths().contains("/instruments/arpa.sf2"));
    QVERIFY(m_server->requestedPaths().contains("/instruments/quena.sf2"));

    // Then the bank it added is gone and the banks that were there stay.
    QCOMPARE(filesUnder(instruments), (QStringList{"acordeon_grabado.sf2", "bandoneon.sf2"}));
    // The accordion bank still has its old bytes: it was neither downloaded again nor removed as
    // if it were this install's own.
    QCOMPARE(readFile(instruments + "/acordeon_grabado.sf2"), QByteArray("RIFF-otro-ritmo"));
    QVERIFY(m_rig->registry->installedRhythms().isEmpty());

    // And once the server has every bank, the install downloads the new one again.
    m_server->route("/instruments/quena.sf2", HttpReply::bytes("RIFF-quena", "audio/x-sf2"));
    // The "failed" event has to go before the log can tell when the second install ends.
    log.events.clear();
    m_rig->downloads->installRhythm("litoral_chamame");
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), kWaitMs);
    QCOMPARE(log.events.last(), QStringLiteral("installed litoral_chamame"));
    // Removed by the failed run and now back, so the clean-up left nothing that makes the manager
    // think the bank is there.
    QCOMPARE(readFile(instruments + "/arpa.sf2"), QByteArray("RIFF-arpa"));
    QCOMPARE(readFile(instruments + "/quena.sf2"), QByteArray("RIFF-quena"));
}

void TestContentDownload::install_stalledServer_timesOut()
{
    // The package still arrives; only the groove gets no answer, so the install hangs halfway.
    m_server->route("/grooves/andino_huayno.groove.json", HttpReply::stalled());
    // Set on the catalogue, yet it limits the manager's downloads too. 300 ms keeps the test
    // short; the wait of 15000 ms leaves ample room.
    m_rig->catalog->setTransferTimeout(300);
    EventLog log(*m_rig);
    m_rig->downloads->installRhythm("andino_huayno");
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), kWaitMs);
    QCOMPARE(log.events.last(), QStringLiteral("failed andino_huayno"));
    QCOMPARE(log.errors, QStringList{"El servidor de contenido no respondió a tiempo."});
    QVERIFY(!m_rig->downloads->isBusy());
    // The package had been served by then, but it must not be on disk without its groove.
    QVERIFY(filesUnder(m_rig->loops->installedDir()).isEmpty());

    // The manager is free again.
    m_server->route("/grooves/andino_huayno.groove.json",
                    HttpReply::json(serverBytes("grooves/andino_huayno.groove.json")));
    // Events only: the old error stays in the list, which is not read again.
    log.events.clear();
    m_rig->downloads->installRhythm("andino_huayno");
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), kWaitMs);
    QCOMPARE(log.events.last(), QStringLiteral("installed andino_huayno"));
}

void TestContentDownload::installFailed_allowsNextInstallFromTheSlot()
{
    m_server->route("/content/litoral_chamame.content.json", HttpReply::notFound());
    QSignalSpy installed(m_rig->downloads.get(), &ContentDownloadManager::rhythmInstalled);
    // Starts as true, so the check at the end holds only if the slot ran and found the manager
    // free.
    bool busyInSlot = true;
    // Declared after the locals that the lambda captures by reference, so it is destroyed, and the
    // connection cut, before they are.
    QObject context;
    connect(m_rig->downloads.get(), &ContentDownloadManager::installFailed, &context,
            [&](const QString& id) {
                busyInSlot = m_rig->downloads->isBusy();
                // Restarts only for the first id; otherwise a failure of the second install would
                // start it again without end.
                if (id == "litoral_chamame")
                    m_rig->downloads->installRhythm("andino_huayno");
            });
    m_rig->downloads->installRhythm("litoral_chamame");
    // Waits for the install begun inside the slot. If the manager were still busy while emitting
    // installFailed, that call would be refused and this would run out of time.
    QTRY_COMPARE_WITH_TIMEOUT(installed.count(), 1, kWaitMs);
    QVERIFY(!busyInSlot);
    QCOMPARE(installed[0][0].toString(), QStringLiteral("andino_huayno"));
}

void TestContentDownload::install_customIdsAndForeignBankPaths()
{
    // Given a package whose custom instruments are an unsafe id and one whose bank path is
    // not where downloads go.
    m_server->route("/content/litoral_chamame.content.json", HttpReply::json(R"({
        "rhythm": {"id": "litoral_chamame"},
        "instruments": [
            {"id": "../fuera", "source": "CustomRecordedBank", "soundfontBankPath": "fuera.sf2"},
            {"id": "bandoneon", "source": "CustomRecordedBank", "soundfontBankPath": "bancos/bandoneon.sf2"}]})"));
    // The request path is built from the instrument's id, not from the "bancos/" path in the
    // package.
    m_server->route("/instruments/bandoneon.sf2",
                    HttpReply::bytes("RIFF-bandoneon", "application/octet-stream"));
    QSignalSpy installed(m_rig->downloads.get(), &ContentDownloadManager::rhythmInstalled);

    // When it is installed twice (uninstalled in between).
    m_rig->downloads->installRhythm("litoral_chamame");
    QTRY_COMPARE_WITH_TIMEOUT(installed.count(), 1, kWaitMs);
    // Copied before clearLog() empties the server's list, so both runs can be compared with the
    // same expectation.
    const QStringList firstRequests = m_server->requestedPaths();
    QVERIFY(m_rig->downloads->uninstallRhythm("litoral_chamame"));
    m_server->clearLog();
    m_rig->downloads->installRhythm("litoral_chamame");
    QTRY_COMPARE_WITH_TIMEOUT(installed.count(), 2, kWaitMs);

    // Then the unsafe id is never fetched or recorded, and the other bank is fetched each
    // time, since its own path never holds a file; it sounds through its fallback.
    const QStringList expected{"/content/litoral_chamame.content.json",
                               "/grooves/litoral_chamame.groove.json",
                               "/instruments/bandoneon.sf2"};
    QCOMPARE(firstRequests, expected);
    QCOMPARE(m_server->requestedPaths(), expected);
    // Saved as instruments/ plus the id, whatever folder the package names.
    QCOMPARE(readFile(m_rig->soundfontsDir() + "/instruments/bandoneon.sf2"),
             QByteArray("RIFF-bandoneon"));
    const QList<InstalledInstrumentRecord> records = m_rig->registry->instrumentRecords();
    // Two custom instruments in the package but one record: the unsafe id gets none, and still the
    // install succeeds.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].instrumentId, QStringLiteral("bandoneon"));
    // The record holds the place where the file really is, which an uninstall needs to delete it.
    QCOMPARE(records[0].localFilePath, QStringLiteral("instruments/bandoneon.sf2"));
    const Instrument* bandoneon = m_rig->instruments->find("bandoneon");
    // Availability looks at the path in the package, "bancos/bandoneon.sf2", where no file ever
    // arrives.
    QVERIFY(bandoneon && !m_rig->instruments->customBankAvailable(*bandoneon));
    // The package gives no program for this instrument, so 23 is what the library falls back on
    // when the bank is not available.
    QCOMPARE(m_rig->instruments->effectiveGmProgram(*bandoneon), 23);
}

void TestContentDownload::uninstall_neverDeletesTheSharedGeneralMidiBank()
{
    // A downloaded package may point a custom instrument at the bank everything plays on.
    const QString gmBank = m_rig->soundfontsDir() + "/GeneralUser.sf2";
    // Stands in the soundfonts folder itself, not in instruments/, where downloaded banks go.
    QVERIFY(writeFile(gmBank, "RIFF-general-midi"));
    m_server->route("/content/litoral_chamame.content.json", HttpReply::json(R"({
        "rhythm": {"id": "litoral_chamame"},
        "instruments": [{"id": "truco", "source": "CustomRecordedBank",
                         "soundfontBankPath": "GeneralUser.sf2"}]})"));
    QSignalSpy installed(m_rig->downloads.get(), &ContentDownloadManager::rhythmInstalled);
    m_rig->downloads->installRhythm("litoral_chamame");
    QTRY_COMPARE_WITH_TIMEOUT(installed.count(), 1, kWaitMs);
    QVERIFY(!m_server->requestedPaths().contains("/instruments/truco.sf2")); // "available"

    QVERIFY(m_rig->downloads->uninstallRhythm("litoral_chamame"));
    // The rhythm was the bank's only registered user, so a plain count down to 0 would delete the
    // file. Its record goes, as the next check shows, but the bytes must stay.
    QCOMPARE(readFile(gmBank), QByteArray("RIFF-general-midi"));
    QVERIFY(m_rig->registry->instrumentRecords().isEmpty());
}

void TestContentDownload::uninstall_packageAlreadyGone()
{
    QSignalSpy installed(m_rig->downloads.get(), &ContentDownloadManager::rhythmInstalled);
    m_rig->downloads->installRhythm("litoral_chamame");
    QTRY_COMPARE_WITH_TIMEOUT(installed.count(), 1, kWaitMs);
    QVERIFY(QFile::remove(m_rig->loops->installedDir() + "/litoral_chamame.content.json"));

    // Created after the install, so the list holds only what the uninstall emits.
    EventLog log(*m_rig);
    QVERIFY(m_rig->downloads->uninstallRhythm("litoral_chamame"));
    // Saving the registry comes first, then the reload, then the signal that it is done, so a slot
    // on the last one sees both up to date.
    QCOMPARE(log.events, (QStringList{"registry", "library", "uninstalled litoral_chamame"}));
    QVERIFY(!m_rig->registry->isRhythmInstalled("litoral_chamame"));
    // Without the package the bank's users are unknown: it stays.
    QVERIFY(QFile::exists(m_rig->soundfontsDir() + "/instruments/acordeon_grabado.sf2"));
    // The groove's file name follows from the rhythm's id, so it can be deleted without reading
    // the package.
    QVERIFY(!QFile::exists(m_rig->loops->groovesDir() + "/litoral_chamame.groove.json"));
}

void TestContentDownload::uninstall_notInstalled_returnsFalse()
{
    // The package lies on disk but was never registered, as with a file someone copied there by
    // hand.
    QVERIFY(writeFile(m_rig->loops->installedDir() + "/andino_huayno.content.json",
                      serverBytes("content/andino_huayno.content.json")));
    QSignalSpy uninstalled(m_rig->downloads.get(), &ContentDownloadManager::rhythmUninstalled);
    QVERIFY(!m_rig->downloads->uninstallRhythm("andino_huayno"));
    QCOMPARE(uninstalled.count(), 0);
    // The registry decides what may be uninstalled; an unregistered package must not lose its
    // file.
    QVERIFY(QFile::exists(m_rig->loops->installedDir() + "/andino_huayno.content.json"));
}

// Each row puts a link in the place of one file, or of the folder holding it. The folder rows
// matter on their own: there the last part of the path is no link, and only a check of its parent
// can stop the write.
void TestContentDownload::save_plantedLink_writesNothingThrough_data()
{
    QTest::addColumn<QString>("file"); // relative to the rig's folder
    QTest::addColumn<PlantedLink::At>("at");
    QTest::addColumn<bool>("showsMessage"); // else the write is silent
    QTest::addColumn<bool>("victimHasFile");

    const PlantedLink::At file = PlantedLink::At::File;
    const PlantedLink::At folder = PlantedLink::At::Folder;
    QTest::newRow("installed_registry.json") << "loops/installed_registry.json" << file << true
                                             << true;
    // reload() hands back no error, so this row can only check that the link's target is
    // unchanged.
    QTest::newRow("manifest.json") << "loops/manifest.json" << file << false << true;
    QTest::newRow("package") << "loops/installed/litoral_chamame.content.json" << file << true
                             << true;
    QTest::newRow("installed folder") << "loops/installed/litoral_chamame.content.json" << folder
                                      << true << true;
    QTest::newRow("groove") << "loops/grooves/litoral_chamame.groove.json" << file << true << true;
    QTest::newRow("grooves folder") << "loops/grooves/litoral_chamame.groove.json" << folder
                                    << true << true;
    // A bank found where it goes counts as there: only a missing one is downloaded.
    QTest::newRow("bank") << "soundfonts/instruments/acordeon_grabado.sf2" << file << true << false;
    QTest::newRow("instruments folder") << "soundfonts/instruments/acordeon_grabado.sf2" << folder
                                        << true << false;
}

void TestContentDownload::save_plantedLink_writesNothingThrough()
{
    QFETCH(QString, file);
    QFETCH(PlantedLink::At, at);
    QFETCH(bool, showsMessage);
    QFETCH(bool, victimHasFile);
    // Given another user's link where one of the content files or folders goes
    const QString path = m_rig->dir.path() + "/" + file;
    // Plays the other user's folder. It lies outside the rig, so a write that follows the link
    // ends up here and shows as a difference.
    QTemporaryDir other;
    PlantedLink link(other.path());
    // A link cannot be planted where a real folder stands. Removing a folder that does not exist
    // yet does no harm.
    if (at == PlantedLink::At::Folder)
        QDir(QFileInfo(path).path()).removeRecursively();
    QVERIFY(link.plant(at, path, victimHasFile));

    // When the registry is saved, the library reloaded, or the rhythm installed
    QString error;
    // Three ways to trigger a write, chosen by the file's name; the other rows need a full
    // install, since package, groove and bank are saved only there.
    if (file.endsWith("installed_registry.json")) {
        QVERIFY(!m_rig->registry->save(&error));
    } else if (file.endsWith("manifest.json")) {
        m_rig->loops->reload();
    } else {
        EventLog log(*m_rig);
        m_rig->downloads->installRhythm("litoral_chamame");
        QTRY_VERIFY_WITH_TIMEOUT(log.ended(), kWaitMs);
        QCOMPARE(log.events.last(), QStringLiteral("failed litoral_chamame"));
        // value(0) gives an empty string if no error was logged, so the comparison below fails
        // with a readable message instead of an index out of range.
        error = log.errors.value(0);
        QVERIFY(m_rig->registry->installedRhythms().isEmpty());
    }

    // Then the link's target is as it was, and the failure says why
    QString difference;
    // Checked before the message: a correct error text is worth nothing if the write went through
    // all the same.
    QVERIFY2(link.victimUntouched(&difference), qPrintable(difference));
    if (showsMessage)
        QCOMPARE(error, QStringLiteral("No pude guardar %1: es un enlace.").arg(path));
}

void TestContentDownload::uninstall_linkedFolder_deletesNothingThrough_data()
{
    QTest::addColumn<QString>("file"); // relative to the rig's folder
    QTest::newRow("installed folder") << "loops/installed/litoral_chamame.content.json";
    QTest::newRow("grooves folder") << "loops/grooves/litoral_chamame.groove.json";
    QTest::newRow("instruments folder") << "soundfonts/instruments/acordeon_grabado.sf2";
}

// The install runs with real folders first, so that the registry holds the rhythm and the
// uninstall has files to delete. Only then is one folder replaced by a link, which makes the
// deletion path lead outside the rig.
void TestContentDownload::uninstall_linkedFolder_deletesNothingThrough()
{
    QFETCH(QString, file);
    // Given an installed rhythm whose folder was then swapped for another user's link
    QSignalSpy installed(m_rig->downloads.get(), &ContentDownloadManager::rhythmInstalled);
    m_rig->downloads->installRhythm("litoral_chamame");
    QTRY_COMPARE_WITH_TIMEOUT(installed.count(), 1, kWaitMs);
    const QString path = m_rig->dir.path() + "/" + file;
    // The folder must go with everything in it before a link can take its name.
    QVERIFY(QDir(QFileInfo(path).path()).removeRecursively());
    QTemporaryDir other;
    PlantedLink link(other.path());
    QVERIFY(link.plant(PlantedLink::At::Folder, path));

    // When it is uninstalled
    QVERIFY(m_rig->downloads->uninstallRhythm("litoral_chamame"));

    // Then it is gone from the registry, and nothing was deleted through the link
    QVERIFY(!m_rig->registry->isRhythmInstalled("litoral_chamame"));
    // Filled only when something changed; QVERIFY2 prints it, so a failure names what was touched.
    QString difference;
    QVERIFY2(link.victimUntouched(&difference), qPrintable(difference));
}

// Called from a runner elsewhere, as the class is known only in this source; returns qExec's
// result, 0 when every test passed.
int runContentDownloadTests(int argc, char** argv)
{
    TestContentDownload test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_contentdownload.moc"
