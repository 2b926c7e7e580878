#pragma once

#include "songenums.h"

#include <QtGlobal>

#include <array>

// Integer helpers of the music theory. Pitches and roots may come from files unchecked,
// so everything works in 64 bits and folds arithmetically instead of looping per octave.
namespace pitchmath {

// Floor division and modulo: floorDiv(-1, 12) is -1, floorMod(-1, 12) is 11.
qint64 floorDiv(qint64 value, qint64 divisor);
qint64 floorMod(qint64 value, qint64 divisor);

// Moves a pitch by whole octaves into 0..127, as adding or subtracting 12 until it fits.
int foldToMidi(qint64 pitch);

// Semitones above the root of the seven degrees; an unknown mode counts as Major.
const std::array<int, 7>& modeIntervals(KeyMode mode);

// Pitch of scale step `index` (0 is the root, 7 an octave above) relative to the root.
qint64 scaleStep(const std::array<int, 7>& intervals, qint64 index);

} // namespace pitchmath
