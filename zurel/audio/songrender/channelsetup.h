#pragma once

#include "songevent.h"
#include "songrenderoptions.h"

#include <QList>

class InstrumentLibrary;
class Project;

// Where each part of a song plays under a channel map, and the events that give those
// channels their sounds and volumes before the first note.
struct ChannelSetup
{
    QList<int> trackChannels; // one per note track; -1 where the map plays it nowhere
    int chordChannel = 0;
    QList<SongEvent> events;  // all at beat 0: each note track's, then the chords', then
                              // the metronome's

    // `instruments` may be null: every instrument is then unknown.
    static ChannelSetup make(const Project& project, const InstrumentLibrary* instruments,
                             const SongRenderOptions& options);
};
