/*
 * Runs LoopLibrary against real files in a temporary folder: packages under installed, grooves
 * under grooves, and the manifest.json that a load writes. The helpers package() and groove()
 * build the JSON, writeJson stores it, and reload() reads the folder, after which the tests query
 * the lookups, the signal and the manifest. Files have to be in place before reload(), and a later
 * change on disk is followed by another reload(). Pointers returned by the find methods are used
 * before the next reload. Every test starts with a folder of its own, made by init().
 */
#include "contentfixtures.h"

#include "zurel/content/looplibrary.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using contentfixtures::readFile;
using contentfixtures::writeJson;

namespace {

// A package of one rhythm with one layer and the given variants.
QByteArray package(const QString& rhythmId, const QString& styleId, const QString& styleName,
                   const QString& layerId, const QList<int>& variantIndexes = {1},
                   const QString& instrumentId = QString())
{
    // The pitch encodes the index, 59 + index, so a test can tell which variation it was given:
    // index 1 has pitch 60, index 3 has pitch 62.
    QJsonArray variants;
    for (int index : variantIndexes)
        variants.append(QJsonObject{{"layerId", layerId}, {"section", "Normal"},
                                    {"variantIndex", index},
                                    {"notes", QJsonArray{QJsonObject{{"pitch", 59 + index}}}}});
    QJsonArray instruments;
    // Without an instrument id the array stays empty, so most packages here register no
    // instrument.
    if (!instrumentId.isEmpty())
        instruments.append(QJsonObject{{"id", instrumentId}, {"name", rhythmId}});
    // The ids are repeated where the parts refer to each other: the rhythm names its style and the
    // layer names its rhythm, which lets rhythmsForStyle and layersForRhythm find them.
    const QJsonObject root{
        {"rhythm", QJsonObject{{"id", rhythmId}, {"styleId", styleId}}},
        {"musicalStyle", QJsonObject{{"id", styleId}, {"displayName", styleName}}},
        {"instruments", instruments},
        {"loopLayers", QJsonArray{QJsonObject{{"id", layerId}, {"rhythmId", rhythmId}}}},
        {"loopVariants", variants}};
    return QJsonDocument(root).toJson();
}

// A groove with a single offset. Its position serves as a mark that shows which file a loaded
// groove came from.
QByteArray groove(const QString& rhythmId, double position)
{
    return QJsonDocument(QJsonObject{{"rhythmId", rhythmId},
                                     {"offsets", QJsonArray{QJsonObject{{"position", position}}}}})
        .toJson();
}

} // namespace

// Qt Test calls init() before each test function, so no test sees files left by another and their
// order does not matter.
class TestLoopLibrary : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void emptyFolder_givesEmptyLibraryAndEmptyManifest();
    void missingFolder_writesNothingAndStillSignals();
    void sameRhythmIdTwice_firstByFileNameWins();
    void sameStyle_firstPackageNamesIt();
    void emptyStyleId_addsNoStyleButLoadsTheRest();
    void grooves_laterFileWinsAndAreFoundByTheirRhythmId();
    void grooveOffset_fractionalVelocityReadsAsZero();
    void variantsFor_sortsByIndex();
    void lookups_areExactAndCaseSensitive();
    void orphans_areFoundUnderTheirOwnIds();
    void fileSelection_bySuffixOnly();
    void brokenFiles_areSkipped();
    void deletedPackage_leavesItsInstrumentsRegistered();
    void nullInstrumentLibrary_loadsContent();
    void manifest_listsWhatWasLoaded();
    void manifest_rewrittenOnlyWhenItChanges();
    void manifest_unwritableChangesNothingElse();

private:
    // These build paths and create nothing; a test that needs a bare folder makes it with mkpath.
    QString installed(const QString& name) const { return m_dir->path() + "/installed/" + name; }
    QString grooves(const QString& name) const { return m_dir->path() + "/grooves/" + name; }

    // Owns the folder on disk: destroying the QTemporaryDir removes it with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Assigning the new folder deletes the one from the previous test. If the check fails, Qt Test
// skips the test function, so no test works on an invalid path.
void TestLoopLibrary::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestLoopLibrary::emptyFolder_givesEmptyLibraryAndEmptyManifest()
{
    // The installed folder exists but is empty, and there is no grooves folder; neither may stop
    // the load.
    QVERIFY(QDir(m_dir->path()).mkpath("installed"));
    LoopLibrary library(m_dir->path(), nullptr);
    // The spy has to be connected before reload(), or it would miss the signal.
    QSignalSpy changed(&library, &LoopLibrary::libraryChanged);
    library.reload();

    QCOMPARE(changed.count(), 1);
    QVERIFY(library.styles().isEmpty());
    QVERIFY(library.rhythms().isEmpty());
    // Lookups for one item give null when nothing matches, whereas lookups for several give an
    // empty list.
    QVERIFY(!library.findRhythm("x"));
    QVERIFY(!library.findLayer("x"));
    QVERIFY(!library.findVariant("x", LoopSection::Normal, 1));
    QVERIFY(!library.grooveForRhythm("x"));
    QVERIFY(library.layersForRhythm("x").isEmpty());

    const QJsonObject manifest =
        QJsonDocument::fromJson(readFile(m_dir->path() + "/manifest.json")).object();
    // All four keys are written even when there is nothing to list. keys() returns them sorted, so
    // this does not test the order in the file.
    QCOMPARE(manifest.keys(), (QStringList{"loopLayers", "loopVariants", "musicalStyles", "rhythms"}));
    for (const QString& key : manifest.keys())
        QVERIFY(manifest.value(key).toArray().isEmpty());
}

// The root itself is absent, unlike in the previous test. Loading must not create it just to store
// a manifest, but listeners are still told that the load is over.
void TestLoopLibrary::missingFolder_writesNothingAndStillSignals()
{
    const QString root = m_dir->path() + "/absent";
    LoopLibrary library(root, nullptr);
    QSignalSpy changed(&library, &LoopLibrary::libraryChanged);
    library.reload();
    QCOMPARE(changed.count(), 1);
    QVERIFY(!QFile::exists(root)); // no folder is created
}

void TestLoopLibrary::sameRhythmIdTwice_firstByFileNameWins()
{
    // File b is written before a, so that a win for a can come from the name and not from the
    // order of creation.
    QVERIFY(writeJson(installed("b.content.json"), package("ritmo", "s2", "S2", "capa", {1, 2})));
    QVERIFY(writeJson(installed("a.content.json"), package("ritmo", "s1", "S1", "capa", {1})));
    LoopLibrary library(m_dir->path(), nullptr);
    library.reload();

    // The second rhythm is not dropped. Both stay in the list and under their own styles; the
    // first one wins just in findRhythm.
    QCOMPARE(library.rhythms().size(), 2);
    QCOMPARE(library.findRhythm("ritmo")->styleId, QStringLiteral("s1"));
    QCOMPARE(library.rhythmsForStyle("s1").size(), 1);
    QCOMPARE(library.rhythmsForStyle("s2").size(), 1);
    // Both packages' variations of the shared layer id, ordered by index.
    const QList<LoopVariant> variants = library.variantsFor("capa", LoopSection::Normal);
    // Variations are not merged by index: a brings {1} and b brings {1, 2}, which sorted gives 1,
    // 1, 2.
    QCOMPARE(variants.size(), 3);
    QCOMPARE(variants[2].variantIndex, 2);
    // Capital letters sort before small ones.
    QVERIFY(writeJson(installed("Z.content.json"), package("ritmo", "s3", "S3", "capa")));
    library.reload();
    // If names were compared without regard to capitals, a.content.json would still come first and
    // the style would stay s1.
    QCOMPARE(library.findRhythm("ritmo")->styleId, QStringLiteral("s3"));
}

// Unlike rhythms, styles with the same id are merged into one entry, and a later package does not
// rename it.
void TestLoopLibrary::sameStyle_firstPackageNamesIt()
{
    QVERIFY(writeJson(installed("a.content.json"), package("r1", "folk", "Folklore", "l1")));
    QVERIFY(writeJson(installed("b.content.json"), package("r2", "folk", "Otro nombre", "l2")));
    LoopLibrary library(m_dir->path(), nullptr);
    library.reload();
    QCOMPARE(library.styles().size(), 1);
    QCOMPARE(library.styles()[0].displayName, QStringLiteral("Folklore"));
    // Both rhythms hang on the shared style, although the name came from the first package.
    QCOMPARE(library.rhythmsForStyle("folk").size(), 2);
}

void TestLoopLibrary::emptyStyleId_addsNoStyleButLoadsTheRest()
{
    QVERIFY(writeJson(installed("a.content.json"), package("r1", "", "", "l1", {1}, "inst")));
    // Declared before the library that is given its address, so it is destroyed after it.
    InstrumentLibrary instruments(m_dir->path());
    LoopLibrary library(m_dir->path(), &instruments);
    library.reload();
    QVERIFY(library.styles().isEmpty());
    QVERIFY(library.findRhythm("r1"));
    QVERIFY(library.findLayer("l1"));
    QVERIFY(library.findVariant("l1", LoopSection::Normal, 1));
    // The instrument went into the separate InstrumentLibrary, so the missing style did not stop
    // that step either.
    QVERIFY(instruments.find("inst"));
}

// Grooves follow the opposite rule to rhythms: of two files with the same rhythm id, the later
// file name wins.
void TestLoopLibrary::grooves_laterFileWinsAndAreFoundByTheirRhythmId()
{
    QVERIFY(writeJson(grooves("a.groove.json"), groove("ritmo", 0.5)));
    QVERIFY(writeJson(grooves("b.groove.json"), groove("ritmo", 1.5)));
    // No package brings this rhythm; the groove is found by the id inside its file.
    QVERIFY(writeJson(grooves("otro.groove.json"), groove("sin_paquete", 0)));
    QVERIFY(writeJson(grooves("vacio.groove.json"), groove("", 0)));
    LoopLibrary library(m_dir->path(), nullptr);
    library.reload();

    const GrooveTemplate* g = library.grooveForRhythm("ritmo");
    QVERIFY(g);
    // One offset, not two: the later groove replaces the earlier one instead of adding to it.
    QCOMPARE(g->offsets.size(), 1);
    // 1.5 is the mark of b.groove.json; 0.5 would mean that the first file had won.
    QCOMPARE(g->offsets[0].position, 1.5);
    QVERIFY(library.grooveForRhythm("sin_paquete")); // no rhythm of that id needed
    QVERIFY(!library.grooveForRhythm(""));
}

// The velocity offset must be a whole number, so 3.5 becomes 0 rather than 3, while position and
// timing are read as fractions.
void TestLoopLibrary::grooveOffset_fractionalVelocityReadsAsZero()
{
    QVERIFY(writeJson(grooves("g.groove.json"), R"({"rhythmId": "r", "offsets": [
        {"position": 0.75, "timingOffsetBeats": -0.02, "velocityOffset": 3.5}, 7]})"));
    LoopLibrary library(m_dir->path(), nullptr);
    library.reload();
    const GrooveTemplate* g = library.grooveForRhythm("r");
    QVERIFY(g);
    // The 7 is not an object but still counts as an offset, with position 0.
    QCOMPARE(g->offsets.size(), 2);
    QCOMPARE(g->offsets[0].position, 0.75);
    QCOMPARE(g->offsets[0].timingOffsetBeats, -0.02);
    QCOMPARE(g->offsets[0].velocityOffset, 0);
    QCOMPARE(g->offsets[1].position, 0.0);
}

void TestLoopLibrary::variantsFor_sortsByIndex()
{
    // The indexes are stored out of order, 3, 1, 2, to show that the sorting is done by the
    // library and not by the file.
    QVERIFY(writeJson(installed("a.content.json"), package("r", "s", "S", "l", {3, 1, 2})));
    LoopLibrary library(m_dir->path(), nullptr);
    library.reload();
    const QList<LoopVariant> variants = library.variantsFor("l", LoopSection::Normal);
    QCOMPARE(variants.size(), 3);
    QCOMPARE(variants[0].variantIndex, 1);
    QCOMPARE(variants[1].variantIndex, 2);
    QCOMPARE(variants[2].variantIndex, 3);
    // findVariant looks for the index of the variation, not its place in the list, and 4 does not
    // exist.
    QVERIFY(!library.findVariant("l", LoopSection::Normal, 4));
    QVERIFY(library.variantsFor("l", LoopSection::Intro).isEmpty());
    // Pitch 59 + 3 = 62 confirms that the notes belong to variation 3.
    QCOMPARE(library.findVariant("l", LoopSection::Normal, 3)->notes[0].pitch, 62);
}

// Ids are compared letter by letter: "Capa" and "capa" are different layers, and the same holds
// for rhythms, both in findRhythm and in layersForRhythm.
void TestLoopLibrary::lookups_areExactAndCaseSensitive()
{
    QVERIFY(writeJson(installed("a.content.json"), package("Ritmo", "s", "S", "Capa")));
    LoopLibrary library(m_dir->path(), nullptr);
    library.reload();
    QVERIFY(library.findLayer("Capa"));
    QVERIFY(!library.findLayer("capa"));
    QVERIFY(!library.findRhythm("ritmo"));
    QVERIFY(library.layersForRhythm("ritmo").isEmpty());
    QCOMPARE(library.layersForRhythm("Ritmo").size(), 1);
}

void TestLoopLibrary::orphans_areFoundUnderTheirOwnIds()
{
    // The layer names a rhythm and the variation names a layer that no package defines. References
    // are not checked on loading, so both are kept and are found by the id they name.
    QVERIFY(writeJson(installed("a.content.json"), R"({"rhythm": {"id": "r"},
        "loopLayers": [{"id": "huerfana", "rhythmId": "nadie"}],
        "loopVariants": [{"layerId": "sin_capa", "section": "Intro"}]})"));
    LoopLibrary library(m_dir->path(), nullptr);
    library.reload();
    QVERIFY(library.findLayer("huerfana"));
    QCOMPARE(library.layersForRhythm("nadie").size(), 1);
    QCOMPARE(library.variantsFor("sin_capa", LoopSection::Intro).size(), 1);
}

// Each of the four entries tests one rule of the file choice, and just the first may load.
void TestLoopLibrary::fileSelection_bySuffixOnly()
{
    // The suffix is matched without regard to capitals.
    QVERIFY(writeJson(installed("upper.CONTENT.JSON"), package("mayus", "s", "S", "l1")));
    // The suffix has to end the name, so a backup copy is not read as a package.
    QVERIFY(writeJson(installed("extra.content.json.bak"), package("copia", "s", "S", "l2")));
    // A name that starts with a dot is passed over, even with the right suffix.
    QVERIFY(writeJson(installed(".oculto.content.json"), package("oculto", "s", "S", "l3")));
    // A folder with a matching name must not be taken for a package.
    QVERIFY(QDir(m_dir->path()).mkpath("installed/carpeta.content.json"));
    LoopLibrary library(m_dir->path(), nullptr);
    library.reload();
    QVERIFY(library.findRhythm("mayus"));
    QVERIFY(!library.findRhythm("copia"));
    QVERIFY(!library.findRhythm("oculto"));
    QCOMPARE(library.rhythms().size(), 1);
}

void TestLoopLibrary::brokenFiles_areSkipped()
{
    // Three ways to fail: text that is not JSON, a root that is an array, and a rhythm without an
    // id. A bad file must not end the load.
    QVERIFY(writeJson(installed("a.content.json"), "{ not json"));
    QVERIFY(writeJson(installed("b.content.json"), "[1, 2]"));
    // The style in this package is valid, but a refused package brings nothing, so "s" must not
    // appear among the styles.
    QVERIFY(writeJson(installed("c.content.json"), R"({"rhythm": {}, "musicalStyle": {"id": "s"}})"));
    // The good package sorts between broken ones, so it is reached after three failures and must
    // survive a fourth.
    QVERIFY(writeJson(installed("d.content.json"), package("bueno", "s2", "S2", "l")));
    // Bars of 4e-9 beats: its pattern would repeat millions of times a beat.
    QVERIFY(writeJson(installed("e.content.json"), R"({"rhythm": {"id": "corto",
        "timeSignature": {"numerator": 1, "denominator": 1000000000}},
        "loopLayers": [{"id": "corto_bajo", "rhythmId": "corto"}],
        "loopVariants": [{"layerId": "corto_bajo", "notes": [{}]}]})"));
    // Broken grooves are skipped in the same way as broken packages.
    QVERIFY(writeJson(grooves("a.groove.json"), "nada"));
    LoopLibrary library(m_dir->path(), nullptr);
    library.reload();
    QVERIFY(!library.findRhythm("corto"));
    QVERIFY(!library.findLayer("corto_bajo"));
    QCOMPARE(library.rhythms().size(), 1);
    QCOMPARE(library.styles().size(), 1);
    // The one style is that of the good package.
    QCOMPARE(library.styles()[0].id, QStringLiteral("s2"));
}

// A reload rebuilds rhythms, layers and styles from the files that are there, but instruments
// already registered are not taken back.
void TestLoopLibrary::deletedPackage_leavesItsInstrumentsRegistered()
{
    QVERIFY(writeJson(installed("a.content.json"), package("r1", "s", "S", "l1", {1}, "propio")));
    QVERIFY(writeJson(installed("b.content.json"), package("r2", "s", "S", "l2")));
    InstrumentLibrary instruments(m_dir->path());
    LoopLibrary library(m_dir->path(), &instruments);
    QSignalSpy registered(&instruments, &InstrumentLibrary::instrumentsChanged);
    library.reload();
    // Two packages were loaded but one of them brings an instrument, and the load signals once.
    QCOMPARE(registered.count(), 1);

    // The file is gone from the disk, but the library notices it on the next reload.
    QVERIFY(QFile::remove(installed("a.content.json")));
    library.reload();
    QVERIFY(!library.findRhythm("r1"));
    QVERIFY(!library.findLayer("l1"));
    QCOMPARE(library.styles().size(), 1); // r2 still brings the style
    // Code that lists instruments can therefore still see one whose package has been deleted.
    QVERIFY(instruments.find("propio"));
}

void TestLoopLibrary::nullInstrumentLibrary_loadsContent()
{
    // The package does bring an instrument, so the load has to pass over the registering step when
    // there is no library to register it in.
    QVERIFY(writeJson(installed("a.content.json"), package("r1", "s", "S", "l1", {1}, "propio")));
    LoopLibrary library(m_dir->path(), nullptr);
    library.reload();
    QVERIFY(library.findRhythm("r1"));
}

void TestLoopLibrary::manifest_listsWhatWasLoaded()
{
    // The groove id, tempo, pitched flag and note duration are left out on purpose: the manifest
    // must show the values after defaults were applied, not a copy of the package.
    QVERIFY(writeJson(installed("a.content.json"), R"({"rhythm": {"id": "r", "styleId": "s",
        "timeSignature": {"numerator": 6, "denominator": 8, "isCompound": true}},
        "musicalStyle": {"id": "s", "displayName": "Estilo"},
        "loopLayers": [{"id": "l", "rhythmId": "r", "label": "Bajo", "instrumentId": "gm_bajo"}],
        "loopVariants": [{"layerId": "l", "section": "Intermedio", "variantIndex": 2,
                          "notes": [{"pitch": 48, "startBeat": 1.5}]}]})"));
    LoopLibrary library(m_dir->path(), nullptr);
    library.reload();

    const QByteArray text = readFile(m_dir->path() + "/manifest.json");
    const QJsonObject manifest = QJsonDocument::fromJson(text).object();
    const QJsonObject rhythm = manifest["rhythms"].toArray()[0].toObject();
    QCOMPARE(rhythm["grooveTemplateId"].toString(), QStringLiteral("r"));
    // The default tempo of 120 gives a lower bound of 120 - 20 = 100.
    QCOMPARE(rhythm["bpmMin"].toInt(), 100);
    QCOMPARE(rhythm["timeSignature"].toObject()["isCompound"].toBool(), true);
    QCOMPARE(manifest["musicalStyles"].toArray()[0].toObject()["displayName"].toString(),
             QStringLiteral("Estilo"));
    const QJsonObject layer = manifest["loopLayers"].toArray()[0].toObject();
    // "gm_bajo" is not listed by the package and "Bajo" is no word of percussion, so the layer is
    // derived as pitched.
    QCOMPARE(layer["pitched"].toBool(), true);
    QCOMPARE(layer["label"].toString(), QStringLiteral("Bajo"));
    const QJsonObject variant = manifest["loopVariants"].toArray()[0].toObject();
    QCOMPARE(variant["section"].toString(), QStringLiteral("Intermedio"));
    // 0.25 is the default note length, as the package gives just pitch and start.
    QCOMPARE(variant["notes"].toArray()[0].toObject()["durationBeats"].toDouble(), 0.25);
    // Keys in ascending order in the written text.
    QVERIFY(text.indexOf("\"loopLayers\"") < text.indexOf("\"loopVariants\""));
    // The order is checked in the raw text because a parsed QJsonObject returns its keys sorted
    // whatever the file holds.
    QVERIFY(text.indexOf("\"loopVariants\"") < text.indexOf("\"musicalStyles\""));
    QVERIFY(text.indexOf("\"musicalStyles\"") < text.indexOf("\"rhythms\""));
}

void TestLoopLibrary::manifest_rewrittenOnlyWhenItChanges()
{
    // given: a manifest written by a first load, dated an hour back
    QVERIFY(writeJson(installed("a.content.json"), package("r1", "s", "Estilo", "l1")));
    LoopLibrary library(m_dir->path(), nullptr);
    library.reload();
    const QString path = m_dir->path() + "/manifest.json";
    const QByteArray first = readFile(path);
    // An hour is far enough back that a rewrite is sure to show in the file time; two quick writes
    // could otherwise carry nearly the same one.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    {
        // The block closes the file before the next reload. ReadWrite opens it without emptying
        // it, and setFileTime needs it open.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }

    // when the same content loads again, the file is left alone
    library.reload();
    // An exact match, so the file system has to keep times to the millisecond for this to pass.
    QCOMPARE(QFileInfo(path).lastModified(), old);
    QCOMPARE(readFile(path), first);

    // and a new rhythm rewrites it
    QVERIFY(writeJson(installed("b.content.json"), package("r2", "s", "Estilo", "l2")));
    library.reload();
    // The old time is gone, so this load did write the file, and the new rhythm is in it.
    QVERIFY(QFileInfo(path).lastModified() != old);
    QVERIFY(readFile(path).contains("\"r2\""));
}

// A folder that cannot take the manifest, as a read-only install: the content still loads.
void TestLoopLibrary::manifest_unwritableChangesNothingElse()
{
    QVERIFY(writeJson(installed("a.content.json"), package("r1", "s", "Estilo", "l1")));
    QVERIFY(writeJson(grooves("r1.groove.json"), groove("r1", 0.5)));
    QVERIFY(QDir(m_dir->path()).mkpath("manifest.json")); // a folder where the file goes
    // Taken before the load, to be compared with the entries afterwards.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    LoopLibrary library(m_dir->path(), nullptr);
    QSignalSpy changed(&library, &LoopLibrary::libraryChanged);
    library.reload();

    // The signal still comes, so listeners see the new content although the manifest could not be
    // stored.
    QCOMPARE(changed.count(), 1);
    QVERIFY(library.findRhythm("r1"));
    // Packages and grooves are both loaded, so the failed write does not cut the load short.
    QVERIFY(library.grooveForRhythm("r1"));
    // The same entries as before: the failed write leaves no extra visible file behind, and the
    // folder is not replaced.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(QFileInfo(m_dir->path() + "/manifest.json").isDir());
}

// Counterpart of runContentPackageTests for this class; 0 means that all tests passed.
int runLoopLibraryTests(int argc, char** argv)
{
    TestLoopLibrary test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_looplibrary.moc"
