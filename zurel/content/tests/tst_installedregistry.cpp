/*
 * Runs an InstalledContentRegistry against a real temporary folder and checks its memory, its JSON
 * file and the bank files on disk. Registering a rhythm adds one reference to each instrument it
 * names, and unregistering takes one away. A record whose count reaches zero is dropped, and its
 * bank is deleted if the path passes the registry's check. Some cases write the JSON by hand and
 * call load() to reach states such as a missing count or a rhythm listed twice.
 */
#include "contentfixtures.h"

#include "zurel/content/installedcontentregistry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using contentfixtures::readFile;
using contentfixtures::writeFile;

class TestInstalledRegistry : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this by name before every test function and again before every data row, so
    // each starts with an empty folder.
    void init();
    void sharedBank_goesWithTheLastRhythm();
    void duplicateInstrumentInOnePackage_countsOnce();
    void recordWithCountZero_droppedAtAnyUninstall();
    void onlyBanksTheDownloaderWrote_areDeleted_data();
    void onlyBanksTheDownloaderWrote_areDeleted();
    void unlistedRhythm_changesNothing();
    void rhythmListedTwice_losesOneEntryPerCall();
    void load_missingAndMalformedFiles();
    void saveAndLoad_roundTrip();

private:
    QString registryPath() const { return m_dir->path() + "/loops/installed_registry.json"; }
    // Base folder for the relative localFilePath values held in the records.
    QString soundfonts() const { return m_dir->path() + "/soundfonts"; }
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder and
    // everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestInstalledRegistry::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Puts a file in "loops" so that the folder exists before a registry saves there.
    QVERIFY(writeFile(m_dir->path() + "/loops/.keep", ""));
}

void TestInstalledRegistry::sharedBank_goesWithTheLastRhythm()
{
    const QString bank = soundfonts() + "/instruments/acordeon.sf2";
    QVERIFY(writeFile(bank, "RIFF"));
    InstalledContentRegistry registry(registryPath(), soundfonts());
    QSignalSpy changed(&registry, &InstalledContentRegistry::registryChanged);

    registry.registerRhythm("chamame", {{"acordeon", "instruments/acordeon.sf2", 0}});
    // Same instrument with another path and a count of 7. Only the reference is added: the count
    // goes from 1 to 2.
    registry.registerRhythm("rasguido", {{"acordeon", "instruments/otro.sf2", 7}});
    QCOMPARE(changed.count(), 2);
    QCOMPARE(registry.installedRhythms(), (QStringList{"chamame", "rasguido"}));
    QCOMPARE(registry.instrumentRecords().size(), 1);
    QCOMPARE(registry.instrumentRecords()[0].referenceCount, 2);
    // The first path stays; the given count is not used.
    QCOMPARE(registry.instrumentRecords()[0].localFilePath, QStringLiteral("instruments/acordeon.sf2"));

    // The count drops from 2 to 1, so no file is reported and the bank stays for the other rhythm.
    QVERIFY(registry.unregisterRhythm("chamame", {"acordeon"}).isEmpty());
    QCOMPARE(registry.instrumentRecords()[0].referenceCount, 1);
    QVERIFY(QFile::exists(bank));

    // The last reference goes. The bank deleted is the one the first rhythm registered, since that
    // path was kept, and it is returned as a full path.
    QCOMPARE(registry.unregisterRhythm("rasguido", {"acordeon"}), QList<QString>{bank});
    QVERIFY(!QFile::exists(bank));
    QVERIFY(registry.instrumentRecords().isEmpty());
    QVERIFY(!registry.isInstrumentInstalled("acordeon"));

    // The file follows memory.
    InstalledContentRegistry reread(registryPath(), soundfonts());
    reread.load();
    QVERIFY(reread.installedRhythms().isEmpty());
    QVERIFY(reread.instrumentRecords().isEmpty());
}

// Both directions must ignore repeats. Counting two on install and one on uninstall would leave
// the record at 1 and the bank on disk for good.
void TestInstalledRegistry::duplicateInstrumentInOnePackage_countsOnce()
{
    const QString bank = soundfonts() + "/instruments/acordeon.sf2";
    QVERIFY(writeFile(bank, "RIFF"));
    InstalledContentRegistry registry(registryPath(), soundfonts());
    const InstalledInstrumentRecord record{"acordeon", "instruments/acordeon.sf2", 0};
    registry.registerRhythm("rasguido", {record, record});
    QCOMPARE(registry.instrumentRecords()[0].referenceCount, 1);
    // The uninstall counts the id once too, so the bank goes with the only rhythm using it.
    QCOMPARE(registry.unregisterRhythm("rasguido", {"acordeon", "acordeon"}).size(), 1);
    QVERIFY(!QFile::exists(bank));
}

void TestInstalledRegistry::recordWithCountZero_droppedAtAnyUninstall()
{
    const QString bank = soundfonts() + "/instruments/viejo.sf2";
    QVERIFY(writeFile(bank, "RIFF"));
    // "viejo" has no referenceCount and loads as 0, a state that registering does not produce
    // because it counts at least one.
    QVERIFY(writeFile(registryPath(), R"({"installedRhythms": ["a", "b"],
        "installedInstruments": [{"instrumentId": "viejo", "localFilePath": "instruments/viejo.sf2"},
                                 {"instrumentId": "otro", "localFilePath": "instruments/otro.sf2",
                                  "referenceCount": 1}]})"));
    InstalledContentRegistry registry(registryPath(), soundfonts());
    registry.load();
    QCOMPARE(registry.instrumentRecords()[0].referenceCount, 0);

    // No instrument is named, yet "viejo" goes: an uninstall sweeps out every record standing at
    // zero, not just those it lowered. "otro" has a count of 1 and stays.
    QCOMPARE(registry.unregisterRhythm("a", {}), QList<QString>{bank});
    QCOMPARE(registry.instrumentRecords().size(), 1);
    QCOMPARE(registry.instrumentRecords()[0].instrumentId, QStringLiteral("otro"));
}

void TestInstalledRegistry::onlyBanksTheDownloaderWrote_areDeleted_data()
{
    QTest::addColumn<QString>("instrumentId");
    QTest::addColumn<QString>("localFilePath");
    QTest::addColumn<QString>("victim"); // relative to the temporary folder
    QTest::addColumn<bool>("deleted");

    // The one row where the file goes: it lies under "instruments" and is named after the
    // instrument's id.
    QTest::newRow("downloaded bank") << "charango" << "instruments/charango.sf2"
                                     << "soundfonts/instruments/charango.sf2" << true;
    // This bank sits directly in the soundfonts folder, so dropping the last reference must not
    // take it away.
    QTest::newRow("shipped General MIDI bank")
        << "charango" << "GeneralUser.sf2" << "soundfonts/GeneralUser.sf2" << false;
    // Being in the right folder is not enough; the file name must also fit the instrument's id.
    QTest::newRow("another instrument's bank")
        << "charango" << "instruments/quena.sf2" << "soundfonts/instruments/quena.sf2" << false;
    // Joined to the soundfonts folder this path resolves to loops/otro.json, outside the banks.
    QTest::newRow("parent segment") << "x" << "../loops/otro.json"
                                    << "loops/otro.json" << false;
    // Where backslashes separate folders, the two parent steps lead from soundfonts/instruments up
    // to the temporary folder itself. Elsewhere a backslash is an ordinary character in a file
    // name.
    QTest::newRow("backslash parent segment")
        << "x" << "instruments\\..\\..\\victima.txt" << "victima.txt" << false;
}

void TestInstalledRegistry::onlyBanksTheDownloaderWrote_areDeleted()
{
    QFETCH(QString, instrumentId);
    QFETCH(QString, localFilePath);
    QFETCH(QString, victim);
    QFETCH(bool, deleted);
    const QString victimPath = m_dir->path() + "/" + victim;
    // The file must exist beforehand; otherwise its absence after the call would prove nothing.
    QVERIFY(writeFile(victimPath, "keep me"));

    InstalledContentRegistry registry(registryPath(), soundfonts());
    registry.registerRhythm("r", {{instrumentId, localFilePath, 0}});
    const QList<QString> removed = registry.unregisterRhythm("r", {instrumentId});

    QVERIFY(registry.instrumentRecords().isEmpty()); // the record goes either way
    QCOMPARE(!QFile::exists(victimPath), deleted);
    // The returned list names only files that were deleted, so a refused path leaves it empty.
    QCOMPARE(removed.size(), deleted ? 1 : 0);
}

void TestInstalledRegistry::unlistedRhythm_changesNothing()
{
    InstalledContentRegistry registry(registryPath(), soundfonts());
    registry.registerRhythm("a", {});
    const QByteArray before = readFile(registryPath());
    QVERIFY(!before.isEmpty());
    // With the file gone, any save during the next call would create it again and be noticed.
    QVERIFY(QFile::remove(registryPath()));
    QSignalSpy changed(&registry, &InstalledContentRegistry::registryChanged);

    // The rhythm is looked up first, and an unknown one ends the call before any signal or save.
    QVERIFY(registry.unregisterRhythm("b", {}).isEmpty());
    QCOMPARE(changed.count(), 0);
    QVERIFY(!QFile::exists(registryPath())); // nothing saved
    QCOMPARE(registry.installedRhythms(), QStringList{"a"});
}

void TestInstalledRegistry::rhythmListedTwice_losesOneEntryPerCall()
{
    // The number 5 is not dropped; it loads as an empty string and keeps its place in the list.
    QVERIFY(writeFile(registryPath(), R"({"installedRhythms": ["a", "b", "a", 5]})"));
    InstalledContentRegistry registry(registryPath(), soundfonts());
    registry.load();
    QCOMPARE(registry.installedRhythms(), (QStringList{"a", "b", "a", ""}));
    // Only the first match is removed, so the later "a" remains and the rhythm still counts as
    // installed.
    registry.unregisterRhythm("a", {});
    QCOMPARE(registry.installedRhythms(), (QStringList{"b", "a", ""}));
    QVERIFY(registry.isRhythmInstalled("a"));
    QVERIFY(!registry.isRhythmInstalled("A"));
}

void TestInstalledRegistry::load_missingAndMalformedFiles()
{
    InstalledContentRegistry registry(registryPath(), soundfonts());
    // Fills the memory first, so the empty lists below show that load() replaces what was held and
    // does not add to it.
    registry.registerRhythm("a", {{"i", "instruments/i.sf2", 0}});
    QVERIFY(QFile::remove(registryPath()));
    QSignalSpy changed(&registry, &InstalledContentRegistry::registryChanged);

    registry.load();
    // A missing file empties the memory without a signal, so a listener does not hear of this
    // change.
    QCOMPARE(changed.count(), 0);
    QVERIFY(registry.installedRhythms().isEmpty());
    QVERIFY(registry.instrumentRecords().isEmpty());

    // Valid JSON, but its root is an array and reads as an empty object. Because the file was
    // there, this load does send the signal.
    QVERIFY(writeFile(registryPath(), "[1, 2]"));
    registry.load();
    QCOMPARE(changed.count(), 1);
    QVERIFY(registry.installedRhythms().isEmpty());

    // Wrong types fall back one by one: the id 3 becomes empty and the count 2.5 becomes 0. The
    // bare string still makes a second record.
    QVERIFY(writeFile(registryPath(), R"({"installedInstruments": [
        {"instrumentId": 3, "referenceCount": 2.5}, "x"]})"));
    registry.load();
    QCOMPARE(registry.instrumentRecords().size(), 2);
    QCOMPARE(registry.instrumentRecords()[0].instrumentId, QString());
    QCOMPARE(registry.instrumentRecords()[0].referenceCount, 0);
}

void TestInstalledRegistry::saveAndLoad_roundTrip()
{
    InstalledContentRegistry registry(registryPath(), soundfonts());
    registry.registerRhythm("chamame", {{"acordeon", "instruments/acordeon.sf2", 0}});
    registry.registerRhythm("huayno", {});

    // save() has not been called yet: registering alone must have written the file.
    const QByteArray text = readFile(registryPath());
    // QJsonObject keeps its keys sorted, which puts the instruments before the rhythms in the
    // text.
    QVERIFY(text.indexOf("\"installedInstruments\"") < text.indexOf("\"installedRhythms\""));
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    QCOMPARE(root["installedRhythms"].toArray(), (QJsonArray{"chamame", "huayno"}));
    const QJsonObject record = root["installedInstruments"].toArray()[0].toObject();
    // The record was passed in with a count of 0; what gets saved is the registry's own count.
    QCOMPARE(record["referenceCount"].toInt(), 1);
    QCOMPARE(record["localFilePath"].toString(), QStringLiteral("instruments/acordeon.sf2"));

    InstalledContentRegistry reread(registryPath(), soundfonts());
    reread.load();
    QCOMPARE(reread.installedRhythms(), registry.installedRhythms());
    QVERIFY(reread.isInstrumentInstalled("acordeon"));
    // Saving straight after a load, with nothing changed, also reports success.
    QVERIFY(reread.save());
}

// Entry point for a shared main(), which gets a nonzero result if any test here fails.
int runInstalledRegistryTests(int argc, char** argv)
{
    TestInstalledRegistry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_installedregistry.moc"
