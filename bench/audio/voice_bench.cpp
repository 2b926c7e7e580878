// Times voice tuning of one minute of the sung line (voice-like audio slightly off the C
// major scale, see sungline.h). Detection and shifting are timed apart, then the whole
// tuning.
#include "sungline.h"

#include "zurel/audio/pitchdetector.h"
#include "zurel/audio/pitchshifter.h"
#include "zurel/audio/voicetuner.h"
#include "zurel/model/audiotrack.h"
#include "zurel/model/keysignature.h"

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = sungline::kRate;
constexpr int kSeconds = 60;
constexpr int kRuns = 3;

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
    const QList<float> voice = sungline::voice(qsizetype(kRate) * kSeconds);
    const double minutes = double(voice.size()) / kRate / 60.0;

    QList<float> pitches;
    const double detect = bestSeconds([&] { pitches = PitchDetector::detectTrack(voice, kRate); });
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
    const double whole = bestSeconds(
        [&] { tuned = VoiceTuner::tune(voice, kRate, KeySignature{}, settings); });

    const auto voiced = std::count_if(pitches.cbegin(), pitches.cend(),
                                      [](float p) { return p > 0; });
    std::printf("voice tuning, %.0f s of voice-like audio at %d Hz (%lld frames, %lld voiced), "
                "best of %d runs:\n",
                minutes * 60, kRate, static_cast<long long>(pitches.size()),
                static_cast<long long>(voiced), kRuns);
    std::printf("  detection %.3f s per minute of audio\n", detect / minutes);
    std::printf("  shifting  %.3f s per minute of audio\n", shift / minutes);
    std::printf("  tuning    %.3f s per minute of audio (target at most 1 s)\n", whole / minutes);
    return tuned.size() == voice.size() ? 0 : 1;
}
