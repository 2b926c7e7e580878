/*
 * Checks a song held in memory: what a new Project contains, how a QObject parent owns it, how
 * long its bars and the whole song are, and whether its value types work inside QVariant. The
 * length tests are table driven. A _data slot fills rows with a meter and a SongContent, fill()
 * turns that content into the tracks of a fresh Project, and the test compares endBeat() and
 * barCount() with the row. The rule they pin down is that a song ends with its latest block, clip
 * or chord bar, rounded up to a whole bar.
 */
#include "songfixtures.h"

#include "zurel/model/project.h"
#include "zurel/model/songenums.h"

#include <QBuffer>
#include <QDataStream>
#include <QMetaType>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>

#include <climits>

using songfixtures::bar;
using songfixtures::clip;
using songfixtures::loop;
using songfixtures::melody;
using songfixtures::meter;
using songfixtures::note;
using songfixtures::verifyNewProjectExceptTracks;

namespace {

// What a song holds, for the endBeat/barCount table: melody blocks go on the first note
// track, loop blocks on a second one, clips on one voice track.
struct SongContent
{
    QList<MelodyBlock> melodyBlocks;
    QList<LoopBlock> loopBlocks;
    QList<AudioClip> clips;
    QList<HarmonyBlock> chordBlocks;
    // Mutes the two note tracks and the voice track; fill() leaves the chord track's own muted
    // flag alone.
    bool tracksMuted = false;
};

// The event holds default values, because the length rows depend on whether a chord block has an
// event and not on which chord it is.
HarmonyBlock chordBar(int barIndex, bool withChord)
{
    return withChord ? bar(barIndex, {HarmonyDegreeEvent()}) : bar(barIndex);
}

// Expects a new Project: a group with no content is skipped, not cleared, so tracks from an
// earlier call would stay and lengthen the song.
void fill(Project& project, const SongContent& content)
{
    // Either list brings in both tracks, so a row with loops alone also has an empty melody track
    // in front, which must not affect the length.
    if (!content.melodyBlocks.isEmpty() || !content.loopBlocks.isEmpty()) {
        Track melodyTrack;
        melodyTrack.muted = content.tracksMuted;
        melodyTrack.melodyBlocks = content.melodyBlocks;
        Track loopTrack;
        loopTrack.isAccompaniment = true;
        loopTrack.muted = content.tracksMuted;
        loopTrack.loopBlocks = content.loopBlocks;
        project.tracks = {melodyTrack, loopTrack};
    }
    if (!content.clips.isEmpty()) {
        AudioTrack voice;
        voice.muted = content.tracksMuted;
        voice.clips = content.clips;
        project.audioTracks = {voice};
    }
    project.harmonyTrack.blocks = content.chordBlocks;
}

} // namespace

// Lets a SongContent travel through a test table column. The macro specialises a global Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SongContent)

class TestProject : public QObject
{
    Q_OBJECT

private slots:
    void constructor_newProject_holdsDefaults();
    void constructor_parent_ownsProject();

    void barLength_meter_givesBeatsPerBar_data();
    void barLength_meter_givesBeatsPerBar();

    void endBeat_songContent_endsOnWholeBar_data();
    void endBeat_songContent_endsOnWholeBar();
    void barCount_hugeBlock_staysPositive();

    void metaTypes_keyAndTimeSignature_roundTripThroughVariant();
    void loopSection_registeredMetaType_roundTripsThroughVariantAndStream();
};

void TestProject::constructor_newProject_holdsDefaults()
{
    const Project project;

    QVERIFY(project.tracks.isEmpty());
    verifyNewProjectExceptTracks(project);
    // A failed check inside the helper returns from the helper alone, so the test has to ask and
    // stop by itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(project.endBeat(), 0.0);
    // With nothing in the song, barCount() gives back the minimum passed in.
    QCOMPARE(project.barCount(8), 8);
}

void TestProject::constructor_parent_ownsProject()
{
    auto* parent = new QObject;
    auto* project = new Project(parent);
    // The pointer is dangling after the delete, so the signal count is what proves that the child
    // went with its parent.
    QSignalSpy destroyed(project, &QObject::destroyed);

    QCOMPARE(project->parent(), parent);
    delete parent;
    QCOMPARE(destroyed.count(), 1);
}

// A beat is a quarter note, so the length is numerator * 4 / denominator: 5/8 gives 5 * 4 / 8 =
// 2.5 and 7/16 gives 1.75. The compound flag does not change it: 6/8 is 3 beats. A numerator or
// denominator below 1 makes the whole meter count as 4/4.
void TestProject::barLength_meter_givesBeatsPerBar_data()
{
    QTest::addColumn<TimeSignature>("signature");
    QTest::addColumn<double>("expected");

    QTest::newRow("4/4") << meter(4, 4) << 4.0;
    QTest::newRow("3/4") << meter(3, 4) << 3.0;
    QTest::newRow("2/4") << meter(2, 4) << 2.0;
    QTest::newRow("6/8 compound") << meter(6, 8, true) << 3.0;
    QTest::newRow("5/8") << meter(5, 8) << 2.5;
    QTest::newRow("1/1") << meter(1, 1) << 4.0;
    QTest::newRow("7/16") << meter(7, 16) << 1.75;
    QTest::newRow("numerator 0 counts as 4/4") << meter(0, 4) << 4.0;
    QTest::newRow("numerator -3 counts as 4/4") << meter(-3, 4) << 4.0;
    QTest::newRow("denominator 0 counts as 4/4") << meter(3, 0) << 4.0;
    QTest::newRow("denominator -8 counts as 4/4") << meter(6, -8, true) << 4.0;
    QTest::newRow("both INT_MIN count as 4/4") << meter(INT_MIN, INT_MIN) << 4.0;
}

void TestProject::barLength_meter_givesBeatsPerBar()
{
    QFETCH(TimeSignature, signature);
    QFETCH(double, expected);

    QCOMPARE(signature.barLength(), expected);
}

// The expected end is the latest end rounded up to a multiple of the bar length, and the expected
// bars are that end divided by the bar length. Each row resets c first, so nothing leaks in from
// the row before.
void TestProject::endBeat_songContent_endsOnWholeBar_data()
{
    QTest::addColumn<TimeSignature>("signature");
    QTest::addColumn<SongContent>("content");
    QTest::addColumn<double>("expectedEndBeat");
    QTest::addColumn<int>("expectedBars");

    SongContent none;
    QTest::newRow("empty song") << meter(4, 4) << none << 0.0 << 0;

    SongContent c;
    c.melodyBlocks = {melody(0, 3)};
    QTest::newRow("melody block of 3 beats") << meter(4, 4) << c << 4.0 << 1;

    c = {};
    // Starts at 1 and ends at 1 + 3 = 4, right on the bar line, so no further bar may be added.
    c.melodyBlocks = {melody(1, 3)};
    QTest::newRow("melody block ending exactly at 4") << meter(4, 4) << c << 4.0 << 1;

    c = {};
    // The counterpart of the row above: a thousandth of a beat past the bar line already opens a
    // second bar.
    c.melodyBlocks = {melody(0, 4.001)};
    QTest::newRow("melody block ending at 4.001") << meter(4, 4) << c << 8.0 << 2;

    c = {};
    // The end is 1 + 2.5 = 3.5 and a 6/8 bar has 3 beats, so two bars are needed, ending at 6.
    c.loopBlocks = {loop(1, 2.5)};
    QTest::newRow("6/8 loop block ending at 3.5") << meter(6, 8, true) << c << 6.0 << 2;

    c = {};
    c.melodyBlocks = {melody(0, 4, {note(0, 60, 1), note(8, 60, 2)})};
    QTest::newRow("notes past the block do not count") << meter(4, 4) << c << 4.0 << 1;

    c = {};
    // Bars count from 0, so a chord in bar 5 fills the song up to (5 + 1) * 4 = 24.
    c.chordBlocks = {chordBar(5, true)};
    QTest::newRow("chord in bar 5") << meter(4, 4) << c << 24.0 << 6;

    c = {};
    c.chordBlocks = {chordBar(5, false)};
    QTest::newRow("empty chord block in bar 5") << meter(4, 4) << c << 0.0 << 0;

    c = {};
    // Bar 9 has no event and is passed over. Bar 3 decides although it is not last in the list: (3
    // + 1) * 2 = 8.
    c.chordBlocks = {chordBar(9, false), chordBar(3, true), chordBar(1, true)};
    QTest::newRow("2/4 chord in bar 3") << meter(2, 4) << c << 8.0 << 4;

    c = {};
    // A clip without a length still counts with its start: 9 rounds up to 12.
    c.clips = {clip(9, 0)};
    QTest::newRow("voice clip at 9 with no length") << meter(4, 4) << c << 12.0 << 3;

    c = {};
    c.clips = {clip(2, 5)};
    QTest::newRow("3/4 voice clip ending at 7") << meter(3, 4) << c << 9.0 << 3;

    c = {};
    // The ends are -4, -2 and -4; a song does not end before beat 0.
    c.melodyBlocks = {melody(-8, 4)};
    c.loopBlocks = {loop(-3, 1)};
    c.clips = {clip(-6, 2)};
    QTest::newRow("blocks wholly before beat 0") << meter(4, 4) << c << 0.0 << 0;

    c = {};
    c.melodyBlocks = {melody(0, 37)};
    QTest::newRow("song of 37 beats") << meter(4, 4) << c << 40.0 << 10;

    c = {};
    c.melodyBlocks = {melody(0, 4), melody(16, 2), melody(4, 4)};
    QTest::newRow("a later melody block in the list counts") << meter(4, 4) << c << 20.0 << 5;

    c = {};
    c.melodyBlocks = {melody(0, 4)};
    // The ends are 4 for the melody, 9 for the second loop, 5 for the clip and 8 for the chord
    // bar, so 9 rounds up to 12.
    c.loopBlocks = {loop(0, 1), loop(2, 7)};
    c.clips = {clip(3, 2)};
    c.chordBlocks = {chordBar(1, true)};
    QTest::newRow("latest of all kinds wins: loop") << meter(4, 4) << c << 12.0 << 3;

    c = {};
    c.melodyBlocks = {melody(0, 4)};
    c.loopBlocks = {loop(2, 7)};
    // The clip ends at 31, giving 32. The empty chord block in bar 6 would end at 28 and is
    // ignored anyway.
    c.clips = {clip(3, 2), clip(30, 1)};
    c.chordBlocks = {chordBar(1, true), chordBar(6, false)};
    QTest::newRow("latest of all kinds wins: clip") << meter(4, 4) << c << 32.0 << 8;

    c = {};
    c.melodyBlocks = {melody(0, 4)};
    c.loopBlocks = {loop(0, 2)};
    c.clips = {clip(1, 1)};
    c.chordBlocks = {chordBar(0, true), chordBar(3, true)};
    QTest::newRow("latest of all kinds wins: chord") << meter(4, 4) << c << 16.0 << 4;

    c = {};
    c.melodyBlocks = {melody(0, 4)};
    c.loopBlocks = {loop(0, 10)};
    c.tracksMuted = true;
    QTest::newRow("muted tracks count") << meter(4, 4) << c << 12.0 << 3;

    c = {};
    c.melodyBlocks = {melody(0, 5)};
    // The meter stays as set in the project; the fallback happens when the length is worked out,
    // so 5 beats round up to 8 as in 4/4.
    QTest::newRow("meter 0/4 in memory counts as 4/4") << meter(0, 4) << c << 8.0 << 2;
    QTest::newRow("meter 4/0 in memory counts as 4/4") << meter(4, 0) << c << 8.0 << 2;
    QTest::newRow("meter -3/4 in memory counts as 4/4") << meter(-3, 4) << c << 8.0 << 2;
    QTest::newRow("meter 3/-4 in memory counts as 4/4") << meter(3, -4) << c << 8.0 << 2;

    c = {};
    c.chordBlocks = {chordBar(2, true)};
    QTest::newRow("chord with meter 0/0 counts as 4/4") << meter(0, 0) << c << 12.0 << 3;
}

void TestProject::endBeat_songContent_endsOnWholeBar()
{
    QFETCH(TimeSignature, signature);
    QFETCH(SongContent, content);
    QFETCH(double, expectedEndBeat);
    QFETCH(int, expectedBars);

    Project project;
    project.timeSignature = signature;
    fill(project, content);

    QCOMPARE(project.endBeat(), expectedEndBeat);
    QCOMPARE(project.barCount(0), expectedBars);
    // The argument is a lower limit: a song of 3 bars reports 8 here, one of 10 bars reports 10.
    // The call with 0 above shows the plain count.
    QCOMPARE(project.barCount(8), qMax(expectedBars, 8));
    QCOMPARE(project.barCount(12), qMax(expectedBars, 12));
}

// A block of 1e300 beats needs about 2.5e299 bars of 4 beats, far beyond int, so the count must be
// limited before it is converted.
void TestProject::barCount_hugeBlock_staysPositive()
{
    Project project;
    fill(project, [] {
        SongContent c;
        c.melodyBlocks = {melody(0, 1e300)};
        return c;
    }());

    QVERIFY(project.endBeat() >= 1e300);
    const int bars = project.barCount(8);
    QVERIFY2(bars >= 8, qPrintable(QString::number(bars)));
    // An unchecked conversion of 2.5e299 to int gives INT_MIN on x86, hidden by the minimum.
    QVERIFY2(project.barCount(0) > 0, qPrintable(QString::number(project.barCount(0))));
}

void TestProject::metaTypes_keyAndTimeSignature_roundTripThroughVariant()
{
    KeySignature key;
    key.rootPitchClass = 9;
    key.mode = KeyMode::Dorian;
    const TimeSignature time = meter(6, 8, true);

    const QVariant keyVariant = QVariant::fromValue(key);
    const QVariant timeVariant = QVariant::fromValue(time);

    QCOMPARE(keyVariant.metaType(), QMetaType::fromType<KeySignature>());
    QCOMPARE(keyVariant.value<KeySignature>(), key);
    QCOMPARE(timeVariant.value<TimeSignature>(), time);
    // Both values differ from a default-constructed one; otherwise a round trip that lost the
    // content would still compare equal.
    QVERIFY(key != KeySignature());
    QVERIFY(time != TimeSignature());
    // Equality has to take in the compound flag, not just the two numbers.
    QVERIFY(meter(6, 8, false) != time);
    QVERIFY(TimeSignature() == meter(4, 4));
}

void TestProject::loopSection_registeredMetaType_roundTripsThroughVariantAndStream()
{
    // given: a section held in a variant, as the views' signals carry it
    const QMetaType type = QMetaType::fromType<LoopSection>();
    QVERIFY(type.isValid());
    // QVariant writes a custom type to a stream under its name and looks the type up by that name
    // when reading, so the name matters to stored data.
    QCOMPARE(QByteArray(type.name()), QByteArray("LoopSection"));
    const QVariant variant = QVariant::fromValue(LoopSection::Final);
    QCOMPARE(variant.value<LoopSection>(), LoopSection::Final);

    // when: the plain value and the variant go through a data stream
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << LoopSection::Intermedio << variant;
        QCOMPARE(out.status(), QDataStream::Ok);
    }
    // Starts from a value that was not written, so a read that changes nothing is noticed.
    LoopSection section = LoopSection::Normal;
    QVariant readVariant;
    QDataStream in(bytes);
    in >> section >> readVariant;

    // then: both come back unchanged, and the sections order as numbered
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(section, LoopSection::Intermedio);
    QCOMPARE(readVariant.metaType(), type);
    QCOMPARE(readVariant.value<LoopSection>(), LoopSection::Final);
    QVERIFY(LoopSection::Intro < LoopSection::Intermedio);
    QVERIFY(LoopSection::Intermedio < LoopSection::Normal);
    QVERIFY(LoopSection::Normal < LoopSection::Final);
    QCOMPARE(int(LoopSection::Final), 3);
}

// Returns the result of qExec(), which is not 0 when a test fails.
int runProjectTests(int argc, char** argv)
{
    TestProject test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_project.moc"
