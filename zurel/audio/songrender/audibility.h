#pragma once

#include "songrenderoptions.h"

class Project;
struct AudioTrack;
struct Track;

// Who is heard in a song under a solo rule. Reads the flags once; the song must not change
// while it is in use.
class Audibility
{
public:
    Audibility(const Project& project, SongRenderOptions::SoloRule rule);

    bool isHeard(const Track& track) const;
    bool isHeard(const AudioTrack& track) const;
    bool areChordsHeard() const { return m_chordsHeard; }

private:
    bool isHeard(bool muted, bool solo) const;

    bool m_everyTrack = false;
    bool m_songHasSolo = false;
    bool m_chordsHeard = false;
};
