/*
 * Checks that the humanizer shifts note starts and velocities by a repeatable random amount, plus
 * a share of a groove. A second random source built from the standard library is first matched
 * against Qt's generator, then used to compute the jitter expected for whole phrases. Groove tests
 * call apply with and without the groove at the same seed, so the jitter cancels and the
 * difference is the groove's part. That works only while each note takes its two draws in list
 * order, whether or not a groove applies.
 */
#include "songfixtures.h"

#include "zurel/model/humanizer.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>

using songfixtures::note;
using songfixtures::settings;

namespace {

// The random sequence the humanizer must draw from, rebuilt from the standard library so
// the test pins the numbers on every machine: a Mersenne Twister seeded through a seed
// sequence of the one seed, 64-bit values from two 32-bit outputs, low half first.
class ReferenceDraws
{
public:
    explicit ReferenceDraws(quint32 seed)
    {
        // The seed goes through a seed sequence rather than straight into the engine, as the two
        // ways produce different numbers.
        std::seed_seq sequence{seed};
        m_engine.seed(sequence);
    }

    quint64 next64()
    {
        // Two separate statements fix which output is drawn first; in one expression the compiler
        // could call the engine in either order. Each 32-bit output is held in 64 bits so that the
        // shift below loses nothing.
        const quint64 low = m_engine();
        const quint64 high = m_engine();
        return low | (high << 32);
    }

    // Keeps the top 53 bits, as many as a double holds exactly, and scales them into the range
    // from 0 up to but not including 1. A draw of 2^63 gives 0.5.
    double nextDouble() { return double(next64() >> 11) * std::ldexp(1.0, -53); }

private:
    std::mt19937 m_engine;
};

// Jitter alone, from the reference sequence: what apply gives without a groove.
QList<NoteEvent> expectedJitterOnly(const QList<NoteEvent>& notes, float intensity, quint32 seed)
{
    // The float is widened, not replaced by a double literal: 0.4f is about 6e-9 above 0.4, which
    // would move a start by up to 2e-10, far over the 1e-12 allowed.
    const double a = std::min(double(intensity), 1.0);
    ReferenceDraws draws(seed);
    QList<NoteEvent> result;
    for (const NoteEvent& input : notes) {
        // Timing is drawn first and velocity second, for each note, even if a value is clamped
        // afterwards. Skipping a draw would shift the numbers of all later notes.
        const double r1 = draws.nextDouble();
        const double r2 = draws.nextDouble();
        NoteEvent n = input;
        // Maps a draw from 0..1 to -1..1, then to at most 0.035 beats either way. With r1 = 0.75
        // and full intensity the note moves by 0.5 * 0.035 = 0.0175 beats.
        n.startBeat = input.startBeat + (2 * r1 - 1) * 0.035 * a;
        // Written as a negated test so that a NaN start and a negative zero also become 0.
        if (!(n.startBeat > 0))
            n.startBeat = 0;
        // Rounded once, after the shift is added, and clamped after rounding. Velocity 100 with r2
        // = 0.25 at full intensity becomes 100 - 6 = 94.
        const long velocity = std::lround(input.velocity + (2 * r2 - 1) * 12 * a);
        n.velocity = int(std::clamp(velocity, 1L, 127L));
        result.append(n);
    }
    return result;
}

GrooveOffset offset(double position, double timing, int velocity)
{
    GrooveOffset o;
    o.position = position;
    o.timingOffsetBeats = timing;
    o.velocityOffset = velocity;
    return o;
}

GrooveTemplate groove(const QList<GrooveOffset>& offsets)
{
    GrooveTemplate g;
    g.rhythmId = QStringLiteral("bolero");
    g.offsets = offsets;
    return g;
}

// Starts begin at 0.5 and velocities run from 30 to 110, so jitter of 0.035 beats and 12 steps
// never reaches a limit. Clamping has its own test.
QList<NoteEvent> phrase()
{
    return {note(0.5, 60, 0.5, 100), note(1.25, 62, 0.25, 64), note(2.0, 64, 1.5, 90),
            note(3.75, 65, 0.75, 30), note(8.0, 67, 4.0, 110), note(9.125, 72, 0.125, 100)};
}

// Start and velocity, pitch and length untouched, against the reference.
void compareNotes(const QList<NoteEvent>& actual, const QList<NoteEvent>& expected)
{
    // Checked first because the loop indexes both lists by the expected length.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // Starts get a small tolerance, since the same sum worked out in another order may differ
        // in its last bits. Seventeen digits in the message are enough to tell any two doubles
        // apart.
        QVERIFY2(std::abs(actual[i].startBeat - expected[i].startBeat) <= 1e-12,
                 qPrintable(QStringLiteral("note %1 starts at %2, expected %3")
                                .arg(i)
                                .arg(actual[i].startBeat, 0, 'g', 17)
                                .arg(expected[i].startBeat, 0, 'g', 17)));
        QCOMPARE(actual[i].velocity, expected[i].velocity);
        QCOMPARE(actual[i].pitch, expected[i].pitch);
        QCOMPARE(actual[i].durationBeats, expected[i].durationBeats);
    }
}

} // namespace

// Needed for the data columns that carry offsets and settings.
Q_DECLARE_METATYPE(GrooveOffset)
Q_DECLARE_METATYPE(HumanizeSettings)

class TestHumanizer : public QObject
{
    Q_OBJECT

private slots:
    void referenceDraws_seed_matchQRandomGenerator_data();
    void referenceDraws_seed_matchQRandomGenerator();

    void apply_disabledOrNoIntensity_returnsNotesUnchanged_data();
    void apply_disabledOrNoIntensity_returnsNotesUnchanged();
    void apply_withoutGroove_matchesSeededSequence_data();
    void apply_withoutGroove_matchesSeededSequence();
    void apply_intensityAboveOne_actsAsOne();
    void apply_sameInput_sameOutputAndSeedChangesIt();
    void apply_extremeNotes_clampsStartAndVelocity();

    void apply_grooveOffsets_capturesNearestWithinWindow_data();
    void apply_grooveOffsets_capturesNearestWithinWindow();
    void apply_unusableGroove_appliesJitterOnly_data();
    void apply_unusableGroove_appliesJitterOnly();
    void apply_groove_leavesJitterOfEveryNoteAlone_data();
    void apply_groove_leavesJitterOfEveryNoteAlone();
};

void TestHumanizer::referenceDraws_seed_matchQRandomGenerator_data()
{
    QTest::addColumn<quint32>("seed");

    QTest::newRow("0") << quint32(0);
    QTest::newRow("1") << quint32(1);
    QTest::newRow("12345") << quint32(12345);
    // Seeds from 2^31 upward would change if they passed through a signed type on the way.
    QTest::newRow("2^31") << quint32(2147483648u);
    QTest::newRow("2^32-1") << quint32(4294967295u);
}

void TestHumanizer::referenceDraws_seed_matchQRandomGenerator()
{
    QFETCH(quint32, seed);

    // Ties the hand-built sequence to Qt's generator. If this test fails, the jitter comparisons
    // further down say nothing about the humanizer itself.
    QRandomGenerator qt(seed);
    ReferenceDraws reference(seed);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(qt.generate64(), reference.next64());

    // A fresh pair starts again at the first draw, so the conversion to double is checked from the
    // same beginning as the raw values.
    QRandomGenerator qtDoubles(seed);
    ReferenceDraws referenceDoubles(seed);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(qtDoubles.generateDouble(), referenceDoubles.nextDouble());
}

void TestHumanizer::apply_disabledOrNoIntensity_returnsNotesUnchanged_data()
{
    QTest::addColumn<HumanizeSettings>("humanize");
    QTest::addColumn<bool>("withGroove");

    QTest::newRow("disabled") << settings(0.4f, 1, false) << false;
    // Full intensity and a matching groove are both present, so the disabled flag alone has to
    // stop the change.
    QTest::newRow("disabled with a groove") << settings(1.0f, 9, false) << true;
    QTest::newRow("intensity 0") << settings(0.0f, 1) << true;
    QTest::newRow("negative intensity") << settings(-0.5f, 3) << false;
}

void TestHumanizer::apply_disabledOrNoIntensity_returnsNotesUnchanged()
{
    QFETCH(HumanizeSettings, humanize);
    QFETCH(bool, withGroove);

    // Out-of-range values too: an unchanged copy is not clamped.
    const QList<NoteEvent> notes = {note(-1.0, 60, 1.0, 200), note(0.5, 60, 1.0, 0),
                                    note(4.5, 72, 0.25, 64)};
    // The offset sits exactly on the note at 0.5, so it would show if the groove were applied
    // before the early return.
    const GrooveTemplate g = groove({offset(0.5, 0.1, 20)});

    const QList<NoteEvent> result =
        Humanizer::apply(notes, humanize, withGroove ? &g : nullptr, 4.0);

    // Exact equality, with no tolerance: velocity 200 and start -1 must come back as they went in.
    QCOMPARE(result, notes);
}

void TestHumanizer::apply_withoutGroove_matchesSeededSequence_data()
{
    QTest::addColumn<float>("intensity");
    QTest::addColumn<quint32>("seed");

    QTest::newRow("seed 1, intensity 0.4") << 0.4f << quint32(1);
    QTest::newRow("seed 0, intensity 1") << 1.0f << quint32(0);
    QTest::newRow("seed 12345, intensity 0.75") << 0.75f << quint32(12345);
    QTest::newRow("seed 2^31, intensity 0.4") << 0.4f << quint32(2147483648u);
    QTest::newRow("seed 3000000001, intensity 0.2") << 0.2f << quint32(3000000001u);
    QTest::newRow("seed 2^32-1, intensity 1") << 1.0f << quint32(4294967295u);
}

void TestHumanizer::apply_withoutGroove_matchesSeededSequence()
{
    QFETCH(float, intensity);
    QFETCH(quint32, seed);

    const QList<NoteEvent> notes = phrase();
    // The call returns a new list; the last check of this test confirms that the input list was
    // not altered.
    const QList<NoteEvent> result = Humanizer::apply(notes, settings(intensity, seed), nullptr, 4);

    compareNotes(result, expectedJitterOnly(notes, intensity, seed));
    QCOMPARE(notes, phrase());
}

void TestHumanizer::apply_intensityAboveOne_actsAsOne()
{
    const QList<NoteEvent> notes = phrase();
    const GrooveTemplate g = groove({offset(0.5, 0.05, 10), offset(2.0, -0.03, -8)});

    // Without the cap, intensity 2.5 could move a start by 0.0875 beats instead of 0.035. Both
    // sides use one seed, so they must agree exactly.
    QCOMPARE(Humanizer::apply(notes, settings(2.5f, 77), nullptr, 4),
             Humanizer::apply(notes, settings(1.0f, 77), nullptr, 4));
    QCOMPARE(Humanizer::apply(notes, settings(2.5f, 77), &g, 4),
             Humanizer::apply(notes, settings(1.0f, 77), &g, 4));
    // The pairs above would also match if both were wrong in the same way, so the result is also
    // held against the reference.
    compareNotes(Humanizer::apply(notes, settings(2.5f, 77), nullptr, 4),
                 expectedJitterOnly(notes, 1.0f, 77));
}

void TestHumanizer::apply_sameInput_sameOutputAndSeedChangesIt()
{
    const QList<NoteEvent> notes = phrase();
    const GrooveTemplate g = groove({offset(0.5, 0.05, 10)});

    const QList<NoteEvent> first = Humanizer::apply(notes, settings(0.4f, 1), &g, 4);
    const QList<NoteEvent> second = Humanizer::apply(notes, settings(0.4f, 1), &g, 4);
    const QList<NoteEvent> otherSeed = Humanizer::apply(notes, settings(0.4f, 2), &g, 4);

    QCOMPARE(first, second);
    // Guards against a humanizer that returns its input, which would pass the repeatability check.
    QVERIFY(first != notes);
    QCOMPARE(otherSeed.size(), first.size());
    // One differing start is enough, because single draws from two seeds may happen to coincide.
    int differentStarts = 0;
    for (int i = 0; i < first.size(); ++i) {
        if (first[i].startBeat != otherSeed[i].startBeat)
            ++differentStarts;
    }
    QVERIFY(differentStarts > 0);
}

void TestHumanizer::apply_extremeNotes_clampsStartAndVelocity()
{
    // given: many notes at beat 0 at the velocity limits, at full intensity
    QList<NoteEvent> notes;
    // Forty pairs fill indexes 0 to 79, velocity 127 at even and 1 at odd ones, so the two extra
    // notes below sit at 80 and 81.
    for (int i = 0; i < 40; ++i) {
        notes.append(note(0.0, 60, 1.0, 127));
        notes.append(note(0.0, 60, 1.0, 1));
    }
    // Jitter moves velocity by at most 12, so 300 stays above 127 and -50 stays below 1. Likewise
    // a start of -2 cannot reach 0 by itself, which makes the results for both notes certain.
    notes.append(note(0.01, 60, 1.0, 300));
    notes.append(note(-2.0, 60, 1.0, -50));

    // when
    const QList<NoteEvent> result = Humanizer::apply(notes, settings(1.0f, 5), nullptr, 4);

    // then: no start below 0, some held at 0, velocities within 1..127
    compareNotes(result, expectedJitterOnly(notes, 1.0f, 5));
    // The range checks alone would pass if no note came near a limit; these counters show that
    // notes did end up on each one.
    int heldAtZero = 0;
    int atTop = 0;
    int atBottom = 0;
    for (int i = 0; i < result.size(); ++i) {
        QVERIFY(result[i].startBeat >= 0);
        QVERIFY(result[i].velocity >= 1 && result[i].velocity <= 127);
        if (result[i].startBeat == 0)
            ++heldAtZero;
        if (notes[i].velocity == 127 && result[i].velocity == 127)
            ++atTop;
        if (notes[i].velocity == 1 && result[i].velocity == 1)
            ++atBottom;
    }
    QVERIFY(heldAtZero > 0);
    QVERIFY(atTop > 0);
    QVERIFY(atBottom > 0);
    QCOMPARE(result[80].velocity, 127);
    QCOMPARE(result[81].velocity, 1);
    QCOMPARE(result[81].startBeat, 0.0);
}

void TestHumanizer::apply_grooveOffsets_capturesNearestWithinWindow_data()
{
    QTest::addColumn<QList<GrooveOffset>>("offsets");
    QTest::addColumn<double>("cycle");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("captured"); // index into offsets, -1 for none

    // Each offset has its own velocity shift, so the shift found in the result tells which offset
    // was taken.
    const GrooveOffset at0 = offset(0.0, 0.01, 3);
    const GrooveOffset at05 = offset(0.5, 0.02, 5);
    const GrooveOffset at055 = offset(0.55, -0.01, 2);
    const GrooveOffset at075 = offset(0.75, -0.02, -7);
    const GrooveOffset at1 = offset(1.0, 0.03, -4);
    const GrooveOffset at2 = offset(2.0, 0.04, 9);
    const GrooveOffset at35 = offset(3.5, -0.03, 11);
    const GrooveOffset at395 = offset(3.95, 0.01, 6);

    // The start is reduced to a position within the cycle: 4.75 - 4 = 0.75. An offset counts up to
    // 0.125 beats away, and both lie 0.25 away.
    QTest::newRow("4.75 lies 0.25 from both") << QList<GrooveOffset>{at05, at1} << 4.0 << 4.75
                                              << -1;
    QTest::newRow("4.6 takes 0.5") << QList<GrooveOffset>{at05, at1} << 4.0 << 4.6 << 0;
    // Position 0.625 is exactly 0.125 from both 0.5 and 0.75. Both are in reach, so the tie is
    // settled by list order, which the next row reverses.
    QTest::newRow("4.625 equally close takes the first")
        << QList<GrooveOffset>{at05, at075} << 4.0 << 4.625 << 0;
    QTest::newRow("equally close, the first in list order")
        << QList<GrooveOffset>{at075, at05} << 4.0 << 4.625 << 0;
    // The distances are 0.06 and 0.01, so the search cannot stop at the first offset within reach.
    QTest::newRow("closer later offset wins") << QList<GrooveOffset>{at05, at055} << 4.0 << 0.56
                                              << 1;
    QTest::newRow("-0.5 matched at phase 3.5") << QList<GrooveOffset>{at05, at35} << 4.0 << -0.5
                                               << 1;
    // The cycle is rounded down for negative starts: -4.4 + 8 = 3.6, which is 0.1 from 3.5.
    QTest::newRow("-4.4 matched at phase 3.6") << QList<GrooveOffset>{at05, at35} << 4.0 << -4.4
                                               << 1;
    QTest::newRow("exactly an eighth away") << QList<GrooveOffset>{at05} << 4.0 << 0.625 << 0;
    // The position is 5e-10 past the limit and still accepted; the next row is 2e-9 past it and
    // rejected.
    QTest::newRow("within the 1e-9 slack") << QList<GrooveOffset>{at05} << 4.0 << 0.6250000005
                                           << 0;
    QTest::newRow("past the window") << QList<GrooveOffset>{at05} << 4.0 << 0.625000002 << -1;
    // Position 0.05 is 0.1 from 3.95 going round the cycle, but the distance is measured straight,
    // 3.9 beats.
    QTest::newRow("no wrap-around distance") << QList<GrooveOffset>{at395} << 4.0 << 0.05 << -1;
    QTest::newRow("phase in a later cycle") << QList<GrooveOffset>{at0, at2} << 4.0 << 8.1 << 0;
    QTest::newRow("start of a cycle") << QList<GrooveOffset>{at1, at0} << 4.0 << 4.0 << 1;
    // 4 - 3 = 1 matches the offset at 1.0. With a cycle of 4 the position would be 0 and nothing
    // would match.
    QTest::newRow("cycle 3") << QList<GrooveOffset>{at1, at2} << 3.0 << 4.0 << 0;
    QTest::newRow("far from every offset") << QList<GrooveOffset>{at2} << 4.0 << 0.5 << -1;
}

void TestHumanizer::apply_grooveOffsets_capturesNearestWithinWindow()
{
    QFETCH(QList<GrooveOffset>, offsets);
    QFETCH(double, cycle);
    QFETCH(double, start);
    QFETCH(int, captured);

    // Full intensity: the whole offsets apply, so the velocity shift is an exact integer.
    const QList<NoteEvent> notes = {note(start, 60, 1.0, 64)};
    const HumanizeSettings humanize = settings(1.0f, 21);
    const GrooveTemplate g = groove(offsets);

    // With the same seed both calls give this note the same jitter, so subtracting them leaves the
    // groove's part. value(0) yields a default note if the list came back empty, where indexing
    // would be out of range.
    const NoteEvent with = Humanizer::apply(notes, humanize, &g, cycle).value(0);
    const NoteEvent without = Humanizer::apply(notes, humanize, nullptr, cycle).value(0);

    if (captured < 0) {
        QCOMPARE(with, without);
        return;
    }
    const GrooveOffset& expected = offsets[captured];
    // Velocity starts at 64, so jitter of 12 and the largest offset of 11 stay well within 1..127
    // and no clamp hides the shift.
    QCOMPARE(with.velocity - without.velocity, expected.velocityOffset);
    // The rows with negative starts are held at 0 in both results, so their timing shift cannot be
    // seen and the velocity alone proves the match.
    if (with.startBeat > 0 && without.startBeat > 0)
        QVERIFY(std::abs((with.startBeat - without.startBeat) - expected.timingOffsetBeats)
                <= 1e-12);
}

void TestHumanizer::apply_unusableGroove_appliesJitterOnly_data()
{
    QTest::addColumn<bool>("nullGroove");
    QTest::addColumn<QList<GrooveOffset>>("offsets");
    QTest::addColumn<double>("cycle");

    // Both offsets sit on starts that occur in the phrase, so using them in spite of the bad cycle
    // would move those notes.
    const QList<GrooveOffset> offsets = {offset(0.5, 0.05, 10), offset(2.0, 0.05, 10)};
    QTest::newRow("null groove") << true << QList<GrooveOffset>() << 4.0;
    QTest::newRow("no offsets") << false << QList<GrooveOffset>() << 4.0;
    // Reducing a start to its place in the cycle divides by the cycle length, so zero must be
    // ruled out first.
    QTest::newRow("cycle 0") << false << offsets << 0.0;
    QTest::newRow("negative cycle") << false << offsets << -4.0;
}

void TestHumanizer::apply_unusableGroove_appliesJitterOnly()
{
    QFETCH(bool, nullGroove);
    QFETCH(QList<GrooveOffset>, offsets);
    QFETCH(double, cycle);

    const QList<NoteEvent> notes = phrase();
    const GrooveTemplate g = groove(offsets);

    const QList<NoteEvent> result =
        Humanizer::apply(notes, settings(0.5f, 31), nullGroove ? nullptr : &g, cycle);

    compareNotes(result, expectedJitterOnly(notes, 0.5f, 31));
}

void TestHumanizer::apply_groove_leavesJitterOfEveryNoteAlone_data()
{
    QTest::addColumn<quint32>("seed");

    QTest::newRow("seed 1") << quint32(1);
    QTest::newRow("seed 99") << quint32(99);
    QTest::newRow("seed 3000000000") << quint32(3000000000u);
}

void TestHumanizer::apply_groove_leavesJitterOfEveryNoteAlone()
{
    QFETCH(quint32, seed);

    // given: notes in and out of the groove's reach, captured ones first and last
    const QList<GrooveOffset> offsets = {offset(0.5, 0.02, 6), offset(1.0, -0.015, -4),
                                         offset(2.0, 0.03, 9)};
    const GrooveTemplate g = groove(offsets);
    // Within a cycle of 4 the starts are 0.6, 1.3, 2.0, 2.8, 0.55, 3.0 and 1.0. The first, third,
    // fifth and last lie within 0.125 of an offset, and the two lists below give their shifts by
    // index, with 0 for the rest.
    const QList<NoteEvent> notes = {note(0.6), note(1.3), note(2.0), note(2.8), note(4.55),
                                    note(7.0), note(9.0)};
    const QList<double> timing = {0.02, 0, 0.03, 0, 0.02, 0, -0.015};
    const QList<int> velocity = {6, 0, 9, 0, 6, 0, -4};
    const float intensity = 0.6f;
    // Groove shifts are scaled by intensity as jitter is: an offset of 0.02 moves a note by about
    // 0.012 beats.
    const double a = double(intensity);

    // when
    const QList<NoteEvent> with = Humanizer::apply(notes, settings(intensity, seed), &g, 4);
    const QList<NoteEvent> without =
        Humanizer::apply(notes, settings(intensity, seed), nullptr, 4);

    // then: the groove only adds its own share; every note keeps its draw
    compareNotes(without, expectedJitterOnly(notes, intensity, seed));
    QCOMPARE(with.size(), notes.size());
    for (int i = 0; i < notes.size(); ++i) {
        // Notes that miss the groove must show no shift even after captured ones, which fails if a
        // match uses up or skips a draw.
        const double shift = with[i].startBeat - without[i].startBeat;
        QVERIFY2(std::abs(shift - timing[i] * a) <= 1e-12,
                 qPrintable(QStringLiteral("note %1 moved %2").arg(i).arg(shift, 0, 'g', 17)));
        // Each velocity is rounded on its own, so a share of 6 * 0.6 = 3.6 appears as 3 or 4,
        // hence the tolerance of one step.
        QVERIFY(std::abs(with[i].velocity - without[i].velocity - velocity[i] * a) <= 1.0);
        QCOMPARE(with[i].pitch, notes[i].pitch);
        QCOMPARE(with[i].durationBeats, notes[i].durationBeats);
    }
}

// Returns what qExec reports, 0 if nothing failed.
int runHumanizerTests(int argc, char** argv)
{
    TestHumanizer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_humanizer.moc"
