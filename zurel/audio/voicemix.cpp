/*
 * Prepares a project's audible voice clips once, then adds them to stereo blocks on request. The
 * constructor does the slow work: it decodes a clip, brings it to mono at the mix rate, tunes it,
 * trims it, and turns beats and seconds into frames. addTo reads only these stored results, so
 * blocks may be requested in any order, and later edits to the project need a new object. Clips
 * that cannot be located or decoded are left out without an error.
 */
#include "voicemix.h"

#include "audiodecoder.h"
#include "voiceclipfile.h"
#include "audioformat.h"
#include "songrender/audibility.h"
#include "voicetuner.h"

#include "zurel/model/project.h"

#include <algorithm>
#include <cmath>

namespace {

using audioformat::kSampleRate;

// Truncates toward zero; values beyond any render length are held far out instead of
// overflowing the conversion.
qint64 truncFrames(double value)
{
    constexpr double kFar = 1e15;
    // The negated comparison also catches NaN, which becomes 0; positive infinity becomes 1e15.
    // That limit leaves room in 64 bits for the sums made with start frames.
    if (!(value < kFar))
        return value != value ? 0 : qint64(kFar);
    if (!(value > -kFar))
        return -qint64(kFar);
    return qint64(value);
}

// Linear interpolation to 44100 Hz; the neighbour past the last sample is the last sample.
QList<float> resample(const QList<float>& mono, int rate)
{
    const double ratio = rate / double(kSampleRate);
    const qint64 count = qint64(std::floor(mono.size() / ratio)) - 1;
    QList<float> out;
    if (count <= 0)
        return out;
    out.resize(count);
    const qsizetype last = mono.size() - 1;
    for (qint64 i = 0; i < count; ++i) {
        // Computed from i each time so rounding does not build up. At 22050 Hz the ratio is 0.5,
        // so output 3 reads position 1.5, the mean of samples 1 and 2.
        const double p = double(i) * ratio;
        const qsizetype k = qsizetype(p);
        const float f = float(p - double(k));
        out[i] = (1 - f) * mono.at(std::min(k, last)) + f * mono.at(std::min(k + 1, last));
    }
    return out;
}

} // namespace

VoiceMix::VoiceMix(const Project& project, const QString& voiceFolder)
{
    if (project.audioTracks.isEmpty())
        return;
    const Audibility audibility(project, SongRenderOptions::SoloRule::NoteAndVoiceTracks);
    const double perBeat = audioformat::framesPerBeat(project.bpm);
    for (const AudioTrack& track : project.audioTracks) {
        if (!audibility.isHeard(track))
            continue;
        for (const AudioClip& clip : track.clips) {
            const QString path = voiceclip::filePath(voiceFolder, clip.audioFilePath);
            if (path.isEmpty())
                continue;
            const AudioDecoder::Result decoded = AudioDecoder::decode(path);
            if (!decoded.ok)
                continue;
            Clip added;
            added.mono = AudioDecoder::toMono(decoded);
            if (decoded.sampleRate != kSampleRate && !added.mono.isEmpty())
                added.mono = resample(added.mono, decoded.sampleRate);
            // Tuning sees the whole file, before trimming, and needs the mix rate reached above.
            if (clip.tune.enabled)
                added.mono = VoiceTuner::tune(added.mono, kSampleRate, project.keySignature,
                                              clip.tune);
            // A clip of no length plays its whole file; fades are measured on the clip as
            // trimmed.
            qint64 len = added.mono.size();
            if (clip.durationBeats > 0)
                len = std::min(len, truncFrames(clip.durationBeats * perBeat));
            // Drops empty audio and durations that truncate to no frames.
            if (len <= 0)
                continue;
            if (len < added.mono.size()) {
                added.mono.resize(len);
                added.mono.squeeze();
            }
            added.startFrame = truncFrames(clip.offsetBeats * perBeat);
            added.gain = clip.gain * track.volume;
            added.fadeInFrames = truncFrames(clip.fadeInSeconds * float(kSampleRate));
            added.fadeOutFrames = truncFrames(clip.fadeOutSeconds * float(kSampleRate));
            m_clips.append(std::move(added));
        }
    }
}

void VoiceMix::addTo(float* stereo, qint64 firstFrame, qint64 frames) const
{
    for (const Clip& clip : m_clips) {
        const qint64 len = clip.mono.size();
        // firstFrame - startFrame skips what earlier blocks played; -startFrame matters only for a
        // negative firstFrame, keeping sound before frame 0 out.
        const qint64 first = std::max({qint64(0), -clip.startFrame, firstFrame - clip.startFrame});
        const qint64 stop = std::min(len, firstFrame + frames - clip.startFrame);
        const float* mono = clip.mono.constData();
        for (qint64 i = first; i < stop; ++i) {
            float s = mono[i] * clip.gain;
            if (i < clip.fadeInFrames)
                s *= float(i) / float(clip.fadeInFrames);
            // With len 1000 and a fade of 100, sample 950 is halved and sample 999 gets 0.01.
            // Where the fades overlap, both factors apply.
            if (clip.fadeOutFrames > 0 && i > len - clip.fadeOutFrames)
                s *= float(len - i) / float(clip.fadeOutFrames);
            // A clip starting at frame 1000 in a block from 900 begins at index 200. Samples are
            // added, so the buffer must already hold valid audio or zeros.
            const qint64 at = 2 * (clip.startFrame + i - firstFrame);
            stereo[at] += s;
            stereo[at + 1] += s;
        }
    }
}
