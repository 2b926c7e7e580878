#pragma once

#include "groovetemplate.h"
#include "humanizesettings.h"
#include "noteevent.h"

#include <QList>

// Loosens a track's notes in time and velocity with a seeded random sequence, optionally
// pulled toward a groove. A pure function: the same input always gives the same notes.
class Humanizer
{
public:
    Humanizer() = delete;

    // groove may be null; cycleBeats is the groove's cycle (one bar of the song).
    static QList<NoteEvent> apply(const QList<NoteEvent>& notes, const HumanizeSettings& settings,
                                  const GrooveTemplate* groove, double cycleBeats);
};
