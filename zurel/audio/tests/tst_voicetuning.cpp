/*
 * Checks voice tuning in stages, mostly with tones of known pitch: frame-wise pitch detection,
 * correction ratios, smoothing, grain shifting, then the whole tuner. The shifter and tuner tests
 * that judge pitch feed their output back into the same detector, so a detector fault can fail
 * them too; read the detector results first. The helpers reduce a list of frame pitches to one
 * figure, a median or a worst error, and errors are measured in cents so that one limit fits low
 * and high notes alike. The tests share no state, so they can run singly.
 */
#include "soundfiles.h"
#include "sungline.h"

#include "testsupport/testselect.h"

#include "zurel/audio/pitchdetector.h"
#include "zurel/audio/pitchshifter.h"
#include "zurel/audio/voicetuner.h"
#include "zurel/model/audiotrack.h"
#include "zurel/model/keysignature.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// Sample counts in the tests follow from this rate. A frame of 2048 samples lasts about 46 ms
// here, so a 0.04 s tone, 1764 samples, is too short to give one.
constexpr int kRate = 44100;

VoiceTuneSettings tuning(bool enabled, float intensity)
{
    VoiceTuneSettings settings;
    settings.enabled = enabled;
    settings.intensity = intensity;
    return settings;
}

// Takes its list by value because it filters and sorts it. The negated test drops NaN as well as
// the 0 Hz of unvoiced frames. An even count gives the upper of the two middle values: 1, 2, 3, 4
// gives 3. With no voiced frame the result is 0, which is no pitch and must not pass for one.
double median(QList<float> values)
{
    values.removeIf([](float v) { return !(v > 0); });
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Equal temperament with note 69 at 440 Hz; fractions are parts of a semitone, so 0.01 is one
// cent. 72 gives 440 * 2^(3/12), about 523.25 Hz.
double hzOfMidi(double note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// The largest distance in cents between any voiced frame and `hz`; 1e9 for an unvoiced one.
double worstCents(const QList<float>& pitches, double hz)
{
    // An empty list leaves this at 0, which reads as a perfect match, so a caller has to check
    // first that there are frames.
    double worst = 0;
    for (float p : pitches)
        worst = std::max(worst, p > 0 ? std::fabs(soundfiles::cents(p, hz)) : 1e9);
    return worst;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs a test with its table by
// name: X_data fills the rows, then X runs once per row. Rename both together, or the test loses
// its data. Column names and types must also match the QFETCH lines, which are checked only at run
// time.
class VoiceTuningTest : public QObject
{
    Q_OBJECT

private slots:
    void detect_Tones_Within10Cents_data();
    void detect_Tones_Within10Cents();
    void detect_SilenceShortOrBadRate_data();
    void detect_SilenceShortOrBadRate();
    void detect_SungLine_WithinCentOfKeptPitches();
    void detect_NoteAfterNearSilence_NoFalsePitch_data();
    void detect_NoteAfterNearSilence_NoFalsePitch();
    void detect_ConcurrentCalls_SameAsAlone();
    void detect_FrameCount_data();
    void detect_FrameCount();
    void correctionRatios_Table_data();
    void correctionRatios_Table();
    void smooth_CarriesThirdOfPrevious();
    void shifter_UnitRatios_GiveInputBack();
    void shifter_RatioLimits_data();
    void shifter_RatioLimits();
    void shifter_Ratio_MovesPitch_data();
    void shifter_Ratio_MovesPitch();
    void shifter_LastRatioStandsForLaterHops();
    void tune_Off_ReturnsInput_data();
    void tune_Off_ReturnsInput();
    void tune_InTuneNotes_StayInTune_data();
    void tune_InTuneNotes_StayInTune();
    void tune_OffKeyTone_PulledBySettingsShare_data();
    void tune_OffKeyTone_PulledBySettingsShare();
    void tune_VibratoVoice_CentredOnScale();
};

void VoiceTuningTest::detect_Tones_Within10Cents_data()
{
    QTest::addColumn<double>("hz");
    QTest::addColumn<int>("harmonics");

    const double tones[] = {100.0, 146.83, 196.0, 261.63, 329.63, 440.0,
                            523.25, 698.46, 880.0, 1000.0};
    for (double hz : tones) {
        QTest::addRow("pure %g Hz", hz) << hz << 0;
        QTest::addRow("harmonic %g Hz", hz) << hz << 5;
    }
}

void VoiceTuningTest::detect_Tones_Within10Cents()
{
    // Clean periodic tones correlate as well at multiples of their period as at the period
    // itself; every frame must still find the fundamental.
    QFETCH(double, hz);
    QFETCH(int, harmonics);
    const QList<float> signal = soundfiles::tone(hz, 0.4, kRate, 0.5f, harmonics);

    const QList<float> pitches = PitchDetector::detectTrack(signal, kRate);

    QCOMPARE(pitches.size(), PitchDetector::frameCount(signal.size()));
    QVERIFY(!pitches.isEmpty());
    // The worst frame is used here rather than the median, so one frame read an octave off (1200
    // cents) or left unvoiced fails the row.
    const double worst = worstCents(pitches, hz);
    QVERIFY2(worst <= 10.0, qPrintable(QStringLiteral("%1 cents off").arg(worst)));
}

void VoiceTuningTest::detect_SilenceShortOrBadRate_data()
{
    QTest::addColumn<QList<float>>("signal");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qsizetype>("frames"); // all of them 0 Hz

    // With 2048-sample frames every 512 samples, 8192 samples give (8192 - 2048) / 512 + 1 = 13
    // frames. Silence still yields its frames, marked 0, so that frame positions keep matching the
    // signal.
    QTest::newRow("silence") << QList<float>(8192, 0.0f) << kRate << qsizetype(13);
    QTest::newRow("below the energy floor") << QList<float>(4096, 0.0009f) << kRate
                                            << qsizetype(5);
    QTest::newRow("shorter than a frame") << soundfiles::tone(440, 0.04, kRate, 0.5f) << kRate
                                          << qsizetype(0);
    // 0.2 s is 8820 samples, enough for 14 frames at a valid rate, so the empty result can come
    // only from the rate.
    QTest::newRow("rate 0") << soundfiles::tone(440, 0.2, kRate, 0.5f) << 0 << qsizetype(0);
}

void VoiceTuningTest::detect_SilenceShortOrBadRate()
{
    QFETCH(QList<float>, signal);
    QFETCH(int, rate);
    QFETCH(qsizetype, frames);
    const QList<float> pitches = PitchDetector::detectTrack(signal, rate);
    QCOMPARE(pitches.size(), frames);
    // all_of is true for an empty list, so the size comparison before it is what tests the rows
    // that expect no frames.
    QVERIFY(std::all_of(pitches.cbegin(), pitches.cend(), [](float p) { return p == 0; }));
}

void VoiceTuningTest::detect_SungLine_WithinCentOfKeptPitches()
{
    // Given the pitches the detector found in a minute of the sung line when it summed
    // every correlation directly.
    const QList<float> kept = sungline::keptPitches();
    const QList<float> voice = sungline::voice(qsizetype(sungline::kRate) * 60);
    // Both lists are read by the same index below, so differing lengths must stop the test before
    // the loop.
    QCOMPARE(kept.size(), PitchDetector::frameCount(voice.size()));

    // When it analyses the same minute now.
    const QList<float> pitches = PitchDetector::detectTrack(voice, sungline::kRate);

    // Then every frame is voiced as it was, and within a cent of what it was.
    QCOMPARE(pitches.size(), kept.size());
    double worst = 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // Voicing is compared before pitch because a distance in cents needs two positive
        // frequencies. A frame that turns voiced or unvoiced fails here and does not slip past the
        // cents check.
        QVERIFY2((pitches.at(i) > 0) == (kept.at(i) > 0),
                 qPrintable(QStringLiteral("frame %1: %2 Hz, was %3 Hz")
                                .arg(i).arg(pitches.at(i)).arg(kept.at(i))));
        if (kept.at(i) > 0)
            worst = std::max(worst, std::fabs(soundfiles::cents(pitches.at(i), kept.at(i))));
    }
    QVERIFY2(worst <= 1.0, qPrintable(QStringLiteral("%1 cents from the kept pitches").arg(worst)));
}

void VoiceTuningTest::detect_NoteAfterNearSilence_NoFalsePitch_data()
{
    QTest::addColumn<double>("quiet"); // amplitude of the noise before the note
    QTest::newRow("digital silence") << 0.0;
    QTest::newRow("noise of 1e-9") << 1e-9;
    QTest::newRow("noise of 1e-15") << 1e-15;
    QTest::newRow("noise of 1e-20") << 1e-20;
}

void VoiceTuningTest::detect_NoteAfterNearSilence_NoFalsePitch()
{
    // Given a note that starts late in some frames, after noise far below hearing (as a
    // decoder or a filter can leave): the lags that overlap only that noise correlate
    // nothing that counts.
    QFETCH(double, quiet);
    // The fixed seed gives the same noise on each run, so a failing frame can be reproduced.
    QRandomGenerator noise(5);
    // The note starts at sample 6000. Frames 0 to 7 end by sample 5632 and hold only the quiet
    // part; frames 8 to 11 hold both, frame 8 with just 144 samples of the note; from frame 12,
    // which starts at 6144, there is only the note.
    QList<float> signal(6000);
    for (float& sample : signal)
        sample = float(quiet * (noise.generateDouble() - 0.5));
    signal.append(soundfiles::tone(300, 0.3, kRate, 0.5f, 3));

    const QList<float> pitches = PitchDetector::detectTrack(signal, kRate);

    // Then every frame is unvoiced or finds the note, and the note's own frames find it.
    QVERIFY(!pitches.isEmpty());
    for (qsizetype i = 0; i < pitches.size(); ++i) {
        // The zero test comes first so that an unvoiced frame never reaches the logarithm behind
        // the cents. Unvoiced is accepted for the mixed frames, where either answer is right, but
        // a wrong pitch is not.
        QVERIFY2(pitches.at(i) == 0 || std::fabs(soundfiles::cents(pitches.at(i), 300)) < 10,
                 qPrintable(QStringLiteral("frame %1: %2 Hz").arg(i).arg(pitches.at(i))));
    }
    // Without this, a detector that called everything unvoiced would pass the loop above.
    QVERIFY(pitches.last() > 0);
}

void VoiceTuningTest::detect_ConcurrentCalls_SameAsAlone()
{
    // Given voices at rates that need transforms of different lengths, analysed one by one.
    const int rates[] = {44100, 48000, 22050, 96000};
    QList<QList<float>> voices;
    QList<QList<float>> alone;
    for (int rate : rates) {
        voices.append(soundfiles::tone(220, 0.3, rate, 0.5f, 3));
        alone.append(PitchDetector::detectTrack(voices.last(), rate));
    }

    // When several threads analyse them at once, each setting up its own transforms.
    constexpr int kThreads = 8;
    // Sized before the threads start, so each thread writes only its own element and none resizes
    // the list. The list has no second owner, so the non-const operator[] does not detach and move
    // the data under another thread.
    QList<QList<float>> together(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference and outlives them, as they are joined below.
        threads.emplace_back([&, t] {
            // Eight threads over four rates put two threads on each rate, so equal setups run side
            // by side as well as different ones.
            const int which = t % int(std::size(rates));
            for (int run = 0; run < 5; ++run)
                together[t] = PitchDetector::detectTrack(voices.at(which), rates[which]);
        });
    }
    // Joining comes before the first QCOMPARE, which returns from the function on failure;
    // destroying a std::thread that is still joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();

    // Then every thread found what the lone analysis found.
    for (int t = 0; t < kThreads; ++t)
        QCOMPARE(together.at(t), alone.at(t % int(std::size(rates))));
}

void VoiceTuningTest::detect_FrameCount_data()
{
    QTest::addColumn<qsizetype>("samples");
    QTest::addColumn<qsizetype>("frames");
    // The rows sit on both sides of the edges: 2047 is one sample short of a frame, 2559 one short
    // of the second hop, and 2560 = 2048 + 512 completes it.
    QTest::newRow("2047") << qsizetype(2047) << qsizetype(0);
    QTest::newRow("2048") << qsizetype(2048) << qsizetype(1);
    QTest::newRow("2559") << qsizetype(2559) << qsizetype(1);
    QTest::newRow("2560") << qsizetype(2560) << qsizetype(2);
    QTest::newRow("4096") << qsizetype(4096) << qsizetype(5);
}

void VoiceTuningTest::detect_FrameCount()
{
    QFETCH(qsizetype, samples);
    QFETCH(qsizetype, frames);
    QCOMPARE(PitchDetector::frameCount(samples), frames);
    // The extra nanosecond is far less than one sample; it keeps rounding in samples / kRate from
    // costing the last sample, and mid() cuts off whatever is over.
    const QList<float> tone = soundfiles::tone(300, double(samples) / kRate + 1e-9, kRate, 0.5f);
    QCOMPARE(PitchDetector::detectTrack(tone.mid(0, samples), kRate).size(), frames);
}

void VoiceTuningTest::correctionRatios_Table_data()
{
    QTest::addColumn<KeySignature>("key");
    QTest::addColumn<float>("sungHz");
    QTest::addColumn<float>("intensity");
    QTest::addColumn<double>("ratio");

    const KeySignature cMajor;
    const KeySignature dMajor{2, KeyMode::Major};
    QTest::newRow("450 Hz to A") << cMajor << 450.0f << 1.0f << 440.0 / 450.0;
    // Intensity scales the distance of the ratio from 1: 440 / 450 is about 0.9778, and half of
    // that correction gives 0.9889.
    QTest::newRow("half the way") << cMajor << 450.0f << 0.5f << (440.0 / 450.0 - 1) * 0.5 + 1;
    QTest::newRow("intensity 2 acts as 1") << cMajor << 450.0f << 2.0f << 440.0 / 450.0;
    // Note 70 lies exactly between A (69) and B (71), both in C major. The lower note wins, so the
    // expected target is 440 Hz.
    QTest::newRow("tie goes down") << cMajor << float(hzOfMidi(70.0)) << 1.0f
                                   << 440.0 / hzOfMidi(70.0);
    QTest::newRow("in tune C5") << cMajor << float(hzOfMidi(72.0)) << 1.0f << 1.0;
    // 66.2 is 0.8 semitones below G (67) and 1.2 above F (65), so C major pulls it up. D major
    // contains 66 and pulls the same pitch down by 0.2.
    QTest::newRow("F# is outside C major") << cMajor << float(hzOfMidi(66.2)) << 1.0f
                                           << hzOfMidi(67.0) / hzOfMidi(66.2);
    QTest::newRow("F# is inside D major") << dMajor << float(hzOfMidi(66.2)) << 1.0f
                                          << hzOfMidi(66.0) / hzOfMidi(66.2);
    QTest::newRow("unvoiced") << cMajor << 0.0f << 1.0f << 1.0;
}

void VoiceTuningTest::correctionRatios_Table()
{
    QFETCH(KeySignature, key);
    QFETCH(float, sungHz);
    QFETCH(float, intensity);
    QFETCH(double, ratio);
    const QList<float> ratios = VoiceTuner::correctionRatios({sungHz}, key, intensity);
    QCOMPARE(ratios.size(), qsizetype(1));
    QVERIFY2(std::fabs(ratios.first() - ratio) < 2e-5,
             qPrintable(QStringLiteral("%1 instead of %2").arg(ratios.first()).arg(ratio)));
}

void VoiceTuningTest::smooth_CarriesThirdOfPrevious()
{
    // Each value becomes 0.7 of itself plus 0.3 of the smoothed value before it: 0.7 + 0.3 * 1.2 =
    // 1.06, then 0.7 + 0.3 * 1.06 = 1.018. Using the unsmoothed neighbour would give 1.0 for the
    // third, so the list must be worked through front to back.
    QList<float> ratios{1.2f, 1.0f, 1.0f};
    VoiceTuner::smooth(ratios);
    QCOMPARE(ratios.at(0), 1.2f);
    QVERIFY(std::fabs(ratios.at(1) - 1.06f) < 1e-6f);
    QVERIFY(std::fabs(ratios.at(2) - 1.018f) < 1e-6f);
}

void VoiceTuningTest::shifter_UnitRatios_GiveInputBack()
{
    const QList<float> signal = soundfiles::tone(220, 0.2, kRate, 0.8f, 3);
    // 0.2 s is 8820 samples, a little over 17 hops of 512, so 20 ratios cover the whole signal.
    const QList<float> out = PitchShifter::process(signal, QList<float>(20, 1.0f));
    QCOMPARE(out.size(), signal.size());
    for (qsizetype i = 0; i < signal.size(); ++i)
        QVERIFY2(std::fabs(out.at(i) - signal.at(i)) < 1e-5f, qPrintable(QString::number(i)));
    QCOMPARE(PitchShifter::process(signal, {}), signal);
    QCOMPARE(PitchShifter::process({}, {1.5f}), QList<float>());
}

void VoiceTuningTest::shifter_RatioLimits_data()
{
    QTest::addColumn<float>("ratio");
    QTest::addColumn<bool>("shifts");
    // The limits themselves are excluded, and 0.25 and 4.0 are exact in float, so these rows test
    // the comparison itself and not rounding.
    QTest::newRow("0.25 is out") << 0.25f << false;
    QTest::newRow("4.0 is out") << 4.0f << false;
    QTest::newRow("0 is out") << 0.0f << false;
    QTest::newRow("0.26 is used") << 0.26f << true;
    QTest::newRow("3.9 is used") << 3.9f << true;
}

void VoiceTuningTest::shifter_RatioLimits()
{
    QFETCH(float, ratio);
    QFETCH(bool, shifts);
    const QList<float> signal = soundfiles::tone(300, 0.2, kRate, 0.5f);
    // One ratio is enough, since the last one given holds to the end of the signal.
    const QList<float> out = PitchShifter::process(signal, {ratio});
    double difference = 0;
    for (qsizetype i = 0; i < signal.size(); ++i)
        difference = std::max(difference, double(std::fabs(out.at(i) - signal.at(i))));
    QCOMPARE(difference > 0.01, shifts);
}

void VoiceTuningTest::shifter_Ratio_MovesPitch_data()
{
    QTest::addColumn<double>("hz");
    QTest::addColumn<float>("ratio");
    QTest::newRow("a semitone up") << 440.0 << float(std::pow(2.0, 1 / 12.0));
    QTest::newRow("a fifth down") << 330.0 << float(std::pow(2.0, -7 / 12.0));
    QTest::newRow("40 cents down") << 523.25 << float(std::pow(2.0, -0.4 / 12.0));
    QTest::newRow("10 cents up") << 196.0 << float(std::pow(2.0, 0.1 / 12.0));
}

void VoiceTuningTest::shifter_Ratio_MovesPitch()
{
    // Given the tone's period, the grains line up: the length holds and the pitch moves by
    // the ratio, also by a few cents.
    QFETCH(double, hz);
    QFETCH(float, ratio);
    const QList<float> signal = soundfiles::tone(hz, 0.5, kRate, 0.5f, 2);
    // 0.5 s has 44 hops at most, so 200 entries cover it. The third list is the period in samples,
    // about 100.2 for 440 Hz.
    const QList<float> out = PitchShifter::process(signal, QList<float>(200, ratio),
                                                   QList<float>(200, float(kRate / hz)));
    QCOMPARE(out.size(), signal.size());
    // The last grains run out of input early; judge the body of the signal.
    const QList<float> pitches = PitchDetector::detectTrack(out.mid(0, out.size() * 3 / 4), kRate);
    const double found = median(pitches);
    QVERIFY2(std::fabs(soundfiles::cents(found, hz * ratio)) < 10,
             qPrintable(QStringLiteral("%1 Hz instead of %2").arg(found).arg(hz * ratio)));
}

void VoiceTuningTest::shifter_LastRatioStandsForLaterHops()
{
    // 5 ratios for 8 hops: hops 5 to 8 use the fifth one, so a signal shifted with only
    // that ratio at the end matches from there on.
    const QList<float> signal = soundfiles::tone(250, 4096.0 / kRate, kRate, 0.5f, 2);
    // The length must be exactly eight hops of 512, or the count of ratios below would no longer
    // fit the case.
    QCOMPARE(signal.size(), qsizetype(4096));
    const float up = 1.1f;
    // A shifter that fell back to 1.0 after the list ran out would leave the last three hops
    // unshifted and differ from the long list.
    const QList<float> shortList = PitchShifter::process(signal, {1.0f, 1.0f, 1.0f, 1.0f, up});
    const QList<float> longList = PitchShifter::process(
        signal, {1.0f, 1.0f, 1.0f, 1.0f, up, up, up, up});
    QCOMPARE(shortList, longList);
}

void VoiceTuningTest::tune_Off_ReturnsInput_data()
{
    QTest::addColumn<QList<float>>("signal");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<float>("intensity");

    // 450 Hz is about 39 cents above A, so any correction that slipped through would change the
    // samples.
    const QList<float> offKey = soundfiles::tone(450, 0.3, kRate, 0.5f);
    QTest::newRow("disabled") << offKey << false << 1.0f;
    QTest::newRow("intensity 0") << offKey << true << 0.0f;
    QTest::newRow("negative intensity") << offKey << true << -0.5f;
    QTest::newRow("shorter than a frame") << offKey.mid(0, 2047) << true << 1.0f;
    QTest::newRow("silence") << QList<float>(10000, 0.0f) << true << 1.0f;
    QTest::newRow("empty") << QList<float>() << true << 1.0f;
}

void VoiceTuningTest::tune_Off_ReturnsInput()
{
    QFETCH(QList<float>, signal);
    QFETCH(bool, enabled);
    QFETCH(float, intensity);
    QCOMPARE(VoiceTuner::tune(signal, kRate, KeySignature{}, tuning(enabled, intensity)), signal);
}

void VoiceTuningTest::tune_InTuneNotes_StayInTune_data()
{
    QTest::addColumn<double>("midi");
    QTest::addColumn<int>("harmonics");
    // C5 (523 Hz) was once read as 74.75 Hz, seven periods down, and pulled 31 cents flat.
    QTest::newRow("C5 pure") << 72.0 << 0;
    QTest::newRow("C5 harmonic") << 72.0 << 4;
    QTest::newRow("E4 harmonic") << 64.0 << 4;
    QTest::newRow("G3 harmonic") << 55.0 << 4;
    QTest::newRow("A5 pure") << 81.0 << 0;
}

void VoiceTuningTest::tune_InTuneNotes_StayInTune()
{
    QFETCH(double, midi);
    QFETCH(int, harmonics);
    const double hz = hzOfMidi(midi);
    const QList<float> signal = soundfiles::tone(hz, 0.5, kRate, 0.5f, harmonics);

    const QList<float> tuned = VoiceTuner::tune(signal, kRate, KeySignature{}, tuning(true, 1.0f));

    QCOMPARE(tuned.size(), signal.size());
    const double found = median(PitchDetector::detectTrack(tuned.mid(0, tuned.size() * 3 / 4), kRate));
    QVERIFY2(std::fabs(soundfiles::cents(found, hz)) < 3,
             qPrintable(QStringLiteral("%1 Hz instead of %2").arg(found).arg(hz)));
}

void VoiceTuningTest::tune_OffKeyTone_PulledBySettingsShare_data()
{
    QTest::addColumn<double>("sungHz");
    QTest::addColumn<float>("intensity");
    QTest::addColumn<double>("expectedHz");
    QTest::newRow("450 Hz fully to A") << 450.0 << 1.0f << 440.0;
    // The ratio 1 - 0.5 * (1 - 440 / 450) is about 0.9889, and 450 times that is 445 Hz.
    QTest::newRow("450 Hz half way") << 450.0 << 0.5f << 445.0;
    QTest::newRow("F#4 up to G4") << hzOfMidi(66.3) << 1.0f << hzOfMidi(67.0);
}

void VoiceTuningTest::tune_OffKeyTone_PulledBySettingsShare()
{
    QFETCH(double, sungHz);
    QFETCH(float, intensity);
    QFETCH(double, expectedHz);
    const QList<float> signal = soundfiles::tone(sungHz, 0.6, kRate, 0.5f, 3);

    const QList<float> tuned = VoiceTuner::tune(signal, kRate, KeySignature{},
                                                tuning(true, intensity));

    const double found = median(PitchDetector::detectTrack(tuned.mid(0, tuned.size() * 3 / 4), kRate));
    QVERIFY2(std::fabs(soundfiles::cents(found, expectedHz)) < 6,
             qPrintable(QStringLiteral("%1 Hz instead of %2").arg(found).arg(expectedHz)));
}

void VoiceTuningTest::tune_VibratoVoice_CentredOnScale()
{
    // Given a voice-like line: harmonics, a 5 Hz vibrato, each note sung 35 cents sharp.
    const double line[] = {60.35, 64.35, 67.35, 62.35};
    const double pi = std::acos(-1.0);
    QList<float> voice;
    double phase = 0;
    // Two seconds hold four notes of half a second, 22050 samples each.
    for (int i = 0; i < kRate * 2; ++i) {
        const double t = double(i) / kRate;
        // The vibrato swings 20 cents either way, so the second note peaks at 64.55, nearer F than
        // E. Single frames may therefore aim at another note, and the check below uses medians.
        const double note = line[int(t * 2) % 4] + 0.2 * std::sin(2 * pi * 5 * t);
        // Summing the phase step by step keeps the wave continuous when the pitch changes;
        // computing it as frequency times t would jump at note changes and distort the vibrato.
        phase += 2 * pi * hzOfMidi(note) / kRate;
        voice.append(float(0.3 * (std::sin(phase) + 0.5 * std::sin(2 * phase)
                                  + 0.3 * std::sin(3 * phase))));
    }

    // When it is tuned fully in C major.
    const QList<float> tuned = VoiceTuner::tune(voice, kRate, KeySignature{}, tuning(true, 1.0f));

    // Then the middle of every note sits on its scale note instead of 35 cents above.
    const QList<float> before = PitchDetector::detectTrack(voice, kRate);
    const QList<float> after = PitchDetector::detectTrack(tuned, kRate);
    // Integer division gives 22050 / 512 = 43 frames. The 34 samples lost per note add up to 102
    // by the last one, well inside the margin below.
    const qsizetype framesPerNote = kRate / 2 / PitchDetector::kHopSize;
    for (int n = 0; n < 4; ++n) {
        // Ten frames are left out at both ends, so the 23 that remain lie wholly inside one note,
        // away from the change of pitch and the smoothing after it.
        const qsizetype from = n * framesPerNote + 10;
        const QList<float> was = before.mid(from, framesPerNote - 20);
        const QList<float> is = after.mid(from, framesPerNote - 20);
        const double target = hzOfMidi(std::round(line[n]));
        // Shows that the input really was sharp; otherwise a tuner that did nothing could pass.
        QVERIFY(soundfiles::cents(median(was), target) > 20);
        QVERIFY2(std::fabs(soundfiles::cents(median(is), target)) < 10,
                 qPrintable(QStringLiteral("note %1: %2 Hz for %3").arg(n).arg(median(is)).arg(target)));
    }
}

int runVoiceTuningTests(int argc, char** argv)
{
    VoiceTuningTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_voicetuning.moc"
