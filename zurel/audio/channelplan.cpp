/*
 * Loads the live synthesiser's channels from the song: a refresh sends the tracks within the limit
 * through the single-track setup, then sets up the chord and metronome channels itself.
 */
#include "channelplan.h"

#include "playbackengine.h"
#include "soundfontplayer.h"

#include "zurel/model/project.h"

#include <algorithm>

namespace channelplan {

void setupTrackChannel(SoundfontPlayer* player, InstrumentLibrary* instruments, int channel,
                       const Track& track)
{
    if (!player)
        return;
    PlaybackEngine::configureChannel(player, instruments, channel, track.instrumentId);
    player->setChannelVolume(channel, track.volume);
}

void refreshChannels(SoundfontPlayer* player, InstrumentLibrary* instruments,
                     const Project* project)
{
    if (!player || !project)
        return;
    // With 20 tracks, indices 0 to 12 get a channel and the last seven are skipped, since index 13
    // would overwrite the preview channel.
    const int live = std::min(int(project->tracks.size()), kLiveTrackLimit);
    for (int i = 0; i < live; ++i)
        setupTrackChannel(player, instruments, i, project->tracks.at(i));
    player->selectGmProgram(kChordChannel, 0);
    player->setChannelVolume(kChordChannel, project->harmonyTrack.volume);
    player->selectGmDrums(kMetronomeChannel);
    player->setChannelVolume(kMetronomeChannel, kMetronomeVolume);
}

} // namespace channelplan
