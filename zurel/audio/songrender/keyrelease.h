#pragma once

#include "zurel/model/noteevent.h"

#include <QList>

struct SongEvent;

namespace songrender {

// The notes one part of the song sends on one channel (SongEvent's part numbers).
struct PartNotes
{
    int part = 0;
    int channel = 0;
    QList<NoteEvent> notes;
};

// Appends every part's notes, in order, as appendNotes does, but each note is released no
// later than the next strike of its key on its channel, counting every part on that
// channel: a synthesiser releases a key at its note-off whichever strike it belongs to, so
// a note still sounding when its key is struck again would cut the new note short. The
// shortest note (audioformat::kShortestNoteBeats) gives way too: a strike that close before
// the next one on its key is released at that one, which then sounds whole. Returns the
// larger of `end` and the latest end of the notes at their true lengths, as released.
double appendReleasedBeforeRestrike(QList<SongEvent>& events, const QList<PartNotes>& parts,
                                    double end);

} // namespace songrender
