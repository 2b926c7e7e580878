/*
 * Checks what Project writes as JSON and that reading it back restores the same song. The tests
 * start from a Project in memory, take toJson(), and look at keys, words and number texts; then
 * they read the result back and compare. The compare functions mirror the nesting of a song, from
 * compareProjects() through compareEach() down to notes and chords. They use QCOMPARE, which on
 * failure returns from the current function alone, so after a nested call the caller asks
 * currentTestFailed() before going on.
 */
#include "songfixtures.h"

#include "zurel/model/project.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using songfixtures::fillEveryField;
using songfixtures::indented;
using songfixtures::read;

namespace {

// The enumeration a row of the word table is about.
enum class Enumeration { Mode, Section, Extension };

// Size first, then element by element; stops at the first mismatch.
template <typename T, typename CompareOne>
void compareEach(const QList<T>& actual, const QList<T>& expected, CompareOne compareOne)
{
    // The loop indexes both lists by the expected size, so a shorter actual list has to be stopped
    // here.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        compareOne(actual[i], expected[i]);
        // compareOne returns normally even after a mismatch. Without this check the next elements
        // would add failures of their own and bury the first.
        if (QTest::currentTestFailed())
            return;
    }
}

// Field by field, so a field the writer leaves out (and the reader then defaults) fails.
void compareMelodyBlocks(const MelodyBlock& a, const MelodyBlock& e)
{
    QCOMPARE(a.startBeat, e.startBeat);
    QCOMPARE(a.durationBeats, e.durationBeats);
    // Notes are compared as one list with their own ==, while blocks, tracks and clips go through
    // compareEach().
    QCOMPARE(a.notes, e.notes);
}

void compareLoopBlocks(const LoopBlock& a, const LoopBlock& e)
{
    QCOMPARE(a.startBeat, e.startBeat);
    QCOMPARE(a.durationBeats, e.durationBeats);
    QCOMPARE(a.rhythmId, e.rhythmId);
    QCOMPARE(a.layerId, e.layerId);
    QCOMPARE(a.section, e.section);
    QCOMPARE(a.variantIndex, e.variantIndex);
}

void compareTracks(const Track& a, const Track& e)
{
    QCOMPARE(a.name, e.name);
    QCOMPARE(a.instrumentId, e.instrumentId);
    QCOMPARE(a.volume, e.volume);
    QCOMPARE(a.muted, e.muted);
    QCOMPARE(a.solo, e.solo);
    QCOMPARE(a.isAccompaniment, e.isAccompaniment);
    QCOMPARE(a.layerId, e.layerId);
    QCOMPARE(a.humanize.enabled, e.humanize.enabled);
    QCOMPARE(a.humanize.intensity, e.humanize.intensity);
    QCOMPARE(a.humanize.seed, e.humanize.seed);
    compareEach(a.melodyBlocks, e.melodyBlocks, compareMelodyBlocks);
    // Stops before the loop blocks when a melody block differed. The last call needs no such
    // check, since the caller makes it.
    if (QTest::currentTestFailed())
        return;
    compareEach(a.loopBlocks, e.loopBlocks, compareLoopBlocks);
}

void compareClips(const AudioClip& a, const AudioClip& e)
{
    QCOMPARE(a.audioFilePath, e.audioFilePath);
    QCOMPARE(a.offsetBeats, e.offsetBeats);
    QCOMPARE(a.durationBeats, e.durationBeats);
    QCOMPARE(a.gain, e.gain);
    QCOMPARE(a.fadeInSeconds, e.fadeInSeconds);
    QCOMPARE(a.fadeOutSeconds, e.fadeOutSeconds);
    QCOMPARE(a.tune.enabled, e.tune.enabled);
    QCOMPARE(a.tune.intensity, e.tune.intensity);
}

void compareAudioTracks(const AudioTrack& a, const AudioTrack& e)
{
    QCOMPARE(a.name, e.name);
    QCOMPARE(a.volume, e.volume);
    QCOMPARE(a.muted, e.muted);
    QCOMPARE(a.solo, e.solo);
    compareEach(a.clips, e.clips, compareClips);
}

void compareChords(const HarmonyDegreeEvent& a, const HarmonyDegreeEvent& e)
{
    QCOMPARE(a.degree, e.degree);
    QCOMPARE(a.extension, e.extension);
    QCOMPARE(a.startBeat, e.startBeat);
    QCOMPARE(a.durationBeats, e.durationBeats);
}

void compareChordBlocks(const HarmonyBlock& a, const HarmonyBlock& e)
{
    QCOMPARE(a.barIndex, e.barIndex);
    compareEach(a.events, e.events, compareChords);
}

// A field added to the song has to be added here or in the function for its type, or its loss on
// the way through the file may go unseen.
void compareProjects(const Project& actual, const Project& expected)
{
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.bpm, expected.bpm);
    QCOMPARE(actual.timeSignature, expected.timeSignature);
    QCOMPARE(actual.keySignature, expected.keySignature);
    compareEach(actual.tracks, expected.tracks, compareTracks);
    if (QTest::currentTestFailed())
        return;
    compareEach(actual.audioTracks, expected.audioTracks, compareAudioTracks);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(actual.harmonyTrack.muted, expected.harmonyTrack.muted);
    QCOMPARE(actual.harmonyTrack.volume, expected.harmonyTrack.volume);
    compareEach(actual.harmonyTrack.blocks, expected.harmonyTrack.blocks, compareChordBlocks);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(actual.collapsedGroups, expected.collapsedGroups);
}

// QJsonObject::keys() returns the keys in sorted order, so an expected list written in reading
// order must be sorted before the two are compared.
QStringList sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

// Keeps the temporary folder of a failed test for a look at the written file.
class KeepOnFailure
{
public:
    // Holds a reference, so the folder object must outlive this one.
    explicit KeepOnFailure(QTemporaryDir& dir) : m_dir(dir) {}
    // Runs on every way out of the test, including the early return of a failed QVERIFY or
    // QCOMPARE.
    ~KeepOnFailure()
    {
        if (QTest::currentTestFailed()) {
            // Has to happen before the destructor of the QTemporaryDir, which otherwise deletes
            // the folder.
            m_dir.setAutoRemove(false);
            qWarning("kept %s", qPrintable(m_dir.path()));
        }
    }
    // One guard belongs to one folder; a copy would act on the same folder and report it twice.
    KeepOnFailure(const KeepOnFailure&) = delete;
    KeepOnFailure& operator=(const KeepOnFailure&) = delete;

private:
    QTemporaryDir& m_dir;
};

} // namespace

// The first three tests look closely at the written JSON; the last sends a full song through a
// real file.
class TestProjectWrite : public QObject
{
    Q_OBJECT

private slots:
    void toJson_fullProject_writesDocumentedKeys();
    void toJson_enumerationValue_writesWord_data();
    void toJson_enumerationValue_writesWord();
    void toJson_floatVolume_writtenAsExactDoubleAndReadBack();

    void saveAndLoad_everyField_survivesTextFile();
};

// Compares complete key lists, so a key that is missing fails just like one that is new or
// renamed. A change to the written form therefore has to be made here too.
void TestProjectWrite::toJson_fullProject_writesDocumentedKeys()
{
    Project project;
    // The nested objects are taken from element 0 of their arrays, so the filled song must have at
    // least one track, block, note, voice track, clip and chord.
    fillEveryField(project);
    const QJsonObject top = project.toJson();

    QCOMPARE(top.keys(), sorted({"formatVersion", "app", "name", "bpm", "timeSignature",
                                 "keySignature", "tracks", "audioTracks", "harmonyTrack",
                                 "collapsedGroups"}));
    QCOMPARE(top["formatVersion"].toInteger(), Q_INT64_C(1));
    QCOMPARE(top["app"].toString(), QStringLiteral("zurel"));
    QCOMPARE(top["timeSignature"].toObject().keys(),
             sorted({"numerator", "denominator", "isCompound"}));
    QCOMPARE(top["keySignature"].toObject().keys(), sorted({"rootPitchClass", "mode"}));
    QCOMPARE(top["keySignature"].toObject()["mode"].toString(), QStringLiteral("Dorian"));

    const QJsonObject track = top["tracks"].toArray()[0].toObject();
    QCOMPARE(track.keys(), sorted({"name", "instrumentId", "volume", "muted", "solo",
                                   "isAccompaniment", "layerId", "humanize", "melodyBlocks",
                                   "loopBlocks"}));
    QCOMPARE(track["humanize"].toObject().keys(), sorted({"enabled", "intensity", "seed"}));
    // 4000000000 is above INT_MAX; written through a signed 32-bit int it would come out as
    // -294967296.
    QCOMPARE(track["humanize"].toObject()["seed"].toInteger(), Q_INT64_C(4000000000));
    const QJsonObject block = track["melodyBlocks"].toArray()[0].toObject();
    QCOMPARE(block.keys(), sorted({"startBeat", "durationBeats", "notes"}));
    QCOMPARE(block["notes"].toArray()[0].toObject().keys(),
             sorted({"pitch", "startBeat", "durationBeats", "velocity"}));
    const QJsonObject loopBlock = track["loopBlocks"].toArray()[0].toObject();
    QCOMPARE(loopBlock.keys(), sorted({"startBeat", "durationBeats", "rhythmId", "layerId",
                                       "section", "variantIndex"}));
    // Intro and, further up, Dorian differ from the defaults Normal and Major, so a writer that
    // puts out the default word fails.
    QCOMPARE(loopBlock["section"].toString(), QStringLiteral("Intro"));

    const QJsonObject voice = top["audioTracks"].toArray()[0].toObject();
    QCOMPARE(voice.keys(), sorted({"name", "volume", "muted", "solo", "clips"}));
    const QJsonObject clip = voice["clips"].toArray()[0].toObject();
    QCOMPARE(clip.keys(), sorted({"audioFilePath", "offsetBeats", "durationBeats", "gain",
                                  "fadeInSeconds", "fadeOutSeconds", "tune"}));
    QCOMPARE(clip["tune"].toObject().keys(), sorted({"enabled", "intensity"}));

    const QJsonObject chords = top["harmonyTrack"].toObject();
    QCOMPARE(chords.keys(), sorted({"muted", "volume", "blocks"}));
    const QJsonObject chordBlock = chords["blocks"].toArray()[0].toObject();
    QCOMPARE(chordBlock.keys(), sorted({"barIndex", "events"}));
    const QJsonObject event = chordBlock["events"].toArray()[0].toObject();
    QCOMPARE(event.keys(), sorted({"degree", "extension", "startBeat", "durationBeats"}));
    QCOMPARE(event["extension"].toString(), QStringLiteral("Seventh"));
}

// The value is kept as a plain int so that a row can hold numbers outside the enumeration. The
// readBack column differs from value in just those rows: the writer puts out the default word and
// the reader gives back its number.
void TestProjectWrite::toJson_enumerationValue_writesWord_data()
{
    QTest::addColumn<int>("enumeration");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("readBack");

    const int mode = int(Enumeration::Mode);
    const int section = int(Enumeration::Section);
    const int extension = int(Enumeration::Extension);
    QTest::newRow("mode Major") << mode << 0 << QStringLiteral("Major") << 0;
    QTest::newRow("mode Minor") << mode << 1 << QStringLiteral("Minor") << 1;
    QTest::newRow("mode Dorian") << mode << 2 << QStringLiteral("Dorian") << 2;
    QTest::newRow("mode Lydian") << mode << 3 << QStringLiteral("Lydian") << 3;
    // There is no word for 7, so Major is written and 0 comes back.
    QTest::newRow("mode out of range") << mode << 7 << QStringLiteral("Major") << 0;
    QTest::newRow("mode negative") << mode << -1 << QStringLiteral("Major") << 0;
    QTest::newRow("section Intro") << section << 0 << QStringLiteral("Intro") << 0;
    QTest::newRow("section Intermedio") << section << 1 << QStringLiteral("Intermedio") << 1;
    QTest::newRow("section Normal") << section << 2 << QStringLiteral("Normal") << 2;
    QTest::newRow("section Final") << section << 3 << QStringLiteral("Final") << 3;
    // The fallback is Normal, number 2, and not the first section.
    QTest::newRow("section out of range") << section << 9 << QStringLiteral("Normal") << 2;
    QTest::newRow("extension Triad") << extension << 0 << QStringLiteral("Triad") << 0;
    QTest::newRow("extension Seventh") << extension << 1 << QStringLiteral("Seventh") << 1;
    QTest::newRow("extension Ninth") << extension << 2 << QStringLiteral("Ninth") << 2;
    QTest::newRow("extension out of range") << extension << 5 << QStringLiteral("Triad") << 0;
}

void TestProjectWrite::toJson_enumerationValue_writesWord()
{
    QFETCH(int, enumeration);
    QFETCH(int, value);
    QFETCH(QString, word);
    QFETCH(int, readBack);

    Project project;
    Track track;
    // One loop block and one chord event exist in each row, whichever enumeration it is about, so
    // the switches can index element 0.
    track.loopBlocks.append(LoopBlock());
    project.tracks.append(track);
    HarmonyBlock bar;
    bar.events.append(HarmonyDegreeEvent());
    project.harmonyTrack.blocks.append(bar);
    // Puts the number into the one field the row is about; the others keep their defaults.
    switch (Enumeration(enumeration)) {
    case Enumeration::Mode: project.keySignature.mode = KeyMode(value); break;
    case Enumeration::Section: project.tracks[0].loopBlocks[0].section = LoopSection(value); break;
    case Enumeration::Extension:
        project.harmonyTrack.blocks[0].events[0].extension = ChordExtension(value);
        break;
    }

    const QJsonObject written = project.toJson();
    // Called without a parent, so no QObject owns the result and the unique_ptr has to free it.
    const auto reread = std::unique_ptr<Project>(Project::fromJson(written));

    switch (Enumeration(enumeration)) {
    case Enumeration::Mode:
        QCOMPARE(written["keySignature"].toObject()["mode"].toString(), word);
        QCOMPARE(int(reread->keySignature.mode), readBack);
        break;
    case Enumeration::Section:
        QCOMPARE(written["tracks"].toArray()[0].toObject()["loopBlocks"].toArray()[0]
                     .toObject()["section"].toString(),
                 word);
        QCOMPARE(int(reread->tracks[0].loopBlocks[0].section), readBack);
        break;
    case Enumeration::Extension:
        QCOMPARE(written["harmonyTrack"].toObject()["blocks"].toArray()[0].toObject()["events"]
                     .toArray()[0].toObject()["extension"].toString(),
                 word);
        QCOMPARE(int(reread->harmonyTrack.blocks[0].events[0].extension), readBack);
        break;
    }
    // Writing again gives the same JSON, so a value replaced by its default on the first write
    // does not change any further.
    QCOMPARE(reread->toJson(), written);
}

// A float widened to double is not the nearest double to its decimal: 0.8f is 0.800000011920929
// and not 0.8. The exact widened value is written, so that narrowing it on reading gives back the
// same float.
void TestProjectWrite::toJson_floatVolume_writtenAsExactDoubleAndReadBack()
{
    Project project;
    project.tracks.append(Track());
    QCOMPARE(project.tracks[0].volume, 0.8f);

    const QJsonObject written = project.toJson();
    const double volume = written["tracks"].toArray()[0].toObject()["volume"].toDouble();
    QCOMPARE(volume, double(0.8f));
    // Rules out a writer that rounds to the short decimal before storing.
    QVERIFY(volume != 0.8);
    QVERIFY2(indented(written).contains("\"volume\": 0.800000011920929"),
             indented(written).constData());
    QCOMPARE(written["harmonyTrack"].toObject()["volume"].toDouble(), double(0.7f));

    // Goes through the text and not just the JSON object, so the digits printed must be enough to
    // restore both volumes.
    const auto reread = read(indented(written));
    QCOMPARE(reread->tracks[0].volume, 0.8f);
    QCOMPARE(reread->harmonyTrack.volume, 0.7f);
}

void TestProjectWrite::saveAndLoad_everyField_survivesTextFile()
{
    // given: a song with every field set, written as indented text into a real file
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Must be declared after dir: locals are destroyed in reverse order, so the guard still acts
    // before the folder is removed.
    KeepOnFailure keep(dir);
    Project original;
    fillEveryField(original);
    const QJsonObject written = original.toJson();
    const QString path = dir.filePath(QStringLiteral("project.json"));
    {
        // The inner block closes the file and so flushes it before it is opened again for reading.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray text = indented(written);
        // A partial write would otherwise show up later as a confusing parse error.
        QCOMPARE(file.write(text), qint64(text.size()));
    }

    // when: the file is read back and parsed into a new song
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Checked before the content, because a text that fails to parse gives a null document whose
    // object is empty and would read as a default song.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isObject());
    const auto reread = std::unique_ptr<Project>(Project::fromJson(document.object()));

    // then: the text carries the format marks and every field comes back exactly
    QVERIFY(text.contains("\"formatVersion\": 1"));
    QVERIFY(text.contains("\"app\": \"zurel\""));
    QVERIFY(text.contains("\"seed\": 4000000000"));
    const QJsonObject rewritten = reread->toJson();
    // Catches a field that is written but not read: it comes back as the default and is written
    // differently the second time.
    QVERIFY2(rewritten == written, indented(rewritten).constData());
    // Covers the gap left by the line above. A field the writer leaves out is missing from both
    // JSON objects, so they are equal, but the songs differ. This works for a field if
    // fillEveryField() gives it a value other than its default.
    compareProjects(*reread, original);
    if (QTest::currentTestFailed())
        return;
    // Fixed numbers, independent of the comparison: two floats without an exact binary form and a
    // seed beyond the signed range.
    QCOMPARE(reread->tracks[0].volume, 0.65f);
    QCOMPARE(reread->tracks[0].humanize.seed, quint32(4000000000u));
    QCOMPARE(reread->audioTracks[0].clips[1].fadeOutSeconds, 0.05f);
}

// Passes on the result of qExec(), which is not 0 when a test fails.
int runProjectWriteTests(int argc, char** argv)
{
    TestProjectWrite test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectwrite.moc"
