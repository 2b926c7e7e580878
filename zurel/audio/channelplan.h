#pragma once

class InstrumentLibrary;
class Project;
class SoundfontPlayer;
struct Track;

// Which of the synthesiser's 16 channels carries what in live playback: note tracks 0 to
// 12 on their own index, previews on 13, the metronome on 14, the chord track on 15.
// Mute and solo never touch a channel; they decide which notes are scheduled.
namespace channelplan {

constexpr int kLiveTrackLimit = 13;
constexpr int kPreviewChannel = 13;
constexpr int kMetronomeChannel = 14;
constexpr int kChordChannel = 15;
constexpr float kPreviewVolume = 0.9f;
constexpr float kMetronomeVolume = 0.9f;

// The track's instrument on the channel, then its volume.
void setupTrackChannel(SoundfontPlayer* player, InstrumentLibrary* instruments, int channel,
                       const Track& track);
// The whole plan for the song; nothing without a player or a project.
void refreshChannels(SoundfontPlayer* player, InstrumentLibrary* instruments,
                     const Project* project);

} // namespace channelplan
