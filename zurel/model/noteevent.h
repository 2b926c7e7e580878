#pragma once

struct NoteEvent
{
    int pitch = 60;            // MIDI note number, 60 is middle C
    double startBeat = 0;      // from the start of the melody block (or loop pattern)
    double durationBeats = 1.0;
    int velocity = 100;        // 1 to 127

    friend bool operator==(const NoteEvent& a, const NoteEvent& b)
    {
        return a.pitch == b.pitch && a.startBeat == b.startBeat
               && a.durationBeats == b.durationBeats && a.velocity == b.velocity;
    }
    friend bool operator!=(const NoteEvent& a, const NoteEvent& b) { return !(a == b); }
};
