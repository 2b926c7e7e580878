#pragma once

#include "songenums.h"

#include <QList>

// One chord, as a scale degree of the song's key.
struct HarmonyDegreeEvent
{
    int degree = 1; // 1 to 7
    ChordExtension extension = ChordExtension::Triad;
    double startBeat = 0;       // from the start of the bar
    double durationBeats = 1.0;

    friend bool operator==(const HarmonyDegreeEvent& a, const HarmonyDegreeEvent& b)
    {
        return a.degree == b.degree && a.extension == b.extension && a.startBeat == b.startBeat
               && a.durationBeats == b.durationBeats;
    }
    friend bool operator!=(const HarmonyDegreeEvent& a, const HarmonyDegreeEvent& b)
    {
        return !(a == b);
    }
};

// The chords of one bar.
struct HarmonyBlock
{
    int barIndex = 0;
    QList<HarmonyDegreeEvent> events;

    friend bool operator==(const HarmonyBlock& a, const HarmonyBlock& b)
    {
        return a.barIndex == b.barIndex && a.events == b.events;
    }
    friend bool operator!=(const HarmonyBlock& a, const HarmonyBlock& b) { return !(a == b); }
};

// The chord track. Song beats are split into bar and local beat with barLength, the
// meter's beats per bar. Returned pointers and references last until the next change.
struct HarmonyTrack
{
    bool muted = false;  // the chords are not heard; the accompaniment still follows them
    float volume = 0.7f;
    QList<HarmonyBlock> blocks; // ascending barIndex when built by the operations below

    bool isEmpty() const;
    const HarmonyBlock* blockForBar(int barIndex) const;
    const HarmonyDegreeEvent* eventAt(double songBeat, double barLength) const;
    HarmonyBlock& ensureBlockForBar(int barIndex);
    // Inserts a chord at songBeat, cut at the end of its bar; chords it overlaps are cut or dropped.
    void insertEvent(double songBeat, double durationBeats, int degree, ChordExtension extension,
                     double barLength);
    void removeEventAt(double songBeat, double barLength);
    void removeEmptyBlocks();
};
