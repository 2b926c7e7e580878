/*
 * Walks every harmony block's degree events, has ChordVoicer turn each into pitches in the
 * project's key, and emits one note per pitch with the event's start and length, the whole list
 * then sorted by start.
 */
#include "harmonynotes.h"

#include "zurel/audio/audioformat.h"
#include "zurel/model/chordvoicer.h"
#include "zurel/model/project.h"

#include <algorithm>

namespace {

constexpr int kChordVelocity = 72;
constexpr int kChordOctave = 4;

} // namespace

namespace songrender {

QList<NoteEvent> harmonyNotes(const Project& project)
{
    const double barLength = project.timeSignature.barLength();
    const double limit = audioformat::maxSongBeats(project.bpm);
    QList<NoteEvent> result;
    for (const HarmonyBlock& block : project.harmonyTrack.blocks) {
        for (const HarmonyDegreeEvent& event : block.events) {
            // An event's beat counts from its block's bar: barIndex 2 with 4-beat bars and
            // startBeat 1 gives beat 9. The negated less-than also skips a start that is NaN.
            if (!(block.barIndex * barLength + event.startBeat < limit))
                continue;
            const QList<int> pitches = ChordVoicer::chordPitches(
                project.keySignature, event.degree, event.extension, kChordOctave);
            for (int pitch : pitches) {
                NoteEvent note;
                note.pitch = pitch;
                note.startBeat = block.barIndex * barLength + event.startBeat;
                note.durationBeats = event.durationBeats;
                note.velocity = kChordVelocity;
                result.append(note);
            }
        }
    }
    std::sort(result.begin(), result.end(),
              [](const NoteEvent& a, const NoteEvent& b) { return a.startBeat < b.startBeat; });
    return result;
}

} // namespace songrender
