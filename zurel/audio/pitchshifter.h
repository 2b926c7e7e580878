#pragma once

#include <QList>

// Shifts the pitch of a mono signal hop by hop without changing its length: every 2048-sample
// grain starts near its own hop and reads the input `ratio` times faster than it writes; the
// Hann-windowed grains are added up and normalised by the window sum.
class PitchShifter
{
public:
    PitchShifter() = delete;

    // One ratio per 512-sample hop (the last one stands for every later hop); ratios outside
    // (0.25, 4.0) leave their grain unshifted. The result has the signal's length.
    //
    // Grains that each start reading at their own hop add up with unrelated phases, and the
    // sum keeps the input's pitch for any shift smaller than the hop rate (86 Hz). With
    // `periods` (the input's period in samples at each hop, 0 where it has none) a grain
    // instead reads on from where the grain before it would be, moved back by whole periods
    // so it stays within half a period of its hop: the grains line up and the pitch moves.
    static QList<float> process(const QList<float>& signal, const QList<float>& ratios,
                                const QList<float>& periods = {});
};
