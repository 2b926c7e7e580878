/*
 * Corrects a voice signal toward a musical scale: pitches are detected per frame, turned into
 * frequency ratios, smoothed over time, and then handed to the shifter with the signal. Pitches,
 * ratios and periods are parallel lists, so one index means the same frame in all three. No state
 * is kept between calls.
 */
#include "voicetuner.h"

#include "pitchdetector.h"
#include "pitchshifter.h"

#include "zurel/model/audiotrack.h"
#include "zurel/model/keysignature.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSearchSemitones = 6; // 13 notes hold every pitch class
constexpr float kOwnShare = 0.7f;
constexpr float kPreviousShare = 0.3f;

int pitchClass(int note)
{
    // The % operator keeps the sign, so -1 stays -1 and needs the added 12 to become 11; the outer
    // % brings sums of 12 and more back under 12.
    return ((note % 12) + 12) % 12;
}

} // namespace

QList<float> VoiceTuner::correctionRatios(const QList<float>& pitches, const KeySignature& key,
                                          float intensity)
{
    const QList<int> scale = key.scalePitchClasses();
    const double share = std::min(double(intensity), 1.0);
    QList<float> ratios(pitches.size(), 1.0f);
    for (qsizetype i = 0; i < pitches.size(); ++i) {
        const double hz = pitches.at(i);
        // Written as a negation so that NaN is skipped along with zero and negative pitches.
        if (!(hz > 0))
            continue;
        const double sung = 69 + 12 * std::log2(hz / 440.0);
        if (!std::isfinite(sung))
            continue;
        const int centre = int(sung); // toward zero
        int target = 0;
        double distance = -1;
        for (int note = centre - kSearchSemitones; note <= centre + kSearchSemitones; ++note) {
            if (!scale.contains(pitchClass(note)))
                continue;
            const double d = std::fabs(note - sung);
            if (distance < 0 || d < distance) {
                distance = d;
                target = note;
            }
        }
        if (distance < 0)
            continue;
        const double targetHz = 440.0 * std::pow(2.0, (target - 69) / 12.0);
        // For 450 Hz the sung note is about 69.39; with 69 in the scale the target is 440 Hz and
        // the full ratio 0.978, which a share of 0.5 softens to 0.989.
        ratios[i] = float((targetHz / hz - 1) * share + 1);
    }
    return ratios;
}

void VoiceTuner::smooth(QList<float>& ratios)
{
    // Each step reads the value just written, so a jump fades in: 1.0, 1.1, 1.1 becomes 1.0, 1.07,
    // 1.091.
    for (qsizetype i = 1; i < ratios.size(); ++i)
        ratios[i] = kOwnShare * ratios[i] + kPreviousShare * ratios[i - 1];
}

QList<float> VoiceTuner::tune(const QList<float>& signal, int sampleRate, const KeySignature& key,
                              const VoiceTuneSettings& settings)
{
    if (!settings.enabled || !(settings.intensity > 0) || signal.isEmpty())
        return signal;
    const QList<float> pitches = PitchDetector::detectTrack(signal, sampleRate);
    if (pitches.isEmpty())
        return signal;
    QList<float> ratios = correctionRatios(pitches, key, settings.intensity);
    smooth(ratios);
    // Samples per cycle, such as 100 for 441 Hz at 44100; frames without a pitch keep 0.
    QList<float> periods(pitches.size(), 0.0f);
    for (qsizetype i = 0; i < pitches.size(); ++i) {
        if (pitches.at(i) > 0)
            periods[i] = float(sampleRate / double(pitches.at(i)));
    }
    return PitchShifter::process(signal, ratios, periods);
}
