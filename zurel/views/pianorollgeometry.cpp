/*
 * Converts between pitches, beats and scene units with stateless arithmetic, so each result
 * depends on its arguments alone. Pitch rises as scene y falls, which is why rows are counted down
 * from the top pitch.
 */
#include "zurel/views/pianorollgeometry.h"

#include "common/saturatedint.h"
#include "zurel/model/timesignature.h"

#include <algorithm>
#include <cmath>

namespace pianoroll {

double nearest(double value)
{
    return std::round(value);
}

double snapBeats(const TimeSignature& meter, GridSubdivisionLevel level)
{
    switch (level) {
    case GridSubdivisionLevel::Half: return 0.5;
    case GridSubdivisionLevel::Quarter: return 0.25;
    default: return meter.isCompound ? 1.5 : 1.0;
    }
}

double pitchToSceneY(int pitch)
{
    return (kTopPitch - double(pitch)) * kRowHeight;
}

int sceneYToPitch(double y)
{
    const double row = std::floor(y / kRowHeight);
    // Negated so that a NaN y also gives -1. A y of 383 is row 23, pitch 73.
    if (!(row >= 0 && row < kRowCount))
        return -1;
    return kTopPitch - int(row);
}

int clampTopPitch(int pitch, int visibleRows)
{
    // The min keeps the lower bound from passing the upper one, which std::clamp requires. 13 rows
    // give a bound of 36.
    return std::clamp(pitch, std::min(visibleRows + kBottomPitch - 1, kTopPitch), kTopPitch);
}

PitchWindow melodyWindow(int lowest, int highest)
{
    int top = highest + 1;
    int bottom = lowest - 1;
    int span = top - bottom + 1;
    if (span < kDefaultVisibleRows) {
        // Notes 60 to 65 need 8 rows with margins; top gains 3 and bottom 2, giving 57 to 69.
        top += (kDefaultVisibleRows + 1 - span) / 2;
        bottom -= (kDefaultVisibleRows - span) / 2;
        span = top - bottom + 1;
    }
    if (top > kTopPitch) {
        bottom -= top - kTopPitch;
        top = kTopPitch;
    }
    PitchWindow window;
    if (bottom < kBottomPitch) {
        window.visibleRows = std::min(span, kRowCount);
        window.topPitch = std::min(kTopPitch, kBottomPitch + span - 1);
    } else {
        window.visibleRows = top - bottom + 1;
        window.topPitch = top;
    }
    return window;
}

WheelTurn wheelTurn(int angleDelta, int remainder)
{
    int d = angleDelta;
    // Turns of 80 and 80 add up to 160: one step, with 40 kept.
    if ((d > 0) == (remainder > 0))
        d += remainder;
    WheelTurn turn;
    turn.steps = d / 120;
    turn.remainder = turn.steps != 0 ? d - turn.steps * 120 : d;
    return turn;
}

int barsSpanned(double first, double last, double beatsPerBar)
{
    // The tolerance keeps rounding noise at a bar line from adding a bar: beats 4 to 8 in bars of
    // 4 give 2 - 1 = 1.
    return orvane::saturatedInt(std::ceil(last / beatsPerBar - 1e-9)
                                - std::floor(first / beatsPerBar + 1e-9));
}

bool isBlackKey(int pitch)
{
    const int pitchClass = ((pitch % 12) + 12) % 12;
    return (0x54a >> pitchClass) & 1;
}

} // namespace pianoroll
