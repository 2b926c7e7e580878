#include "audioexporter.h"

#include "audiodecoder.h"
#include "channelplan.h"
#include "mp3encoder.h"
#include "playbackschedule.h"
#include "songrender/audibility.h"
#include "songrender/songrender.h"
#include "soundfontplayer.h"
#include "voicetuner.h"

#include "common/savefile.h"
#include "zurel/model/project.h"

#include <QDir>
#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace {

using audioformat::kChannels;
using audioformat::kMaxFrames;
using audioformat::kSampleRate;

constexpr qint64 kRenderBlockFrames = 4096;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Truncates toward zero; values beyond any render length are held far out instead of
// overflowing the conversion.
qint64 truncFrames(double value)
{
    constexpr double kFar = 1e15;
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
        const double p = double(i) * ratio;
        const qsizetype k = qsizetype(p);
        const float f = float(p - double(k));
        out[i] = (1 - f) * mono.at(std::min(k, last)) + f * mono.at(std::min(k + 1, last));
    }
    return out;
}

void addClip(QList<float>& mix, qint64 frames, const QList<float>& mono, const AudioClip& clip,
             float trackVolume, double framesPerBeat)
{
    qint64 len = mono.size();
    if (clip.durationBeats > 0)
        len = std::min(len, truncFrames(clip.durationBeats * framesPerBeat));
    if (len <= 0)
        return;
    const qint64 start = truncFrames(clip.offsetBeats * framesPerBeat);
    const float gain = clip.gain * trackVolume;
    const qint64 fadeIn = truncFrames(clip.fadeInSeconds * float(kSampleRate));
    const qint64 fadeOut = truncFrames(clip.fadeOutSeconds * float(kSampleRate));
    const qint64 first = std::max<qint64>(0, -start);
    const qint64 stop = std::min(len, frames - start);
    float* out = mix.data();
    for (qint64 i = first; i < stop; ++i) {
        float s = mono.at(i) * gain;
        if (i < fadeIn)
            s *= float(i) / float(fadeIn);
        if (fadeOut > 0 && i > len - fadeOut)
            s *= float(len - i) / float(fadeOut);
        const qint64 frame = start + i;
        out[2 * frame] += s;
        out[2 * frame + 1] += s;
    }
}

} // namespace

double AudioExporter::framesPerBeat(int bpm)
{
    return audioformat::framesPerBeat(bpm);
}

QString AudioExporter::clipFilePath(const QString& voiceFolder, const QString& audioFilePath)
{
    // A shared project must not make the editor read files outside its own folder. A colon
    // would name a drive on Windows.
    const QString& name = audioFilePath;
    if (voiceFolder.isEmpty() || name.isEmpty() || name == QLatin1String(".")
        || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
        || QDir::isAbsolutePath(name))
        return QString();
    return QDir(voiceFolder).filePath(name);
}

QList<float> AudioExporter::renderVoiceMix(const Project& project, const QString& voiceFolder,
                                           qint64 frames)
{
    if (frames <= 0 || frames > kMaxFrames)
        return {};
    QList<float> voices(frames * kChannels, 0.0f);
    if (project.audioTracks.isEmpty())
        return voices;
    const Audibility audibility(project, SongRenderOptions::SoloRule::NoteAndVoiceTracks);
    const double perBeat = audioformat::framesPerBeat(project.bpm);
    for (const AudioTrack& track : project.audioTracks) {
        if (!audibility.isHeard(track))
            continue;
        for (const AudioClip& clip : track.clips) {
            const QString path = clipFilePath(voiceFolder, clip.audioFilePath);
            if (path.isEmpty())
                continue;
            const AudioDecoder::Result decoded = AudioDecoder::decode(path);
            if (!decoded.ok)
                continue;
            QList<float> mono = AudioDecoder::toMono(decoded);
            if (decoded.sampleRate != kSampleRate && !mono.isEmpty())
                mono = resample(mono, decoded.sampleRate);
            if (clip.tune.enabled)
                mono = VoiceTuner::tune(mono, kSampleRate, project.keySignature, clip.tune);
            addClip(voices, frames, mono, clip, track.volume, perBeat);
        }
    }
    return voices;
}

QList<float> AudioExporter::renderFullMix(const Project& project, const QString& voiceFolder,
                                          const LoopLibrary* loops,
                                          InstrumentLibrary* instruments,
                                          const QString& soundfontPath, QString* error)
{
    const double perBeat = audioformat::framesPerBeat(project.bpm);
    // Decided before anything is rendered: a block of a billion beats must not make its
    // notes first.
    if (audioformat::isLongerThanLimit(project.endBeat(), project.bpm)) {
        setError(error, tr("No pude exportar: la canción dura más de %n minutos.", nullptr,
                           audioformat::kMaxMinutes));
        return {};
    }

    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    if (!player.hasSynth()) {
        setError(error, tr("No pude inicializar FluidSynth."));
        return {};
    }
    if (!player.loadGmBank(soundfontPath)) {
        setError(error, tr("No pude exportar: falta el banco de sonidos %1.").arg(soundfontPath));
        return {};
    }

    SongRenderOptions options;
    options.solo = SongRenderOptions::SoloRule::NoteAndVoiceTracks;
    const RenderedSong song = songrender::render(project, loops, instruments, options);
    channelplan::applySetup(player, instruments, song.events);
    const QList<ScheduledEvent> events = PlaybackSchedule::fromSong(song).events;
    // A note may still ring past the blocks' end; the limit cuts it.
    const qint64 frames = audioformat::renderFrames(std::max(project.endBeat(), song.endBeat),
                                                    project.bpm);
    QList<float> stereo(frames * kChannels, 0.0f);

    auto frameOf = [&](double beat) {
        const double at = beat * perBeat;
        return at < double(frames) ? (at > 0 ? qint64(at) : 0) : frames;
    };
    qint64 pos = 0;
    qsizetype next = 0;
    while (pos < frames) {
        qint64 target = frames;
        while (next < events.size()) {
            const ScheduledEvent& e = events.at(next);
            const qint64 at = frameOf(e.beat);
            if (at > pos) {
                target = at;
                break;
            }
            if (e.noteOn)
                player.noteOn(e.channel, e.key, e.velocity);
            else
                player.noteOff(e.channel, e.key);
            ++next;
        }
        const int n = int(std::min(target - pos, kRenderBlockFrames));
        if (!player.renderFloat(stereo.data() + kChannels * pos, n)) {
            setError(error, tr("No pude inicializar FluidSynth."));
            return {};
        }
        pos += n;
    }

    const QList<float> voice = renderVoiceMix(project, voiceFolder, frames);
    float* out = stereo.data();
    const float* add = voice.constData();
    for (qsizetype i = 0; i < stereo.size(); ++i)
        out[i] = std::clamp(out[i] + add[i], -1.0f, 1.0f);
    return stereo;
}

bool AudioExporter::exportWav(const Project& project, const QString& voiceFolder,
                              const LoopLibrary* loops, InstrumentLibrary* instruments,
                              const QString& soundfontPath, const QString& path, QString* error)
{
    // A link at the chosen name is refused as the save words it, before any rendering.
    if (!orvane::checkSaveTarget(path, QString(), error))
        return false;
    const QList<float> mix = renderFullMix(project, voiceFolder, loops, instruments,
                                           soundfontPath, error);
    if (mix.isEmpty())
        return false;
    QString reason;
    if (!AudioDecoder::writeWav(path, mix, kSampleRate, kChannels, &reason)) {
        // The save words the system's reason in Spanish.
        setError(error, tr("No pude escribir el WAV: %1.").arg(reason));
        return false;
    }
    return true;
}

bool AudioExporter::exportMp3(const Project& project, const QString& voiceFolder,
                              const LoopLibrary* loops, InstrumentLibrary* instruments,
                              const QString& soundfontPath, const QString& path, QString* error)
{
    // A link at the chosen name is refused as the save words it, before any rendering.
    if (!orvane::checkSaveTarget(path, QString(), error))
        return false;
    const QList<float> mix = renderFullMix(project, voiceFolder, loops, instruments,
                                           soundfontPath, error);
    if (mix.isEmpty())
        return false;
    Mp3Encoder encoder;
    if (!encoder.isReady()) {
        setError(error, tr("No pude inicializar LAME."));
        return false;
    }
    QString encodeReason;
    QString saveReason;
    bool opened = false;
    bool encoded = false;
    const bool saved = orvane::saveFileWith(
        path,
        [&](QIODevice& device) {
            opened = true;
            encoded = encoder.encode(mix, device, &encodeReason);
            return encoded;
        },
        &saveReason);
    if (!saved) {
        // The encoder words its own failures, the save the system's.
        if (opened && !encoded)
            setError(error, encodeReason);
        else
            setError(error, tr("No pude escribir el MP3: %1.").arg(saveReason));
        return false;
    }
    return true;
}
