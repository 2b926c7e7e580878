#pragma once

#include <QByteArray>
#include <QString>

class Project;

// The rendered voice mix of a song as raw interleaved stereo float bytes, kept until
// something it was made from changes: the voice tracks and clips (tuning included), the
// files behind them, the solo flags, the tempo, the key, the voice folder or the length.
// Rendering a tuned voice takes seconds; a seek or a loop wrap only reads the cache.
class VoiceMixCache
{
public:
    // The mix from beat 0 over `frames` stereo frames; empty when there is nothing to play.
    QByteArray mix(const Project& project, const QString& voiceFolder, qint64 frames);
    // Renders done since construction; a cache hit adds none.
    int renderCount() const { return m_renders; }

private:
    QByteArray m_key;
    QByteArray m_bytes;
    int m_renders = 0;
};
