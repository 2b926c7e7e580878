/*
 * Builds the channel map and the opening sound events for one of two targets. The player's map is
 * fixed: a note track's index is its channel, and chords and metronome have their own. The MIDI
 * file's map hands out channels in track order, with percussion on the drum channel. Only the
 * file's map looks instruments up; the player's passes on their ids.
 */
#include "channelsetup.h"

#include "audibility.h"

#include "zurel/audio/audioformat.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/model/project.h"

#include <algorithm>

namespace {

constexpr int kDrumChannel = 9;
constexpr int kLastChannel = audioformat::kMidiChannels - 1;
constexpr float kMetronomeVolume = 0.9f;

SongEvent setupEvent(SongEvent::Kind kind, int part, int channel)
{
    SongEvent event;
    event.kind = kind;
    event.part = part;
    event.channel = channel;
    return event;
}

void appendProgram(QList<SongEvent>& events, int part, int channel, int program)
{
    SongEvent event = setupEvent(SongEvent::Kind::Program, part, channel);
    event.program = program;
    events.append(event);
}

void appendVolume(QList<SongEvent>& events, int part, int channel, float volume)
{
    SongEvent event = setupEvent(SongEvent::Kind::Volume, part, channel);
    event.volume = volume;
    events.append(event);
}

// Melodic tracks take channels 0 to 8, then 10 to 15; all later ones share 15.
int melodicChannel(int counter)
{
    return counter == kDrumChannel ? kDrumChannel + 1 : std::min(counter, kLastChannel);
}

int takeMelodicChannel(int& counter)
{
    const int channel = melodicChannel(counter);
    // The counter skips a value with the channel: at 9 it gives 10 and moves to 11. Moving to 10
    // instead would give channel 10 to two tracks.
    counter = counter == kDrumChannel ? kDrumChannel + 2 : counter + 1;
    return channel;
}

// Every played note track's instrument and volume, muted or not: mute and solo decide which
// notes are rendered, never how a channel sounds.
void setUpPlayer(ChannelSetup& setup, const Project& project, const SongRenderOptions& options)
{
    const int played = int(std::min<qsizetype>(project.tracks.size(),
                                               audioformat::kMaxNoteTracks));
    for (int i = 0; i < int(project.tracks.size()); ++i) {
        // Tracks past the limit still get an entry, -1, so that `trackChannels` can be indexed by
        // track.
        const int channel = i < played ? i : -1;
        setup.trackChannels.append(channel);
        if (channel < 0)
            continue;
        const Track& track = project.tracks.at(i);
        SongEvent sound = setupEvent(SongEvent::Kind::Instrument, i, channel);
        sound.instrumentId = track.instrumentId;
        setup.events.append(sound);
        appendVolume(setup.events, i, channel, track.volume);
    }
    setup.chordChannel = audioformat::kChordChannel;
    // A preview sets up the chords even when they are muted, and the metronome below even when it
    // is off.
    if (options.preview || Audibility(project, options.solo).areChordsHeard()) {
        appendProgram(setup.events, SongEvent::kChordPart, setup.chordChannel, 0);
        appendVolume(setup.events, SongEvent::kChordPart, setup.chordChannel,
                     project.harmonyTrack.volume);
    }
    if (options.preview || options.metronome) {
        setup.events.append(setupEvent(SongEvent::Kind::DrumKit, SongEvent::kMetronomePart,
                                       audioformat::kMetronomeChannel));
        appendVolume(setup.events, SongEvent::kMetronomePart, audioformat::kMetronomeChannel,
                     kMetronomeVolume);
    }
}

void setUpMidiFile(ChannelSetup& setup, const Project& project,
                   const InstrumentLibrary* instruments)
{
    int counter = 0;
    for (int i = 0; i < int(project.tracks.size()); ++i) {
        const QString& id = project.tracks.at(i).instrumentId;
        const Instrument* instrument = instruments ? instruments->find(id) : nullptr;
        const bool drums = instrument && instrument->category == InstrumentCategory::Percussion;
        // An unknown instrument counts as melodic and takes a channel. Percussion tracks share the
        // drum channel and leave the counter alone.
        const int channel = drums ? kDrumChannel : takeMelodicChannel(counter);
        setup.trackChannels.append(channel);
        // Without an instrument the file leaves the program to whoever plays it.
        if (instrument && !drums)
            appendProgram(setup.events, i, channel, instruments->effectiveGmProgram(*instrument));
    }
    // Looks at the next free channel without taking it: after three melodic tracks the chords get
    // 3, and from fifteen on they share 15 with the last ones. It is set even when the song has no
    // chords; only the program event depends on them.
    setup.chordChannel = melodicChannel(counter);
    if (!project.harmonyTrack.isEmpty())
        appendProgram(setup.events, SongEvent::kChordPart, setup.chordChannel, 0);
}

} // namespace

ChannelSetup ChannelSetup::make(const Project& project, const InstrumentLibrary* instruments,
                                const SongRenderOptions& options)
{
    ChannelSetup setup;
    if (options.channels == SongRenderOptions::Channels::MidiFile)
        setUpMidiFile(setup, project, instruments);
    else
        setUpPlayer(setup, project, options);
    return setup;
}
