#pragma once

#include "zurel/model/noteevent.h"

#include <QList>

class Project;

namespace songrender {

// The chord track voiced at octave 4, velocity 72, sorted by start; its mute is not looked
// at. Nothing starts at or after audioformat::maxSongBeats.
QList<NoteEvent> harmonyNotes(const Project& project);

} // namespace songrender
