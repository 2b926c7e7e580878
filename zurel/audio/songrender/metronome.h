#pragma once

#include "songevent.h"

#include <QList>

class Project;

namespace songrender {

// Clicks on the metronome channel from beat 0 while the beat is below `untilBeat` (plus
// 1e-9), and never at or past audioformat::maxSongBeats: a beat apart (1.5 beats in a
// compound meter), the accent (General MIDI high wood block) on every click that starts a
// bar's count of clicks, each 0.1 beat long.
void appendMetronome(QList<SongEvent>& events, const Project& project, double untilBeat);

} // namespace songrender
