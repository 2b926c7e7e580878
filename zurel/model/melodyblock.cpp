/*
 * Orders a melody block's notes and stretches the block's length to hold them.
 */
#include "melodyblock.h"

#include <algorithm>

void MelodyBlock::sortNotes()
{
    std::sort(notes.begin(), notes.end(), [](const NoteEvent& a, const NoteEvent& b) {
        if (a.startBeat != b.startBeat)
            return a.startBeat < b.startBeat;
        return a.pitch < b.pitch;
    });
}

void MelodyBlock::fitDurationToNotes(double minimumBeats)
{
    // Starting from the current length is what keeps the block from shrinking, even when it has no
    // notes.
    double length = std::max(durationBeats, minimumBeats);
    for (const NoteEvent& note : notes)
        length = std::max(length, note.startBeat + note.durationBeats);
    durationBeats = length;
}
