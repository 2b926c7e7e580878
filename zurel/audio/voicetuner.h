#pragma once

#include <QList>

struct KeySignature;
struct VoiceTuneSettings;

// Pulls each sung note toward the nearest note of the song's scale, by the clip's share.
class VoiceTuner
{
public:
    VoiceTuner() = delete;

    // The tuned signal, as long as the input; unchanged when tuning is off, the intensity
    // is 0 or less, or the signal is shorter than one analysis frame.
    static QList<float> tune(const QList<float>& signal, int sampleRate, const KeySignature& key,
                             const VoiceTuneSettings& settings);
    // One ratio per detected pitch before smoothing: 1.0 for unvoiced frames, else the step
    // to the nearest scale note (the lower one on a tie) scaled by `intensity` (at most 1).
    static QList<float> correctionRatios(const QList<float>& pitches, const KeySignature& key,
                                         float intensity);
    // In place, from the second ratio on: 0.7 of its own, 0.3 of the smoothed one before.
    static void smooth(QList<float>& ratios);
};
