#pragma once

#include "scheduledevent.h"

#include <QList>

class LoopLibrary;
class Project;

// The sorted note events of one playback run: the audible note tracks (the first 13),
// the chords and the metronome. Rebuilt whole at every start and reschedule.
struct PlaybackSchedule
{
    struct Options
    {
        bool metronomeEnabled = false;
        bool loopEnabled = false;
        double loopEndBeat = 0; // the metronome runs at least this far while the loop is on
    };

    QList<ScheduledEvent> events; // in ScheduledEvent::lessThan order
    double endBeat = 0;           // the latest note end (true durations)

    // An empty schedule without a project. `loops` may be null (melody only).
    static PlaybackSchedule build(const Project* project, const LoopLibrary* loops,
                                  const Options& options);
};
