/*
 * Places a track's melody and loop notes at song beats and merges them into one list. Melody notes
 * from all blocks are humanized together, without a groove; each loop block is repeated, pitched
 * and humanized by itself, with its rhythm's groove. Pitches are fitted before humanizing, so the
 * chord is looked up at a note's exact beat.
 */
#include "tracknotes.h"

#include "zurel/audio/audioformat.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/chordmapper.h"
#include "zurel/model/humanizer.h"
#include "zurel/model/project.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTolerance = 1e-9;

void sortByStart(QList<NoteEvent>& notes)
{
    std::sort(notes.begin(), notes.end(),
              [](const NoteEvent& a, const NoteEvent& b) { return a.startBeat < b.startBeat; });
}

// A pattern's bars are bars of the rhythm's own meter. A package's meter may still give a
// length of zero, a negative or a non-finite one; callers then play nothing, as they do for
// a pattern shorter than kShortestPatternBeats.
double patternLengthBeats(const LoopVariant& variant, const Rhythm* rhythm, double songBarLength)
{
    const double barLength = rhythm ? rhythmBarBeats(rhythm->timeSignature) : songBarLength;
    return variant.durationBars * barLength;
}

QList<NoteEvent> renderLoopBlock(const Project& project, const Track& track,
                                 const LoopBlock& block, const LoopLibrary& loops,
                                 double barLength)
{
    const LoopVariant* variant = loops.findVariant(block.layerId, block.section,
                                                   block.variantIndex);
    if (!variant)
        return {};
    const Rhythm* rhythm = loops.findRhythm(block.rhythmId);
    const LoopLayer* layer = loops.findLayer(block.layerId);
    const GrooveTemplate* groove = loops.grooveForRhythm(block.rhythmId);

    const double patternLength = patternLengthBeats(*variant, rhythm, barLength);
    // A NaN length fails the first test; an infinite one passes it and is stopped by the second.
    // The minimum also guarantees that each repeat below moves forward.
    if (!(patternLength >= kShortestPatternBeats) || !std::isfinite(patternLength))
        return {};
    const double blockLength = block.durationBeats;
    // The tolerance keeps a note or repeat that rounding puts just short of the block's end from
    // sounding as a sliver.
    const double blockEnd = blockLength - kTolerance;
    if (!(blockEnd > 0) || variant->notes.isEmpty())
        return {};

    // A layer that isn't found counts as pitched.
    const bool pitched = !layer || layer->pitched;
    const double limit = audioformat::maxSongBeats(project.bpm);
    QList<NoteEvent> notes;
    // Offsets are multiples, not a running sum, so a long block cannot stall on rounding.
    for (qint64 repeat = 0;; ++repeat) {
        const double offset = double(repeat) * patternLength;
        // Either bound ends the loop, so a block far longer than the song limit still makes a
        // bounded number of repeats.
        if (!(offset < blockEnd) || !(block.startBeat + offset < limit))
            break;
        for (const NoteEvent& pattern : variant->notes) {
            const double rel = pattern.startBeat + offset;
            // The last repeat may be partial. With a 4-beat pattern in a 6-beat block, the second
            // repeat starts at 4: a note at pattern beat 1.5 lands at 5.5 and plays, one at 2
            // lands at 6 and is dropped. It skips rather than stops, so the pattern's notes need
            // not be sorted.
            if (!(rel < blockEnd) || !(block.startBeat + rel < limit))
                continue;
            NoteEvent note;
            note.startBeat = block.startBeat + rel;
            // In that example a 2-beat note at 5.5 is cut to 0.5.
            note.durationBeats = std::min(pattern.durationBeats, blockLength - rel);
            note.velocity = pattern.velocity;
            if (pitched) {
                // Looked up by song beat, not pattern beat, so one pattern note can get a
                // different pitch in each repeat. Where no chord is found, the note only follows
                // the key.
                const HarmonyDegreeEvent* chord = project.harmonyTrack.eventAt(note.startBeat,
                                                                               barLength);
                note.pitch = chord ? ChordMapper::mapPitch(pattern.pitch, project.keySignature,
                                                           chord->degree)
                                   : ChordMapper::transposeToKey(pattern.pitch,
                                                                 project.keySignature);
            } else {
                note.pitch = pattern.pitch; // drum keys are sounds, never transposed
            }
            notes.append(note);
        }
    }
    // Each block restarts the track's random sequence, so every block repeats its jitter.
    return Humanizer::apply(notes, track.humanize, groove, barLength);
}

} // namespace

namespace songrender {

QList<NoteEvent> trackNotes(const Project& project, const Track& track, const LoopLibrary* loops)
{
    const double barLength = project.timeSignature.barLength();
    const double limit = audioformat::maxSongBeats(project.bpm);

    QList<NoteEvent> melody;
    for (const MelodyBlock& block : track.melodyBlocks) {
        for (const NoteEvent& note : block.notes) {
            // Only the start is tested: in a 4-beat block a note at 3 lasting 2 beats keeps its
            // full length past the block's end, while one at 4 is dropped.
            if (!(note.startBeat < block.durationBeats)
                || !(block.startBeat + note.startBeat < limit))
                continue;
            NoteEvent placed = note;
            placed.startBeat += block.startBeat;
            melody.append(placed);
        }
    }
    QList<NoteEvent> result = Humanizer::apply(melody, track.humanize, nullptr, barLength);

    if (loops) {
        for (const LoopBlock& block : track.loopBlocks)
            result.append(renderLoopBlock(project, track, block, *loops, barLength));
    }
    // Melody and loop notes were appended block by block, so only this sort interleaves them.
    // Notes with equal starts come out in no promised order.
    sortByStart(result);
    return result;
}

} // namespace songrender
