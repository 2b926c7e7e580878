#pragma once

#include "noteevent.h"

#include <QList>

struct MelodyBlock
{
    double startBeat = 0;       // absolute
    double durationBeats = 4.0;
    QList<NoteEvent> notes;     // timed from startBeat

    // By start, then pitch.
    void sortNotes();
    // Grows the block to cover every note and at least minimumBeats; never shrinks it.
    void fitDurationToNotes(double minimumBeats);

    friend bool operator==(const MelodyBlock& a, const MelodyBlock& b)
    {
        return a.startBeat == b.startBeat && a.durationBeats == b.durationBeats
               && a.notes == b.notes;
    }
    friend bool operator!=(const MelodyBlock& a, const MelodyBlock& b) { return !(a == b); }
};
