#pragma once

#include <QList>

class InstrumentLibrary;
class Project;
class QString;
class SoundfontPlayer;
struct SongEvent;
struct Track;

// A player's channels given their sounds and volumes: from the set-up events of a rendered
// song, or by live playback's plan (audioformat.h). Mute and solo never touch a channel;
// they decide which notes are rendered.
namespace channelplan {

// Gives a channel the sound of an instrument: its custom bank when that loads and selects,
// else the drum kit for percussion or its General MIDI program; an unknown id (or no
// library) plays program 0.
void configureChannel(SoundfontPlayer* player, const InstrumentLibrary* library, int channel,
                      const QString& instrumentId);
// Sends the sounds and volumes among the events, in their order; notes and the tempo are
// left to the caller.
void applySetup(SoundfontPlayer& player, const InstrumentLibrary* library,
                const QList<SongEvent>& events);
// The track's instrument on the channel, then its volume.
void setupTrackChannel(SoundfontPlayer* player, const InstrumentLibrary* instruments,
                       int channel, const Track& track);
// Live playback's set-up of the whole song: the first 13 note tracks, the chords and the
// metronome, whatever is muted; channel 13 stays the previews'. Nothing without a player
// or a project.
void refreshChannels(SoundfontPlayer* player, const InstrumentLibrary* instruments,
                     const Project* project);

} // namespace channelplan
