/*
 * Reads the song's mute and solo flags once, then answers for each track from those results. A
 * mute wins over the track's own solo, and the chords follow their mute alone: no solo silences
 * them.
 */
#include "audibility.h"

#include "zurel/model/project.h"

#include <algorithm>

Audibility::Audibility(const Project& project, SongRenderOptions::SoloRule rule)
    : m_everyTrack(rule == SongRenderOptions::SoloRule::EveryTrack)
    , m_chordsHeard(m_everyTrack || !project.harmonyTrack.muted)
{
    // Every note track's solo counts, also those past the ones a player sounds.
    m_songHasSolo = std::any_of(project.tracks.cbegin(), project.tracks.cend(),
                                [](const Track& t) { return t.solo; });
    // Only under this rule does a soloed voice track silence the note tracks without a solo.
    if (rule == SongRenderOptions::SoloRule::NoteAndVoiceTracks) {
        m_songHasSolo = m_songHasSolo
                        || std::any_of(project.audioTracks.cbegin(), project.audioTracks.cend(),
                                       [](const AudioTrack& t) { return t.solo; });
    }
}

bool Audibility::isHeard(const Track& track) const
{
    return isHeard(track.muted, track.solo);
}

bool Audibility::isHeard(const AudioTrack& track) const
{
    return isHeard(track.muted, track.solo);
}

bool Audibility::isHeard(bool muted, bool solo) const
{
    return m_everyTrack || (!muted && (!m_songHasSolo || solo));
}
