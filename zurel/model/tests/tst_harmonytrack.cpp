/*
 * Checks chord placement in a harmony track, and the fitting and sorting of notes in a melody
 * block, by comparing whole results with expected text or values. A chord is addressed by a beat
 * counted from the song start plus a bar length; that pair gives a bar number and a beat inside
 * the bar, and blocks hold chords by bar. Each table-driven test builds its input from plain
 * lists, makes one call and compares what is left. Tracks are flattened to a short string, so one
 * comparison covers block order, chord order, starts and lengths together.
 */
#include "songfixtures.h"

#include "zurel/model/harmonytrack.h"
#include "zurel/model/melodyblock.h"

#include <QStringList>
#include <QTest>

using songfixtures::bar;
using songfixtures::chord;
using songfixtures::note;

namespace {

// Puts the blocks in exactly as given, without going through ensureBlockForBar, so tests can start
// from unsorted, duplicate or empty blocks.
HarmonyTrack trackOf(const QList<HarmonyBlock>& blocks)
{
    HarmonyTrack track;
    track.blocks = blocks;
    return track;
}

// Fifteen significant digits keep tiny lengths visible, such as 1e-06, while dropping rounding
// noise in the last places of a double. Beat 1.5 prints as 1.5 and 2.0 as 2, and the expected
// strings rely on that form.
QString number(double value)
{
    return QString::number(value, 'g', 15);
}

// "b1[5@2+2 4/7@0+1]": bar, then degree (with "/7" or "/9"), start and length of each chord.
QString describe(const HarmonyTrack& track)
{
    QStringList blocks;
    for (const HarmonyBlock& block : track.blocks) {
        // Stays empty for a block without chords, which then prints as "b3[]", so a leftover empty
        // block differs from a missing one.
        QStringList events;
        for (const HarmonyDegreeEvent& event : block.events) {
            QString text = QString::number(event.degree);
            if (event.extension == ChordExtension::Seventh)
                text += QLatin1String("/7");
            else if (event.extension == ChordExtension::Ninth)
                text += QLatin1String("/9");
            else if (event.extension != ChordExtension::Triad)
                text += QLatin1String("/?");
            // An extension other than the three known ones has become "/?" by now, so it fails the
            // comparison instead of passing as a triad.
            events.append(text + '@' + number(event.startBeat) + '+' + number(event.durationBeats));
        }
        blocks.append(QStringLiteral("b%1[%2]").arg(block.barIndex).arg(events.join(' ')));
    }
    return blocks.join(QLatin1String(" | "));
}

QString describe(const QList<NoteEvent>& notes)
{
    QStringList parts;
    for (const NoteEvent& n : notes)
        parts.append(number(n.startBeat) + '/' + QString::number(n.pitch));
    return parts.join(' ');
}

} // namespace

// Lets a list of blocks travel through QTest::addColumn and QFETCH, which need the element type
// known to Qt's meta-type system.
Q_DECLARE_METATYPE(HarmonyBlock)

class TestHarmonyTrack : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slot ending in _data first, then calls the slot of the same name once per
    // row, so the two names must stay in step.
    void insertEvent_overlaps_cutsOrDropsOldChords_data();
    void insertEvent_overlaps_cutsOrDropsOldChords();

    void eventAt_songBeat_findsCoveringChordOfItsBar_data();
    void eventAt_songBeat_findsCoveringChordOfItsBar();

    void ensureBlockForBar_newBars_keepsAscendingOrder();
    void ensureBlockForBar_unsortedFileBlocks_sortsAfterAdding();
    void blockForBar_duplicateBars_givesFirst();

    void removeEventAt_songBeat_removesCoveringChordsAndEmptyBlocks_data();
    void removeEventAt_songBeat_removesCoveringChordsAndEmptyBlocks();

    void isEmpty_blocks_countsOnlyEvents_data();
    void isEmpty_blocks_countsOnlyEvents();

    void fitDurationToNotes_notes_growsNeverShrinks_data();
    void fitDurationToNotes_notes_growsNeverShrinks();
    void sortNotes_notes_ordersByStartThenPitch_data();
    void sortNotes_notes_ordersByStartThenPitch();
};

void TestHarmonyTrack::insertEvent_overlaps_cutsOrDropsOldChords_data()
{
    QTest::addColumn<QList<HarmonyBlock>>("blocks");
    QTest::addColumn<double>("songBeat");
    QTest::addColumn<double>("duration");
    QTest::addColumn<int>("degree");
    QTest::addColumn<int>("extension");
    QTest::addColumn<double>("barLength");
    QTest::addColumn<QString>("expected");

    // The extension column holds an int, so rows convert the enum here and the test converts it
    // back before the call.
    const int triad = int(ChordExtension::Triad);
    // Beat 6 with bars of 4 is bar 1, beat 2. Only 4 - 2 = 2 beats remain there, so the 4-beat
    // chord is shortened and nothing spills into bar 2.
    QTest::newRow("new bar gets a block, chord cut at bar end")
        << QList<HarmonyBlock>() << 6.0 << 4.0 << 5 << triad << 4.0 << "b1[5@2+2]";
    // Beat 5 is beat 1 of bar 1, and the new chord covers 1 to 2. The chord at 0 shrinks from 2
    // beats to 1; the one starting at 2 only touches the new end, so it is not an overlap.
    QTest::newRow("chord between two: old start cut, old at the new end untouched")
        << QList<HarmonyBlock>{bar(1, {chord(1, 0, 2), chord(4, 2, 2)})} << 5.0 << 1.0 << 6
        << triad << 4.0 << "b1[1@0+1 6@1+1 4@2+2]";
    // The old chord ran to beat 3 and the new one ends at 1.5, yet the part after 1.5 is not kept.
    QTest::newRow("old chord at the new start is dropped")
        << QList<HarmonyBlock>{bar(0, {chord(1, 1, 2)})} << 1.0 << 0.5 << 2 << triad << 4.0
        << "b0[2@1+0.5]";
    QTest::newRow("whole bar replaces three chords")
        << QList<HarmonyBlock>{bar(0, {chord(1, 0, 1), chord(4, 1, 1), chord(5, 2, 2)})} << 0.0
        << 4.0 << 6 << triad << 4.0 << "b0[6@0+4]";
    // The old chord covered 0 to 4. It keeps 0 to 1, and beats 2 to 4 become silent: a cut chord
    // is never split into two.
    QTest::newRow("old spanning chord is cut, nothing after the new one")
        << QList<HarmonyBlock>{bar(0, {chord(1, 0, 4)})} << 1.0 << 1.0 << 5 << triad << 4.0
        << "b0[1@0+1 5@1+1]";
    // The old chord covers 1.5 to 4 and the new one 1 to 2. Its start decides, so it is neither
    // moved to 2 nor shortened.
    QTest::newRow("old chord starting inside the new one is dropped though it runs on")
        << QList<HarmonyBlock>{bar(0, {chord(1, 1.5, 2.5)})} << 1.0 << 1.0 << 3 << triad << 4.0
        << "b0[3@1+1]";
    QTest::newRow("old chord ending at the new start stays")
        << QList<HarmonyBlock>{bar(0, {chord(1, 0, 1)})} << 1.0 << 1.0 << 2 << triad << 4.0
        << "b0[1@0+1 2@1+1]";
    // A length of 5e-7 does not overlap the new chord at 2 at all; it goes because insertion also
    // clears chords too short to matter.
    QTest::newRow("tiny old chord disappears on the next insertion")
        << QList<HarmonyBlock>{bar(0, {chord(1, 0, 0.0000005), chord(4, 1, 1)})} << 2.0 << 1.0
        << 5 << triad << 4.0 << "b0[4@1+1 5@2+1]";
    // This row and the next fix the shortest length that survives: a remainder of 1e-6 is removed,
    // one of 2e-6 is kept.
    QTest::newRow("old chord cut to 1e-6 disappears")
        << QList<HarmonyBlock>{bar(0, {chord(1, 0, 2)})} << 0.000001 << 1.0 << 5 << triad << 4.0
        << "b0[5@1e-06+1]";
    QTest::newRow("old chord cut to 2e-6 stays")
        << QList<HarmonyBlock>{bar(0, {chord(1, 0, 2)})} << 0.000002 << 1.0 << 5 << triad << 4.0
        << "b0[1@0+2e-06 5@2e-06+1]";
    // Beat 4.5 is beat 0.5 of bar 1, which has no block yet, so one is created and must land
    // between bars 0 and 2.
    QTest::newRow("other bars untouched, new block sorted in")
        << QList<HarmonyBlock>{bar(0, {chord(1, 0, 4)}), bar(2, {chord(5, 0, 4)})} << 4.5 << 1.0
        << 4 << triad << 4.0 << "b0[1@0+4] | b1[4@0.5+1] | b2[5@0+4]";
    // The new chord covers 1.5 to 2.5 and overlaps neither old one, so the order is the only thing
    // that changes for them.
    QTest::newRow("events out of file order are sorted")
        << QList<HarmonyBlock>{bar(0, {chord(5, 3, 1), chord(1, 0, 1)})} << 1.5 << 1.0 << 2
        << triad << 4.0 << "b0[1@0+1 2@1.5+1 5@3+1]";
    // 7.5 / 3 = 2.5, so the chord falls in bar 2 at beat 1.5, and 3 - 1.5 leaves room for 1.5 of
    // its 2 beats.
    QTest::newRow("3/4 bar cuts at 3")
        << QList<HarmonyBlock>() << 7.5 << 2.0 << 1 << triad << 3.0 << "b2[1@1.5+1.5]";
    QTest::newRow("6/8 second bar")
        << QList<HarmonyBlock>() << 3.0 << 1.5 << 4 << triad << 3.0 << "b1[4@0+1.5]";
    // Degree 9 comes back as 9: the track does not limit the degree to the seven steps of a scale.
    QTest::newRow("degree and extension stored as passed")
        << QList<HarmonyBlock>() << 0.0 << 1.0 << 9 << int(ChordExtension::Ninth) << 4.0
        << "b0[9/9@0+1]";
    QTest::newRow("seventh kept")
        << QList<HarmonyBlock>() << 2.0 << 1.0 << 5 << int(ChordExtension::Seventh) << 4.0
        << "b0[5/7@2+1]";
    QTest::newRow("empty block of the bar is reused")
        << QList<HarmonyBlock>{bar(1)} << 4.0 << 1.0 << 2 << triad << 4.0 << "b1[2@0+1]";
    // The second block's chord spans the whole bar, beneath the new chord, and still stays whole,
    // because cutting is confined to the block that receives the insertion.
    QTest::newRow("first of two blocks of one bar is used")
        << QList<HarmonyBlock>{bar(1, {chord(1, 2, 2)}), bar(1, {chord(3, 0, 4)})} << 4.0 << 1.0
        << 2 << triad << 4.0 << "b1[2@0+1 1@2+2] | b1[3@0+4]";
    // -1 / 4 must round down to bar -1, which gives beat 3 and room for 1 beat. Rounding toward
    // zero would give bar 0 and a negative start.
    QTest::newRow("negative beat lies in bar -1")
        << QList<HarmonyBlock>() << -1.0 << 2.0 << 6 << triad << 4.0 << "b-1[6@3+1]";
    // Without a positive bar length there is no bar to compute, so the call has to return before
    // it touches any chord.
    QTest::newRow("bar length 0 changes nothing")
        << QList<HarmonyBlock>{bar(0, {chord(1, 0, 4)})} << 1.0 << 1.0 << 5 << triad << 0.0
        << "b0[1@0+4]";
    QTest::newRow("negative bar length changes nothing")
        << QList<HarmonyBlock>() << 1.0 << 1.0 << 5 << triad << -4.0 << "";
    // The duration must be checked before the block is made, or an empty "b0[]" would remain.
    QTest::newRow("duration 0 creates no block")
        << QList<HarmonyBlock>() << 1.0 << 0.0 << 5 << triad << 4.0 << "";
    QTest::newRow("negative duration changes nothing")
        << QList<HarmonyBlock>{bar(0, {chord(1, 0, 4)})} << 1.0 << -1.0 << 5 << triad << 4.0
        << "b0[1@0+4]";
}

void TestHarmonyTrack::insertEvent_overlaps_cutsOrDropsOldChords()
{
    QFETCH(QList<HarmonyBlock>, blocks);
    QFETCH(double, songBeat);
    QFETCH(double, duration);
    QFETCH(int, degree);
    QFETCH(int, extension);
    QFETCH(double, barLength);
    QFETCH(QString, expected);

    HarmonyTrack track = trackOf(blocks);
    track.insertEvent(songBeat, duration, degree, ChordExtension(extension), barLength);

    QCOMPARE(describe(track), expected);
}

void TestHarmonyTrack::eventAt_songBeat_findsCoveringChordOfItsBar_data()
{
    QTest::addColumn<QList<HarmonyBlock>>("blocks");
    QTest::addColumn<double>("songBeat");
    QTest::addColumn<double>("barLength");
    // Zero can stand for a null result because no chord in the rows has degree 0.
    QTest::addColumn<int>("expectedDegree"); // 0 for none

    const QList<HarmonyBlock> song = {bar(0, {chord(4, 1, 1)}), bar(1, {chord(6, 2, 2)})};
    // The lookup shifts both edges of a chord slightly early: 5e-10 before the start already
    // counts as inside, and the row with 1.9999999995 shows that the same distance before the end
    // counts as outside. Chords that follow each other directly therefore never both claim a beat.
    // The slack is smaller than a millionth, as 0.999999 finds nothing.
    QTest::newRow("a hair before the start is inside") << song << 0.9999999995 << 4.0 << 4;
    QTest::newRow("at the start") << song << 1.0 << 4.0 << 4;
    QTest::newRow("in the middle") << song << 1.5 << 4.0 << 4;
    QTest::newRow("a hair before the end is outside") << song << 1.9999999995 << 4.0 << 0;
    QTest::newRow("at the end") << song << 2.0 << 4.0 << 0;
    QTest::newRow("a millionth before the start") << song << 0.999999 << 4.0 << 0;
    // Beat 5.5 is beat 1.5 of bar 1. Bar 0 has a chord covering its own beat 1.5, so a lookup that
    // ignored the bar would wrongly return 4.
    QTest::newRow("5.5 looks only in bar 1") << song << 5.5 << 4.0 << 0;
    QTest::newRow("6.5 in bar 1") << song << 6.5 << 4.0 << 6;
    QTest::newRow("bar without a block") << song << 9.0 << 4.0 << 0;
    QTest::newRow("bar length 0") << song << 1.5 << 0.0 << 0;
    QTest::newRow("negative bar length") << song << 1.5 << -4.0 << 0;
    QTest::newRow("no blocks") << QList<HarmonyBlock>() << 1.5 << 4.0 << 0;
    // -0.5 lies in bar -1 at beat 3.5, inside the chord from 3 to 4. The full chord in bar 0 would
    // be found if the division rounded toward zero.
    QTest::newRow("negative beat in bar -1")
        << QList<HarmonyBlock>{bar(0, {chord(2, 0, 4)}), bar(-1, {chord(7, 3, 1)})} << -0.5
        << 4.0 << 7;
    // The search may not assume ascending bars: a list filled directly, as here, need not be
    // sorted.
    QTest::newRow("unsorted blocks") << QList<HarmonyBlock>{bar(3, {chord(5, 0, 4)}),
                                                            bar(0, {chord(1, 0, 4)})}
                                     << 1.5 << 4.0 << 1;
    // Beat 10.5 is beat 2.5 of bar 2. The second block has a chord from 2 to 4, but the lookup
    // stops at the first block with that bar number.
    QTest::newRow("only the first block of a bar is searched")
        << QList<HarmonyBlock>{bar(2, {chord(1, 0, 1)}), bar(2, {chord(5, 2, 2)})} << 10.5
        << 4.0 << 0;
    QTest::newRow("first covering event of the block wins")
        << QList<HarmonyBlock>{bar(0, {chord(2, 0, 4), chord(3, 1, 1)})} << 1.5 << 4.0 << 2;
    // 6.75 - 2 * 3 = 0.75, inside the chord from 0.5 to 1.5.
    QTest::newRow("3/4 bar 2") << QList<HarmonyBlock>{bar(2, {chord(5, 0.5, 1)})} << 6.75 << 3.0
                               << 5;
}

void TestHarmonyTrack::eventAt_songBeat_findsCoveringChordOfItsBar()
{
    QFETCH(QList<HarmonyBlock>, blocks);
    QFETCH(double, songBeat);
    QFETCH(double, barLength);
    QFETCH(int, expectedDegree);

    const HarmonyTrack track = trackOf(blocks);
    const HarmonyDegreeEvent* event = track.eventAt(songBeat, barLength);

    QCOMPARE(event ? event->degree : 0, expectedDegree);
}

void TestHarmonyTrack::ensureBlockForBar_newBars_keepsAscendingOrder()
{
    HarmonyTrack track;

    track.ensureBlockForBar(3);
    // The returned reference points into the track's list, so it is read before the next call;
    // adding a block may move the elements.
    HarmonyBlock& first = track.ensureBlockForBar(1);
    QCOMPARE(first.barIndex, 1);
    HarmonyBlock& again = track.ensureBlockForBar(3);
    QCOMPARE(again.barIndex, 3);
    // Writing through the reference must change the track itself, which the final text proves with
    // the chord in bar 3.
    again.events.append(chord(5, 0, 1));

    QCOMPARE(describe(track), QStringLiteral("b1[] | b3[5@0+1]"));
}

void TestHarmonyTrack::ensureBlockForBar_unsortedFileBlocks_sortsAfterAdding()
{
    HarmonyTrack track = trackOf({bar(5, {chord(1, 0, 1)}), bar(2, {chord(2, 0, 1)})});

    // Bar 5 already exists, so the call returns it with its chord and adds nothing, even though
    // the list is unsorted.
    HarmonyBlock& existing = track.ensureBlockForBar(5);
    QCOMPARE(existing.events.size(), 1);
    QCOMPARE(track.blocks.size(), 2);

    HarmonyBlock& added = track.ensureBlockForBar(3);
    // Sorting moves blocks after the new one is added, so the reference has to be found again
    // afterwards. One taken before the sort could name bar 5 instead.
    QCOMPARE(added.barIndex, 3);
    QVERIFY(added.events.isEmpty());
    QCOMPARE(describe(track), QStringLiteral("b2[2@0+1] | b3[] | b5[1@0+1]"));
}

void TestHarmonyTrack::blockForBar_duplicateBars_givesFirst()
{
    // The track is const so that indexing its list cannot detach the shared data, which would
    // change the address compared below.
    const HarmonyTrack track = trackOf({bar(2, {chord(1, 0, 1)}), bar(2, {chord(5, 0, 1)})});

    const HarmonyBlock* block = track.blockForBar(2);
    QVERIFY(block);
    QCOMPARE(block, &track.blocks[0]);
    QCOMPARE(track.blockForBar(3), nullptr);
}

void TestHarmonyTrack::removeEventAt_songBeat_removesCoveringChordsAndEmptyBlocks_data()
{
    QTest::addColumn<QList<HarmonyBlock>>("blocks");
    QTest::addColumn<double>("songBeat");
    QTest::addColumn<double>("barLength");
    QTest::addColumn<QString>("expected");

    // Beat 4.5 hits the chord of bar 1. Once that block is empty it goes, together with bars 0 and
    // 3, which were empty from the start.
    QTest::newRow("only chord of a bar takes its block and every empty one")
        << QList<HarmonyBlock>{bar(0), bar(1, {chord(1, 0, 4)}), bar(2, {chord(5, 0, 4)}), bar(3)}
        << 4.5 << 4.0 << "b2[5@0+4]";
    // At beat 1.5 the chords covering 0 to 4 and 1 to 3 both match; eventAt would report just the
    // first of them.
    QTest::newRow("every covering chord goes, others keep order")
        << QList<HarmonyBlock>{bar(0, {chord(1, 0, 4), chord(3, 3, 1), chord(2, 1, 2)})} << 1.5
        << 4.0 << "b0[3@3+1]";
    // The same early-shifted edges as in eventAt apply, so a chord found at a beat can also be
    // removed at that beat.
    QTest::newRow("a hair before the start counts")
        << QList<HarmonyBlock>{bar(0, {chord(1, 1, 1), chord(2, 3, 1)})} << 0.9999999995 << 4.0
        << "b0[2@3+1]";
    QTest::newRow("a hair before the end does not count")
        << QList<HarmonyBlock>{bar(0, {chord(1, 1, 1)})} << 1.9999999995 << 4.0 << "b0[1@1+1]";
    QTest::newRow("no chord there still drops empty blocks")
        << QList<HarmonyBlock>{bar(3), bar(1, {chord(1, 0, 1)}), bar(0)} << 2.5 << 4.0
        << "b1[1@0+1]";
    // Unlike eventAt, removal goes on past the first block of bar 1, so no hidden duplicate is
    // left behind.
    QTest::newRow("every block of the bar is searched")
        << QList<HarmonyBlock>{bar(1, {chord(1, 0, 2)}), bar(1, {chord(2, 0, 2)})} << 4.5 << 4.0
        << "";
    QTest::newRow("other bars keep their chords")
        << QList<HarmonyBlock>{bar(0, {chord(1, 0, 4)}), bar(1, {chord(1, 0, 4)})} << 1.0 << 4.0
        << "b1[1@0+4]";
    // The bar length is tested before the empty blocks are cleared, so an unusable value leaves
    // even those in place.
    QTest::newRow("bar length 0 changes nothing, empty blocks stay")
        << QList<HarmonyBlock>{bar(0), bar(1, {chord(1, 0, 4)})} << 4.5 << 0.0
        << "b0[] | b1[1@0+4]";
    QTest::newRow("negative bar length changes nothing")
        << QList<HarmonyBlock>{bar(0, {chord(1, 0, 4)})} << 1.0 << -4.0 << "b0[1@0+4]";
}

void TestHarmonyTrack::removeEventAt_songBeat_removesCoveringChordsAndEmptyBlocks()
{
    QFETCH(QList<HarmonyBlock>, blocks);
    QFETCH(double, songBeat);
    QFETCH(double, barLength);
    QFETCH(QString, expected);

    HarmonyTrack track = trackOf(blocks);
    track.removeEventAt(songBeat, barLength);

    QCOMPARE(describe(track), expected);
}

void TestHarmonyTrack::isEmpty_blocks_countsOnlyEvents_data()
{
    QTest::addColumn<QList<HarmonyBlock>>("blocks");
    QTest::addColumn<bool>("expected");

    QTest::newRow("no blocks") << QList<HarmonyBlock>() << true;
    QTest::newRow("only empty blocks") << QList<HarmonyBlock>{bar(0), bar(4)} << true;
    QTest::newRow("one chord after an empty block")
        << QList<HarmonyBlock>{bar(0), bar(4, {chord(1, 0, 1)})} << false;
}

void TestHarmonyTrack::isEmpty_blocks_countsOnlyEvents()
{
    QFETCH(QList<HarmonyBlock>, blocks);
    QFETCH(bool, expected);

    QCOMPARE(trackOf(blocks).isEmpty(), expected);
}

void TestHarmonyTrack::fitDurationToNotes_notes_growsNeverShrinks_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<QList<NoteEvent>>("notes");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("expected");

    // The last end is 4 + 1.5 = 5.5. The new length is the largest of the old length, the minimum
    // and the latest note end.
    const QList<NoteEvent> toFiveAndAHalf = {note(0, 60, 1), note(4, 62, 1.5)};
    QTest::newRow("notes past the end grow it") << 4.0 << toFiveAndAHalf << 2.0 << 5.5;
    QTest::newRow("longer block is kept") << 8.0 << toFiveAndAHalf << 2.0 << 8.0;
    QTest::newRow("minimum grows an empty block") << 4.0 << QList<NoteEvent>() << 6.0 << 6.0;
    QTest::newRow("never shrinks") << 4.0 << QList<NoteEvent>{note(0, 60, 3)} << 2.0 << 4.0;
    // The first note ends at 2 + 3 = 5 and the last at 4.5, so every end has to be examined, not
    // just that of the note starting last.
    QTest::newRow("longest note, not the last one")
        << 1.0 << QList<NoteEvent>{note(2, 60, 3), note(4, 64, 0.5)} << 0.0 << 5.0;
    QTest::newRow("minimum above the notes") << 1.0 << toFiveAndAHalf << 8.0 << 8.0;
}

void TestHarmonyTrack::fitDurationToNotes_notes_growsNeverShrinks()
{
    QFETCH(double, duration);
    QFETCH(QList<NoteEvent>, notes);
    QFETCH(double, minimum);
    QFETCH(double, expected);

    MelodyBlock block;
    // A start other than 0 shows that note starts count from the block: adding 16 to them would
    // give 21.5 instead of 5.5.
    block.startBeat = 16;
    block.durationBeats = duration;
    block.notes = notes;
    block.fitDurationToNotes(minimum);

    QCOMPARE(block.durationBeats, expected);
    QCOMPARE(block.startBeat, 16.0);
    // Fitting may change the length alone; it must not sort or trim the notes.
    QCOMPARE(block.notes, notes);
}

void TestHarmonyTrack::sortNotes_notes_ordersByStartThenPitch_data()
{
    QTest::addColumn<QList<NoteEvent>>("notes");
    QTest::addColumn<QString>("expected");

    // Two notes share start 1 and arrive with the higher pitch first, so a sort by start alone
    // could leave 64 before 60.
    QTest::newRow("equal starts by pitch")
        << QList<NoteEvent>{note(1.0, 64), note(1.0, 60), note(0.5, 70)} << "0.5/70 1/60 1/64";
    QTest::newRow("already sorted") << QList<NoteEvent>{note(0, 60), note(1, 62), note(2, 64)}
                                    << "0/60 1/62 2/64";
    QTest::newRow("negative and reversed")
        << QList<NoteEvent>{note(3, 50), note(-1, 80), note(0.25, 40), note(-1, 20)}
        << "-1/20 -1/80 0.25/40 3/50";
    QTest::newRow("start decides before pitch") << QList<NoteEvent>{note(2, 10), note(1, 100)}
                                                << "1/100 2/10";
    QTest::newRow("empty") << QList<NoteEvent>() << "";
}

void TestHarmonyTrack::sortNotes_notes_ordersByStartThenPitch()
{
    QFETCH(QList<NoteEvent>, notes);
    QFETCH(QString, expected);

    MelodyBlock block;
    block.notes = notes;
    block.sortNotes();

    QCOMPARE(describe(block.notes), expected);
    QCOMPARE(block.notes.size(), notes.size());
}

// Passes on the result of qExec, which is 0 when no test failed.
int runHarmonyTrackTests(int argc, char** argv)
{
    TestHarmonyTrack test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_harmonytrack.moc"
