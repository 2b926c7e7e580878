/*
 * Keeps one rendered voice mix in memory for as long as a byte string made from its inputs stays
 * the same. Each call to mix() builds that string anew, compares it with the stored one and runs
 * the renderer only when they differ. Going back to earlier inputs therefore renders again.
 */
#include "voicemixcache.h"

#include "audioexporter.h"
#include "voiceclipfile.h"

#include "zurel/model/project.h"

#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>


namespace {

// Everything AudioExporter::renderVoiceMix reads, plus each clip file's size and time, so
// that a take written again under the same name is heard.
QByteArray cacheKey(const Project& project, const QString& voiceFolder, qint64 frames)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << voiceFolder << frames << project.bpm << project.keySignature.rootPitchClass
        << int(project.keySignature.mode);
    // A soloed note track silences the unsoloed voices.
    out << std::any_of(project.tracks.cbegin(), project.tracks.cend(),
                       [](const Track& track) { return track.solo; });
    for (const AudioTrack& track : project.audioTracks) {
        // The clip count marks where a track's clips end, so a clip moved to the neighbouring
        // track cannot leave the same bytes.
        out << track.volume << track.muted << track.solo << qint64(track.clips.size());
        for (const AudioClip& clip : track.clips) {
            out << clip.audioFilePath << clip.offsetBeats << clip.durationBeats << clip.gain
                << clip.fadeInSeconds << clip.fadeOutSeconds << clip.tune.enabled
                << clip.tune.intensity;
            const QFileInfo file(voiceclip::filePath(voiceFolder, clip.audioFilePath));
            out << file.size() << file.lastModified().toMSecsSinceEpoch();
        }
    }
    return key;
}

} // namespace

QByteArray VoiceMixCache::mix(const Project& project, const QString& voiceFolder,
                              qint64 frames)
{
    QByteArray key = cacheKey(project, voiceFolder, frames);
    // A built key is never empty, so the first call, with m_key still empty, renders.
    if (key == m_key)
        return m_bytes;
    const QList<float> samples = AudioExporter::renderVoiceMix(project, voiceFolder, frames);
    ++m_renders;
    // This constructor copies the samples, so the bytes outlive the local list.
    m_bytes = QByteArray(reinterpret_cast<const char*>(samples.constData()),
                         samples.size() * qsizetype(sizeof(float)));
    m_key = std::move(key);
    return m_bytes;
}
