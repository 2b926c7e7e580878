// Times voice tuning of one minute of voice-like audio at 44100 Hz: a sung line of notes
// slightly off the C major scale, five harmonics, a 5.5 Hz vibrato of 30 cents and some
// breath noise. Detection and shifting are timed apart, then the whole tuning.
#include "zurel/audio/pitchdetector.h"
#include "zurel/audio/pitchshifter.h"
#include "zurel/audio/voicetuner.h"
#include "zurel/model/audiotrack.h"
#include "zurel/model/keysignature.h"

#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;
constexpr int kRuns = 3;

// Synthesizes the test signal sample by sample. The fixed noise seed makes it the same in every
// run.
QList<float> voiceLikeMinute()
{
    // MIDI notes of the line, each half a second, sung 20 to 40 cents off.
    const double line[] = {60.3, 62.25, 64.4, 65.2, 67.35, 69.3, 67.2, 64.35,
                           62.3, 60.25, 57.4, 59.3, 60.2, 64.3, 67.25, 72.3};
    QRandomGenerator noise(7);
    QList<float> out(qsizetype(kRate) * kSeconds);
    const double pi = std::acos(-1.0);
    double phase = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        // Each of the 16 notes lasts half a second, so the line takes 8 s and is sung seven and a
        // half times in the minute.
        const double note = line[qsizetype(t * 2) % 16];
        const double vibrato = 0.3 * std::sin(2 * pi * 5.5 * t);
        // Equal temperament around MIDI note 69 at 440 Hz: 57.4 without vibrato gives about 225
        // Hz.
        const double hz = 440.0 * std::pow(2.0, (note + vibrato - 69) / 12.0);
        // Adding up the phase keeps the wave continuous when the note or the vibrato changes the
        // frequency; computing it from t alone would jump and click.
        phase += 2 * pi * hz / kRate;
        double v = 0;
        for (int k = 1; k <= 5; ++k)
            v += std::sin(k * phase) / k;
        // The harmonics sum to at most 2.29, so the result stays below 0.7 and never clips.
        v = 0.3 * v + 0.01 * (noise.generateDouble() - 0.5);
        out[i] = float(v);
    }
    return out;
}

// Runs the work kRuns times and returns the shortest time, the one least disturbed by other load.
// Each run overwrites the caller's result, so the last one feeds the next stage.
template <typename F>
double bestSeconds(F&& run)
{
    std::vector<double> times;
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    return *std::min_element(times.begin(), times.end());
}

} // namespace

int main()
{
    const QList<float> voice = voiceLikeMinute();
    const double minutes = double(voice.size()) / kRate / 60.0;

    QList<float> pitches;
    const double detect = bestSeconds([&] { pitches = PitchDetector::detectTrack(voice, kRate); });
    // The ratios are prepared outside both timings. They use the same key and full intensity as
    // the whole tuning below.
    const QList<float> ratios = [&] {
        QList<float> r = VoiceTuner::correctionRatios(pitches, KeySignature{}, 1.0f);
        VoiceTuner::smooth(r);
        return r;
    }();
    QList<float> shifted;
    const double shift = bestSeconds([&] { shifted = PitchShifter::process(voice, ratios); });
    VoiceTuneSettings settings;
    settings.enabled = true;
    settings.intensity = 1.0f;
    QList<float> tuned;
    // Starts again from the raw voice, so detection is part of this time as well.
    const double whole = bestSeconds(
        [&] { tuned = VoiceTuner::tune(voice, kRate, KeySignature{}, settings); });

    // A pitch of 0 or less counts as an unvoiced frame.
    const auto voiced = std::count_if(pitches.cbegin(), pitches.cend(),
                                      [](float p) { return p > 0; });
    std::printf("voice tuning, %.0f s of voice-like audio at %d Hz (%lld frames, %lld voiced), "
                "best of %d runs:\n",
                minutes * 60, kRate, static_cast<long long>(pitches.size()),
                static_cast<long long>(voiced), kRuns);
    std::printf("  detection %.3f s per minute of audio\n", detect / minutes);
    std::printf("  shifting  %.3f s per minute of audio\n", shift / minutes);
    std::printf("  tuning    %.3f s per minute of audio (target at most 1 s)\n", whole / minutes);
    // Tuning must keep the number of samples; a different length makes the bench fail.
    return tuned.size() == voice.size() ? 0 : 1;
}
