#pragma once

#include "zurel/model/noteevent.h"

#include <QList>
#include <QString>

class InstrumentLibrary;
class LoopLibrary;
class Project;
class SoundfontPlayer;
struct Track;

// The song turned into notes. These static functions are shared by live playback and
// every export, so a track sounds the same wherever it is rendered.
class PlaybackEngine
{
public:
    // Melody blocks, then loop blocks (the pattern repeated over the block, cut at its end,
    // fitted to key and chords unless the layer is unpitched, humanized), as absolute-beat
    // notes sorted by start. `loops` may be null: then only melody blocks sound. Mute, solo
    // and volume are not looked at.
    static QList<NoteEvent> renderTrackNotes(const Project& project, const Track& track,
                                             const LoopLibrary* loops);
    // The chord track voiced at octave 4, velocity 72, sorted by start; mute not looked at.
    static QList<NoteEvent> renderHarmonyNotes(const Project& project);
    // Gives a channel the sound of an instrument: its custom bank when that loads and
    // selects, else the drum kit for percussion or its General MIDI program; an unknown
    // id (or no library) plays program 0.
    static void configureChannel(SoundfontPlayer* player, InstrumentLibrary* library, int channel,
                                 const QString& instrumentId);
};
