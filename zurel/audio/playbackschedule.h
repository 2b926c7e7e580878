#pragma once

#include "scheduledevent.h"

#include <QList>

class LoopLibrary;
class Project;
struct RenderedSong;

// The note events a player sends, sorted: those of one live playback run (the audible note
// tracks of the first 13, the chords and the metronome), or those of any rendered song.
// LiveSchedule keeps the live one between edits.
struct PlaybackSchedule
{
    using LessThan = bool (*)(const ScheduledEvent&, const ScheduledEvent&);

    struct Options
    {
        bool metronomeEnabled = false;
        bool loopEnabled = false;
        double loopEndBeat = 0; // the metronome runs at least this far while the loop is on
    };

    QList<ScheduledEvent> events; // in ScheduledEvent::lessThan order
    double endBeat = 0;           // the latest note end (true durations)

    // Live playback's schedule: only the note tracks' solo counts. An empty schedule without
    // a project. `loops` may be null (melody only).
    static PlaybackSchedule build(const Project* project, const LoopLibrary* loops,
                                  const Options& options,
                                  LessThan lessThan = ScheduledEvent::lessThan);
    // The notes of a rendered song; its set-up and tempo are left out.
    static PlaybackSchedule fromSong(const RenderedSong& song,
                                     LessThan lessThan = ScheduledEvent::lessThan);
};
