/*
 * Keeps the chords grouped by bar and finds, places and removes them by song beat. eventAt,
 * insertEvent and removeEventAt split the beat the same way, floor for the bar and the rest as the
 * local beat, so beat 9 in bars of 4 is bar 2, local beat 1. Inserting makes the bar's block when
 * it is missing, and removing drops the blocks left without chords.
 */
#include "harmonytrack.h"

#include "common/saturatedint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCoverTolerance = 1e-9;
constexpr double kShortestChord = 1e-6;

// floor(beat / barLength) as an int, saturated so that a wild beat cannot overflow.
int barOf(double beat, double barLength)
{
    return orvane::saturatedInt(std::floor(beat / barLength));
}

// Both edges are shifted by the same tolerance, so of two touching chords just one matches: with
// chords at 0 to 2 and 2 to 4, beat 1.9999999995 belongs to the second.
bool covers(const HarmonyDegreeEvent& event, double local)
{
    return local >= event.startBeat - kCoverTolerance
           && local < event.startBeat + event.durationBeats - kCoverTolerance;
}

} // namespace

bool HarmonyTrack::isEmpty() const
{
    return std::all_of(blocks.cbegin(), blocks.cend(),
                       [](const HarmonyBlock& block) { return block.events.isEmpty(); });
}

const HarmonyBlock* HarmonyTrack::blockForBar(int barIndex) const
{
    for (const HarmonyBlock& block : blocks) {
        if (block.barIndex == barIndex)
            return &block;
    }
    return nullptr;
}

const HarmonyDegreeEvent* HarmonyTrack::eventAt(double songBeat, double barLength) const
{
    // Written as a negation so that a NaN bar length is refused too.
    if (!(barLength > 0) || blocks.isEmpty())
        return nullptr;
    const int bar = barOf(songBeat, barLength);
    const HarmonyBlock* block = blockForBar(bar);
    if (!block)
        return nullptr;
    const double local = songBeat - bar * barLength;
    for (const HarmonyDegreeEvent& event : block->events) {
        if (covers(event, local))
            return &event;
    }
    return nullptr;
}

HarmonyBlock& HarmonyTrack::ensureBlockForBar(int barIndex)
{
    for (HarmonyBlock& block : blocks) {
        if (block.barIndex == barIndex)
            return block;
    }
    HarmonyBlock added;
    added.barIndex = barIndex;
    blocks.append(added);
    std::stable_sort(blocks.begin(), blocks.end(), [](const HarmonyBlock& a, const HarmonyBlock& b) {
        return a.barIndex < b.barIndex;
    });
    // Sorting moves the blocks, so the new one has to be looked up again by its bar.
    for (HarmonyBlock& block : blocks) {
        if (block.barIndex == barIndex)
            return block;
    }
    Q_UNREACHABLE();
    return blocks.last();
}

void HarmonyTrack::insertEvent(double songBeat, double durationBeats, int degree,
                               ChordExtension extension, double barLength)
{
    if (!(barLength > 0) || !(durationBeats > 0))
        return;
    const int bar = barOf(songBeat, barLength);
    const double local = songBeat - bar * barLength;
    HarmonyBlock& block = ensureBlockForBar(bar);
    // Cut at the bar line: 8 beats placed at local beat 1 of a 4-beat bar become 3.
    const double length = std::min(durationBeats, barLength - local);

    QList<HarmonyDegreeEvent> kept;
    kept.reserve(block.events.size() + 1);
    // Takes a copy of each chord, so block.events stays as it was until the assignment at the end.
    for (HarmonyDegreeEvent event : block.events) {
        // A chord that starts earlier keeps just its part before the new one: with a chord placed
        // at 1 to 2, an old one at 0 to 4 becomes 0 to 1, and beats 2 to 4 are left without a
        // chord.
        if (event.startBeat < local) {
            if (event.startBeat + event.durationBeats > local)
                event.durationBeats = local - event.startBeat;
        } else if (event.startBeat < local + length) {
            continue; // starts inside the new chord
        }
        // The cut can leave a sliver when the two starts differ by no more than a rounding error;
        // it is dropped here.
        if (event.durationBeats <= kShortestChord)
            continue;
        kept.append(event);
    }

    HarmonyDegreeEvent added;
    added.degree = degree;
    added.extension = extension;
    added.startBeat = local;
    added.durationBeats = length;
    kept.append(added);

    std::sort(kept.begin(), kept.end(), [](const HarmonyDegreeEvent& a, const HarmonyDegreeEvent& b) {
        return a.startBeat < b.startBeat;
    });
    block.events = kept;
}

void HarmonyTrack::removeEventAt(double songBeat, double barLength)
{
    if (!(barLength > 0))
        return;
    const int bar = barOf(songBeat, barLength);
    const double local = songBeat - bar * barLength;
    for (HarmonyBlock& block : blocks) {
        if (block.barIndex != bar)
            continue;
        block.events.erase(std::remove_if(block.events.begin(), block.events.end(),
                                          [local](const HarmonyDegreeEvent& event) {
                                              return covers(event, local);
                                          }),
                           block.events.end());
    }
    // Drops the block if its last chord has gone, along with blocks that were already empty.
    removeEmptyBlocks();
}

void HarmonyTrack::removeEmptyBlocks()
{
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                [](const HarmonyBlock& block) { return block.events.isEmpty(); }),
                 blocks.end());
}
