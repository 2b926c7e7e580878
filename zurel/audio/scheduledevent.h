#pragma once

// One timed event of a playback or render schedule.
struct ScheduledEvent
{
    double beat = 0;
    bool noteOn = false;
    int channel = 0;  // MIDI channel 0 to 15
    int key = 60;
    int velocity = 0; // the note's velocity on a note-on, 0 on a note-off

    // Ascending beat; at equal beats a note-off first, so a key that ends where it starts
    // again is released before it is struck.
    static bool lessThan(const ScheduledEvent& a, const ScheduledEvent& b)
    {
        if (a.beat != b.beat)
            return a.beat < b.beat;
        return !a.noteOn && b.noteOn;
    }

    // lessThan, then by channel, key and velocity: the one order of a set of events however
    // they come, so parts merged in it equal the same events sorted whole.
    static bool lessThanTotal(const ScheduledEvent& a, const ScheduledEvent& b)
    {
        if (a.beat != b.beat)
            return a.beat < b.beat;
        if (a.noteOn != b.noteOn)
            return !a.noteOn;
        if (a.channel != b.channel)
            return a.channel < b.channel;
        if (a.key != b.key)
            return a.key < b.key;
        return a.velocity < b.velocity;
    }
};
