#pragma once

#include "zurel/model/noteevent.h"

#include <QList>

class LoopLibrary;
class Project;
struct Track;

namespace songrender {

// One note track as absolute-beat notes sorted by start: its melody blocks, then its loop
// blocks (the pattern repeated over the block and cut at its end, fitted to the key and to
// the chord under each note unless the layer is unpitched), humanized. `loops` may be null:
// then only melody blocks sound. Mute, solo and volume are not looked at. Nothing starts at
// or after audioformat::maxSongBeats.
QList<NoteEvent> trackNotes(const Project& project, const Track& track, const LoopLibrary* loops);

} // namespace songrender
