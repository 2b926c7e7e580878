#pragma once

#include <QList>
#include <QString>

class Project;

// The voice tracks a song's audio export hears (solo counts note and voice tracks
// together), their clips read, resampled to 44100 Hz and tuned once, then added into
// stereo blocks anywhere in the song: trimmed, faded and scaled on the way, unclamped, so
// overlapping clips add up. Clips that cannot be read are left out.
class VoiceMix
{
public:
    VoiceMix(const Project& project, const QString& voiceFolder);

    // Nothing to add: no heard voice track, or no clip of one that could be read.
    bool isEmpty() const { return m_clips.isEmpty(); }
    // Adds the voices of song frames [firstFrame, firstFrame + frames) into `stereo`, which
    // holds 2 * frames floats; song frames before 0 never sound.
    void addTo(float* stereo, qint64 firstFrame, qint64 frames) const;

private:
    struct Clip
    {
        QList<float> mono; // at 44100 Hz, no longer than the clip sounds
        qint64 startFrame = 0;
        qint64 fadeInFrames = 0;
        qint64 fadeOutFrames = 0;
        float gain = 1;
    };

    QList<Clip> m_clips;
};
