/*
 * Integer arithmetic for pitches and scales that stays correct below zero, where C++ division
 * rounds toward zero. scaleStep builds on the two floor functions, and foldToMidi brings results
 * back into MIDI range.
 */
#include "pitchmath.h"

namespace pitchmath {

qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && ((value < 0) != (divisor < 0))) ? quotient - 1 : quotient;
}

qint64 floorMod(qint64 value, qint64 divisor)
{
    return value - floorDiv(value, divisor) * divisor;
}

int foldToMidi(qint64 pitch)
{
    // Rounds the octave count up: -1 needs one octave and gives 11, 128 needs one and gives 116.
    if (pitch < 0)
        pitch += 12 * ((-pitch + 11) / 12);
    else if (pitch > 127)
        pitch -= 12 * ((pitch - 127 + 11) / 12);
    return int(pitch);
}

const std::array<int, 7>& modeIntervals(KeyMode mode)
{
    static const std::array<int, 7> major = {0, 2, 4, 5, 7, 9, 11};
    static const std::array<int, 7> minor = {0, 2, 3, 5, 7, 8, 10};
    static const std::array<int, 7> dorian = {0, 2, 3, 5, 7, 9, 10};
    static const std::array<int, 7> lydian = {0, 2, 4, 6, 7, 9, 11};
    switch (mode) {
    case KeyMode::Minor: return minor;
    case KeyMode::Dorian: return dorian;
    case KeyMode::Lydian: return lydian;
    default: return major;
    }
}

qint64 scaleStep(const std::array<int, 7>& intervals, qint64 index)
{
    // In Major, step 8 is 2 + 12 = 14 and step -1 is 11 - 12 = -1.
    return intervals[size_t(floorMod(index, 7))] + 12 * floorDiv(index, 7);
}

} // namespace pitchmath
