#pragma once

#include "songevent.h"
#include "songrenderoptions.h"

#include <QList>

class InstrumentLibrary;
class LoopLibrary;
class Project;

// A song as its events; see songrender::render.
struct RenderedSong
{
    QList<SongEvent> events;
    double endBeat = 0; // the latest end of a rendered note at its true length; clicks aside
};

namespace songrender {

// What a song sounds like, as timed events: the tempo, the channel set-up (ChannelSetup),
// then the notes of each heard part (the note tracks in order, the chords, the metronome),
// each note-on followed by its note-off; a note ends no later than the next strike of its
// key on its channel (appendReleasedBeforeRestrike). The events are in that order, not by
// beat: a player sorts the notes (PlaybackSchedule), a MIDI file keeps each part's order.
// Pure: the same arguments always give the same events. `loops` may be null (only melody
// blocks sound), `instruments` too (every instrument unknown).
RenderedSong render(const Project& project, const LoopLibrary* loops,
                    const InstrumentLibrary* instruments, const SongRenderOptions& options);

} // namespace songrender
