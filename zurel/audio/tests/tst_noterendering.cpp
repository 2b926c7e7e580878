/*
 * Checks how PlaybackEngine turns a song into timed notes and readies a player's channel.
 * initTestCase writes loop content to a temporary folder and loads it once. The render tests then
 * build a small Project, pass it with a Track and usually that shared library to renderTrackNotes,
 * or alone to renderHarmonyNotes, and compare the result with notes worked out by hand or through
 * Humanizer, ChordMapper or ChordVoicer. The channel test stands apart: it writes its own sound
 * banks and tells which sound was chosen by the frequency of the rendered audio.
 */
#include "audiofixtures.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/chordmapper.h"
#include "zurel/model/chordvoicer.h"
#include "zurel/model/humanizer.h"
#include "zurel/model/project.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace audiofixtures;

namespace {

// Ids from the content that writeStandardContent puts on disk: one rhythm, a pitched layer and a
// drum layer. The expected pitches below depend on which of the two layers is used.
const QString kPrueba = QStringLiteral("prueba");
const QString kBajo = QStringLiteral("bajo");
const QString kBombo = QStringLiteral("bombo");

// Only the layer, section and variant choose the pattern; the rhythm supplies the meter and the
// groove. A test can therefore name an unknown rhythm and still get notes.
LoopBlock loopBlock(const QString& rhythmId, const QString& layerId, double start, double length,
                    int variantIndex = 1, LoopSection section = LoopSection::Normal)
{
    LoopBlock block;
    block.rhythmId = rhythmId;
    block.layerId = layerId;
    block.startBeat = start;
    block.durationBeats = length;
    block.variantIndex = variantIndex;
    block.section = section;
    return block;
}

// A track whose notes come out exactly as placed.
Track plainTrack()
{
    Track track;
    track.humanize.enabled = false;
    return track;
}

// Writes a note as 60@8+1v100: pitch, start, length, velocity. Comparing one string covers the
// count, the order and these four fields at once, and a failure prints both lists. Beats are
// printed with arg()'s default precision, so differences in the last bits of a double do not show.
QString describe(const QList<NoteEvent>& notes)
{
    QStringList parts;
    for (const NoteEvent& n : notes)
        parts.append(QStringLiteral("%1@%2+%3v%4").arg(n.pitch).arg(n.startBeat).arg(
            n.durationBeats).arg(n.velocity));
    return parts.join(QLatin1Char(' '));
}

// `start` counts from the beginning of the bar, and bars count from 0: in 4/4, bar 1 with start 0
// is beat 4.
void addChord(Project& song, int bar, double start, double length, int degree)
{
    HarmonyDegreeEvent chord;
    chord.degree = degree;
    chord.startBeat = start;
    chord.durationBeats = length;
    song.harmonyTrack.ensureBlockForBar(bar).events.append(chord);
}

} // namespace

class NoteRenderingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void melody_PlacedFromBlockStart_DropsNotesPastBlock();
    void melody_Humanized_WithoutGroove();
    void loop_PatternRepeatedAndCutToBlock();
    void loop_LengthsThatSoundNothing_data();
    void loop_LengthsThatSoundNothing();
    void loop_FarLongerThanPattern_StopsAtBlockEnd_data();
    void loop_FarLongerThanPattern_StopsAtBlockEnd();
    void render_NotesPastThirtyMinutes_LeftOut();
    void loop_PatternShorterThanFloor_SoundsNothing();
    void loop_PatternUsesRhythmMeter();
    void loop_PitchedLayer_FollowsKeyAndChord_data();
    void loop_PitchedLayer_FollowsKeyAndChord();
    void loop_DrumLayer_KeysUntouched();
    void loop_HumanizedWithGroove_EveryBlockAlike();
    void loop_NullLibrary_OnlyMelody();
    void renderTrackNotes_SortedByStart();
    void harmony_VoicedPerBar();
    void configureChannel_ChoosesSound_data();
    void configureChannel_ChoosesSound();

private:
    // Members are destroyed from the last up: the loop library goes before the instrument library
    // it was given a pointer to, and the folder goes last.
    QTemporaryDir m_dir;
    std::unique_ptr<InstrumentLibrary> m_instruments;
    std::unique_ptr<LoopLibrary> m_loops;
};

void NoteRenderingTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString root = m_dir.filePath(QStringLiteral("loops"));
    writeStandardContent(root);
    // On the downbeat, at full intensity, this groove moves a note 0.1 beats later and adds 10 to
    // its velocity. It has to be on disk before reload() reads the content.
    writeGroove(root, kPrueba,
                {QJsonObject{{QStringLiteral("position"), 0.0},
                             {QStringLiteral("timingOffsetBeats"), 0.1},
                             {QStringLiteral("velocityOffset"), 10}}});
    m_instruments = std::make_unique<InstrumentLibrary>(m_dir.filePath(QStringLiteral("sf")));
    m_instruments->loadBuiltinGmInstruments();
    m_loops = std::make_unique<LoopLibrary>(root, m_instruments.get());
    m_loops->reload();
    // Proves that the content loaded. Some tests expect an empty result, which a library with
    // nothing in it would give too.
    QVERIFY(m_loops->findVariant(kBajo, LoopSection::Normal, 1));
    QVERIFY(m_loops->findRhythm(QStringLiteral("vals")));
}

void NoteRenderingTest::melody_PlacedFromBlockStart_DropsNotesPastBlock()
{
    Project song;
    Track track = plainTrack();
    MelodyBlock block;
    block.startBeat = 8;
    block.durationBeats = 4;
    // Starts are local to the block, so 3.5 comes out as 8 + 3.5 = 11.5. A start equal to the
    // length of 4 is already outside.
    block.notes = {note(60, 0, 1), note(62, 3.5, 3), note(64, 4, 1), note(65, 5, 1)};
    track.melodyBlocks.append(block);

    const QList<NoteEvent> notes = PlaybackEngine::renderTrackNotes(song, track, m_loops.get());
    // The note starting at the block's length and the one after it are dropped; the one
    // starting inside keeps its full length past the block's end.
    const QList<NoteEvent> expected{note(60, 8, 1), note(62, 11.5, 3)};
    QCOMPARE(describe(notes), describe(expected));
}

void NoteRenderingTest::melody_Humanized_WithoutGroove()
{
    Project song;
    song.timeSignature = {3, 4, false};
    Track track; // humanizer on, intensity 0.4, seed 1
    // The seed fixes the jitter, so the same call made below gives the same notes. Humanizing each
    // block by itself would begin the jitter again for the third note and change the result.
    track.humanize.seed = 77;
    MelodyBlock first;
    first.notes = {note(60, 0, 1), note(62, 1, 1)};
    MelodyBlock second;
    second.startBeat = 6;
    second.notes = {note(64, 0.5, 1)};
    track.melodyBlocks = {first, second};

    // One humanizer call over all melody notes, no groove, the song's bar as cycle.
    const QList<NoteEvent> expected = Humanizer::apply(
        {note(60, 0, 1), note(62, 1, 1), note(64, 6.5, 1)}, track.humanize, nullptr, 3.0);
    QCOMPARE(describe(PlaybackEngine::renderTrackNotes(song, track, nullptr)), describe(expected));
}

void NoteRenderingTest::loop_PatternRepeatedAndCutToBlock()
{
    // Given a one-bar 4/4 pattern in a block of 6 beats starting at beat 4.
    Project song;
    Track track = plainTrack();
    // The block covers beats 4 to 10. The second pass starts at 8, its note at 9 loses half a
    // beat, and the pattern's third note would start at 10, so it is left out.
    track.loopBlocks.append(loopBlock(kPrueba, kBajo, 4, 6));

    // Then the pattern sounds once, then its first 2 beats; the 1.5-beat note starting at
    // local beat 5 is cut to the block's end.
    const QList<NoteEvent> expected{note(60, 4, 1, 90), note(64, 5, 1.5, 80), note(67, 6, 1, 70),
                                    note(60, 8, 1, 90), note(64, 9, 1, 80)};
    QCOMPARE(describe(PlaybackEngine::renderTrackNotes(song, track, m_loops.get())),
             describe(expected));
}

// Except in the first three rows the block is 8 beats long, so the silence comes from the pattern
// or its lookup. Sections are stored as int and cast back in the test.
void NoteRenderingTest::loop_LengthsThatSoundNothing_data()
{
    QTest::addColumn<QString>("rhythmId");
    QTest::addColumn<QString>("layerId");
    QTest::addColumn<int>("variantIndex");
    QTest::addColumn<int>("section");
    QTest::addColumn<double>("blockLength");
    QTest::newRow("block of 0 beats") << kPrueba << kBajo << 1 << 2 << 0.0;
    QTest::newRow("block within tolerance of 0") << kPrueba << kBajo << 1 << 2 << 1e-10;
    QTest::newRow("negative block") << kPrueba << kBajo << 1 << 2 << -4.0;
    // A pattern of 0 bars would never advance: repeating it until the block is full could not end.
    QTest::newRow("variant of 0 bars") << kPrueba << kBajo << 2 << 2 << 8.0;
    QTest::newRow("variant of -1 bars") << kPrueba << kBajo << 3 << 2 << 8.0;
    QTest::newRow("pattern without notes") << kPrueba << kBajo << 1 << 0 << 8.0;
    QTest::newRow("variant not in library") << kPrueba << kBajo << 9 << 2 << 8.0;
    QTest::newRow("rhythm meter over 0") << QStringLiteral("roto") << QStringLiteral("roto_bajo")
                                         << 1 << 2 << 8.0;
}

void NoteRenderingTest::loop_LengthsThatSoundNothing()
{
    QFETCH(QString, rhythmId);
    QFETCH(QString, layerId);
    QFETCH(int, variantIndex);
    QFETCH(int, section);
    QFETCH(double, blockLength);
    Project song;
    Track track = plainTrack();
    track.loopBlocks.append(
        loopBlock(rhythmId, layerId, 0, blockLength, variantIndex, LoopSection(section)));
    QVERIFY(PlaybackEngine::renderTrackNotes(song, track, m_loops.get()).isEmpty());
}

// The drum pattern has hits at local beats 0 and 2. 1000 passes give 2000 notes, the last at 999 ×
// 4 + 2 = 3998; 900 passes give 1800, the last at 899 × 4 + 2 = 3598.
void NoteRenderingTest::loop_FarLongerThanPattern_StopsAtBlockEnd_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("last");
    // 30 minutes at 240 bpm are 7200 beats: the block holds the 4-beat pattern 1000 times
    // and not one note more.
    QTest::newRow("block ends first") << 240 << 2000 << 3998.0;
    // At 120 bpm the 30 minutes end at beat 3600, before the block does.
    QTest::newRow("30 minutes end first") << 120 << 1800 << 3598.0;
}

void NoteRenderingTest::loop_FarLongerThanPattern_StopsAtBlockEnd()
{
    QFETCH(int, bpm);
    QFETCH(int, count);
    QFETCH(double, last);
    Project song;
    song.bpm = bpm;
    Track track = plainTrack();
    track.loopBlocks.append(loopBlock(kPrueba, kBombo, 0, 4000));
    const QList<NoteEvent> notes = PlaybackEngine::renderTrackNotes(song, track, m_loops.get());
    // The count comes first: a mismatch leaves the test here, so first() and last() are not called
    // on an empty list.
    QCOMPARE(notes.size(), count);
    QCOMPARE(notes.first().startBeat, 0.0);
    QCOMPARE(notes.last().startBeat, last);
}

void NoteRenderingTest::render_NotesPastThirtyMinutes_LeftOut()
{
    // Given, at 120 bpm (30 minutes are 3600 beats), a melody note and a chord on either
    // side of beat 3600.
    Project song;
    Track track = plainTrack();
    MelodyBlock block;
    block.durationBeats = 4000;
    // The first note runs on to beat 3600.5: the limit looks at starts, not ends.
    block.notes = {note(60, 3599.5, 1), note(62, 3600, 1)};
    track.melodyBlocks.append(block);
    // Bar 899 begins at beat 3596, so start 3 is beat 3599. Bar 900 begins at 3600 exactly, which
    // is already past the limit.
    addChord(song, 899, 3, 1, 1);
    addChord(song, 900, 0, 1, 1);

    // Then only what starts before beat 3600 is rendered.
    const QList<NoteEvent> melody = PlaybackEngine::renderTrackNotes(song, track, nullptr);
    QCOMPARE(describe(melody), describe({note(60, 3599.5, 1)}));
    const QList<NoteEvent> chords = PlaybackEngine::renderHarmonyNotes(song);
    QVERIFY(!chords.isEmpty());
    for (const NoteEvent& n : chords)
        QCOMPARE(n.startBeat, 3599.0);
}

void NoteRenderingTest::loop_PatternShorterThanFloor_SoundsNothing()
{
    // A song meter no file can give any more (bars of 4e-9 beats) lends its bar to a
    // rhythm the library does not know: the pattern would repeat a million times a beat.
    Project song;
    song.timeSignature = {1, 1000000000, false};
    Track track = plainTrack();
    track.loopBlocks.append(loopBlock(QStringLiteral("desconocido"), kBajo, 0, 0.001));
    QVERIFY(PlaybackEngine::renderTrackNotes(song, track, m_loops.get()).isEmpty());

    // A bar of 1/64 beat is the shortest still played: 64 times in a one-beat block.
    song.timeSignature = {1, 256, false};
    // The bar is now 4 / 256 = 1/64 beat. Of the pattern's notes at 0, 1 and 2 only the first
    // counts: in each pass the others would start at or past the block's end, which leaves one
    // note per pass.
    track.loopBlocks[0].durationBeats = 1;
    QCOMPARE(PlaybackEngine::renderTrackNotes(song, track, m_loops.get()).size(), 64);
}

void NoteRenderingTest::loop_PatternUsesRhythmMeter()
{
    // A 3/4 rhythm's bar is 3 beats, also in a 4/4 song; a rhythm the library does not
    // know would take the song's bar.
    Project song;
    Track track = plainTrack();
    track.loopBlocks.append(loopBlock(QStringLiteral("vals"), QStringLiteral("vals_bajo"), 0, 7));
    QList<double> starts;
    for (const NoteEvent& n : PlaybackEngine::renderTrackNotes(song, track, m_loops.get()))
        starts.append(n.startBeat);
    // The inner parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE(starts, (QList<double>{0, 3, 6}));

    // The layer is the same and only the rhythm id is unknown, so the change from 3 to 4 beats
    // comes from the meter alone.
    track.loopBlocks = {loopBlock(QStringLiteral("desconocido"), QStringLiteral("vals_bajo"), 0, 7)};
    starts.clear();
    for (const NoteEvent& n : PlaybackEngine::renderTrackNotes(song, track, m_loops.get()))
        starts.append(n.startBeat);
    QCOMPARE(starts, (QList<double>{0, 4}));
}

// Roots are semitones above C: 7 is G, 9 is A, 2 is D. With degree 0 no chord is added, and the
// pattern then only follows the key.
void NoteRenderingTest::loop_PitchedLayer_FollowsKeyAndChord_data()
{
    QTest::addColumn<int>("root");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("degree"); // of a chord over the whole bar, 0 for none

    QTest::newRow("G major, no chord") << 7 << int(KeyMode::Major) << 0;
    QTest::newRow("G major, chord V") << 7 << int(KeyMode::Major) << 5;
    QTest::newRow("A minor, chord IV") << 9 << int(KeyMode::Minor) << 4;
    QTest::newRow("D dorian, chord II") << 2 << int(KeyMode::Dorian) << 2;
}

void NoteRenderingTest::loop_PitchedLayer_FollowsKeyAndChord()
{
    QFETCH(int, root);
    QFETCH(int, mode);
    QFETCH(int, degree);
    Project song;
    song.keySignature = {root, KeyMode(mode)};
    if (degree > 0) {
        addChord(song, 1, 0, 4, degree);
        addChord(song, 1, 0, 4, degree); // a second one is never reached: the first covers
    }
    Track track = plainTrack();
    // Block and chord both cover bar 1, beats 4 to 8, so the chord has to be looked up at the
    // note's place in the song and not in the block.
    track.loopBlocks.append(loopBlock(kPrueba, kBajo, 4, 4));

    const QList<NoteEvent> notes = PlaybackEngine::renderTrackNotes(song, track, m_loops.get());
    QCOMPARE(notes.size(), 3);
    const QList<int> pattern{60, 64, 67};
    for (int i = 0; i < 3; ++i) {
        // With a chord the pitch is mapped by key and degree; without one it is only transposed to
        // the key. The expected value comes from ChordMapper, so this pins which function is used
        // and with what arguments, not the mapping itself.
        const int expected = degree > 0 ? ChordMapper::mapPitch(pattern[i], song.keySignature,
                                                                degree)
                                        : ChordMapper::transposeToKey(pattern[i],
                                                                      song.keySignature);
        QCOMPARE(notes[i].pitch, expected);
    }
    // A number fixed by hand, 60 + 7, so that this row does not rest on ChordMapper for both
    // sides.
    if (degree == 0 && root == 7)
        QCOMPARE(notes[0].pitch, 67); // up 7 semitones
}

void NoteRenderingTest::loop_DrumLayer_KeysUntouched()
{
    Project song;
    // The same key and chord would shift a pitched layer. Keys 36 and 38 choose drums of the kit,
    // so moving them would change the instrument, not the pitch.
    song.keySignature = {7, KeyMode::Major};
    addChord(song, 0, 0, 4, 5);
    Track track = plainTrack();
    track.loopBlocks.append(loopBlock(kPrueba, kBombo, 0, 4));
    const QList<NoteEvent> notes = PlaybackEngine::renderTrackNotes(song, track, m_loops.get());
    QCOMPARE(describe(notes), describe({note(36, 0, 0.5), note(38, 2, 0.5)}));
}

void NoteRenderingTest::loop_HumanizedWithGroove_EveryBlockAlike()
{
    // Given two blocks of the same variant on a humanized track, the second a bar later.
    Project song;
    Track track;
    track.humanize.intensity = 1.0f;
    track.humanize.seed = 5;
    track.loopBlocks = {loopBlock(kPrueba, kBombo, 0, 4), loopBlock(kPrueba, kBombo, 4, 4)};

    // Then each block went through the humanizer on its own with the rhythm's groove and
    // the song's bar as cycle: both repeat the same jitter, a bar apart.
    const GrooveTemplate* groove = m_loops->grooveForRhythm(kPrueba);
    // Humanizer::apply also takes a null groove, as in the melody test, and both sides could then
    // agree without any groove.
    QVERIFY(groove);
    const QList<NoteEvent> first = Humanizer::apply({note(36, 0, 0.5), note(38, 2, 0.5)},
                                                    track.humanize, groove, 4.0);
    QList<NoteEvent> expected = first;
    for (NoteEvent n : first) {
        n.startBeat += 4;
        expected.append(n);
    }
    // Rendered notes come sorted by start, so the expected ones are sorted the same way before
    // they are compared by index.
    std::sort(expected.begin(), expected.end(),
              [](const NoteEvent& a, const NoteEvent& b) { return a.startBeat < b.startBeat; });
    const QList<NoteEvent> notes = PlaybackEngine::renderTrackNotes(song, track, m_loops.get());
    QCOMPARE(notes.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(notes[i].pitch, expected[i].pitch);
        QCOMPARE(notes[i].velocity, expected[i].velocity);
        // Adding 4 before or after the jitter can round differently in the last bits, so the
        // starts are not compared exactly.
        QVERIFY(qAbs(notes[i].startBeat - expected[i].startBeat) < 1e-12);
    }
    // The groove's accent on the downbeat shows: +10 × intensity before jitter.
    QVERIFY(notes[0].velocity >= 100 + 10 - 12);
}

void NoteRenderingTest::loop_NullLibrary_OnlyMelody()
{
    Project song;
    Track track = plainTrack();
    MelodyBlock block;
    block.notes = {note(72, 1, 1)};
    track.melodyBlocks.append(block);
    // With a library this block would sound; without one it is skipped and the melody still comes
    // through.
    track.loopBlocks.append(loopBlock(kPrueba, kBajo, 0, 8));
    QCOMPARE(describe(PlaybackEngine::renderTrackNotes(song, track, nullptr)),
             describe({note(72, 1, 1)}));
}

void NoteRenderingTest::renderTrackNotes_SortedByStart()
{
    Project song;
    Track track = plainTrack();
    MelodyBlock late;
    late.startBeat = 6;
    late.notes = {note(80, 0, 1)};
    MelodyBlock early;
    early.notes = {note(81, 0.5, 1)};
    // Both lists are given latest first. The melody brings 0.5 and 6, the drums 0, 2, 4 and 6. The
    // tie at 6 is compared by start alone, so its order is left open.
    track.melodyBlocks = {late, early};
    track.loopBlocks = {loopBlock(kPrueba, kBombo, 4, 4), loopBlock(kPrueba, kBombo, 0, 4)};
    const QList<NoteEvent> notes = PlaybackEngine::renderTrackNotes(song, track, m_loops.get());
    QList<double> starts;
    for (const NoteEvent& n : notes)
        starts.append(n.startBeat);
    QCOMPARE(starts, (QList<double>{0, 0.5, 2, 4, 6, 6}));
}

void NoteRenderingTest::harmony_VoicedPerBar()
{
    Project song;
    song.timeSignature = {3, 4, false};
    song.keySignature = {2, KeyMode::Major};
    addChord(song, 2, 1, 2, 5);
    // Done before the next chord is added: here the only block is surely the last one.
    song.harmonyTrack.blocks.last().events.last().extension = ChordExtension::Seventh;
    addChord(song, 0, 0, 1.5, 1);
    song.harmonyTrack.muted = true; // not looked at

    const QList<NoteEvent> notes = PlaybackEngine::renderHarmonyNotes(song);
    // Bar 2 was added first but has to come out after bar 0, so the tonic's notes are expected at
    // the front.
    const QList<int> tonic = ChordVoicer::chordPitches(song.keySignature, 1, ChordExtension::Triad, 4);
    const QList<int> dominant =
        ChordVoicer::chordPitches(song.keySignature, 5, ChordExtension::Seventh, 4);
    QCOMPARE(notes.size(), tonic.size() + dominant.size());
    for (int i = 0; i < notes.size(); ++i) {
        const bool first = i < tonic.size();
        QCOMPARE(notes[i].startBeat, first ? 0.0 : 7.0); // bar 2 of 3/4, plus 1
        QCOMPARE(notes[i].durationBeats, first ? 1.5 : 2.0);
        QCOMPARE(notes[i].velocity, 72);
        QVERIFY((first ? tonic : dominant).contains(notes[i].pitch));
    }
}

// The expected frequency tells which preset was chosen. A custom bank that is missing or cannot be
// loaded falls back by the instrument's category, so a bass becomes the built-in bass and
// percussion the drum kit. An id that cannot be looked up falls back to program 0.
void NoteRenderingTest::configureChannel_ChoosesSound_data()
{
    QTest::addColumn<QString>("instrumentId");
    QTest::addColumn<bool>("withLibrary");
    QTest::addColumn<double>("hz");
    QTest::newRow("built-in bass") << QStringLiteral("gm_bajo") << true << kBassHz;
    QTest::newRow("built-in drums") << QStringLiteral("gm_bateria") << true << kDrumsHz;
    QTest::newRow("unknown id: program 0") << QStringLiteral("nada") << true << kPianoHz;
    QTest::newRow("no library: program 0") << QStringLiteral("gm_bajo") << false << kPianoHz;
    QTest::newRow("custom bank") << QStringLiteral("custom_ok") << true << kCustomHz;
    QTest::newRow("custom bank missing: GM fallback") << QStringLiteral("custom_bass_missing")
                                                      << true << kBassHz;
    QTest::newRow("custom drums missing: drum kit") << QStringLiteral("custom_drums_missing")
                                                    << true << kDrumsHz;
    QTest::newRow("custom bank refused: GM fallback") << QStringLiteral("custom_bass_broken")
                                                      << true << kBassHz;
}

void NoteRenderingTest::configureChannel_ChoosesSound()
{
    QFETCH(QString, instrumentId);
    QFETCH(bool, withLibrary);
    QFETCH(double, hz);

    QTemporaryDir dir;
    const QString soundfonts = dir.filePath(QStringLiteral("soundfonts"));
    QVERIFY(QDir().mkpath(soundfonts + QStringLiteral("/instruments")));
    writeBank(soundfonts + QStringLiteral("/instruments"), QStringLiteral("ok.sf2"),
              {preset(QStringLiteral("Custom"), 0, 0, 25)});
    // The file exists but holds only four bytes, so it stands for a bank that fails to load and
    // not for a missing one. Closing it writes the bytes out before the player reads them.
    QFile broken(soundfonts + QStringLiteral("/instruments/broken.sf2"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("RIFF");
    broken.close();

    InstrumentLibrary library(soundfonts);
    library.loadBuiltinGmInstruments();
    // Bank paths are relative to the library's folder. none.sf2 is never written, which makes the
    // two missing cases.
    auto custom = [&](const QString& id, InstrumentCategory category, const QString& bank) {
        Instrument instrument;
        instrument.id = id;
        instrument.category = category;
        instrument.source = InstrumentSource::CustomRecordedBank;
        instrument.soundfontBankPath = bank;
        library.registerInstrument(instrument);
    };
    custom(QStringLiteral("custom_ok"), InstrumentCategory::Strings,
           QStringLiteral("instruments/ok.sf2"));
    custom(QStringLiteral("custom_bass_missing"), InstrumentCategory::Bass,
           QStringLiteral("instruments/none.sf2"));
    custom(QStringLiteral("custom_drums_missing"), InstrumentCategory::Percussion,
           QStringLiteral("instruments/none.sf2"));
    custom(QStringLiteral("custom_bass_broken"), InstrumentCategory::Bass,
           QStringLiteral("instruments/broken.sf2"));

    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player.loadGmBank(writeBank(dir.path(), QStringLiteral("gm.sf2"), gmPresets())));
    // Puts the channel on another program first, so that the rows expecting program 0 pass only if
    // configureChannel really changes it.
    player.selectGmProgram(4, 33);
    PlaybackEngine::configureChannel(&player, withLibrary ? &library : nullptr, 4, instrumentId);
    // Set up twice: a custom bank is loaded only once and selected again.
    PlaybackEngine::configureChannel(&player, withLibrary ? &library : nullptr, 4, instrumentId);
    player.noteOn(4, 69, 100);
    // The first 2205 frames are dropped, so the measurement starts after the note's onset.
    render(player, 2205);
    const double measured = frequency(render(player, 4410), 0);
    QVERIFY2(qAbs(measured - hz) < hz * 0.03, qPrintable(QString::number(measured)));
}

int runNoteRenderingTests(int argc, char** argv)
{
    NoteRenderingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_noterendering.moc"
