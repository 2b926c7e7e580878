#pragma once

#include <QList>

// The fundamental of a mono signal, frame by frame, by normalised autocorrelation.
class PitchDetector
{
public:
    PitchDetector() = delete;

    static constexpr int kFrameSize = 2048;
    static constexpr int kHopSize = 512;

    // One pitch in Hz per 2048-sample frame, one frame every 512 samples; 0 for a silent
    // or unvoiced frame. Empty when the signal is shorter than a frame or the rate below 1.
    // Needs about one frame's worth of memory beyond the result, whatever the length.
    // Safe to call from several threads at once.
    static QList<float> detectTrack(const QList<float>& signal, int sampleRate);
    // Frames a signal of that length has.
    static qsizetype frameCount(qsizetype samples);
};
