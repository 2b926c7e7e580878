#include "audioexporter.h"

#include "mp3writer.h"
#include "playbackschedule.h"
#include "songmixstream.h"
#include "songrender/songrender.h"
#include "voicemix.h"
#include "wavwriter.h"

#include "common/savefile.h"
#include "zurel/model/project.h"

#include <QIODevice>

#include <algorithm>

namespace {

using audioformat::kChannels;
using audioformat::kMaxFrames;
using audioformat::kSampleRate;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A song made ready for its audio: its notes as a player sends them, the channels' set-up
// and the length in frames.
struct SongAudio
{
    QList<ScheduledEvent> notes;
    QList<SongEvent> setup;
    qint64 frames = 0;
    double framesPerBeat = 0;
};

bool prepareAudio(const Project& project, const LoopLibrary* loops,
                  const InstrumentLibrary* instruments, SongAudio* audio, QString* error)
{
    const double perBeat = audioformat::framesPerBeat(project.bpm);
    // Decided before anything is rendered: a block of a billion beats must not make its
    // notes first.
    if (audioformat::isLongerThanLimit(project.endBeat(), project.bpm)) {
        setError(error, AudioExporter::tr("No pude exportar: la canción dura más de %n minutos.",
                                          nullptr, audioformat::kMaxMinutes));
        return false;
    }

    SongRenderOptions options;
    options.solo = SongRenderOptions::SoloRule::NoteAndVoiceTracks;
    const RenderedSong song = songrender::render(project, loops, instruments, options);
    // A note may still ring past the blocks' end; the limit cuts it.
    audio->frames = audioformat::renderFrames(std::max(project.endBeat(), song.endBeat), project.bpm);
    audio->framesPerBeat = perBeat;
    audio->notes = PlaybackSchedule::fromSong(song).events;
    for (const SongEvent& e : song.events) {
        if (!e.isNote() && e.kind != SongEvent::Kind::Tempo)
            audio->setup.append(e);
    }
    return true;
}

// One song's mix as the export asks for it: prepared first (refused past the longest song
// before any file is touched), then handed to a sink block by block (SongMixStream).
struct MixRequest
{
    const Project& project;
    const QString& voiceFolder;
    const LoopLibrary* loops;
    const InstrumentLibrary* instruments;
    const QString& soundfontPath;
    const MixOptions& options;
    SongAudio audio;

    bool prepare(QString* error) { return prepareAudio(project, loops, instruments, &audio, error); }
    SongMixStream::Outcome run(const std::function<bool(const float*, qint64)>& sink,
                               QString* error) const
    {
        SongMixStream stream(audio.notes, audio.setup, audio.frames, audio.framesPerBeat,
                             options);
        return stream.run(project, voiceFolder, soundfontPath, instruments, sink, error);
    }
    // Into a WavWriter or an Mp3Writer.
    template<typename Writer>
    SongMixStream::Outcome into(Writer& writer, QString* error) const
    {
        return run([&writer](const float* stereo, qint64 frames) {
            return writer.write(stereo, frames);
        }, error);
    }
};

} // namespace

double AudioExporter::framesPerBeat(int bpm)
{
    return audioformat::framesPerBeat(bpm);
}

QList<float> AudioExporter::renderVoiceMix(const Project& project, const QString& voiceFolder,
                                           qint64 frames)
{
    if (frames <= 0 || frames > kMaxFrames)
        return {};
    QList<float> voices(frames * kChannels, 0.0f);
    VoiceMix(project, voiceFolder).addTo(voices.data(), 0, frames);
    return voices;
}

QList<float> AudioExporter::renderFullMix(const Project& project, const QString& voiceFolder,
                                          const LoopLibrary* loops,
                                          InstrumentLibrary* instruments,
                                          const QString& soundfontPath, QString* error,
                                          const MixOptions& options)
{
    QList<float> mix;
    const auto keep = [&mix](const float* stereo, qint64 frames) {
        const qsizetype at = mix.size();
        mix.resize(at + frames * kChannels);
        std::copy_n(stereo, frames * kChannels, mix.data() + at);
        return true;
    };
    MixRequest request{project, voiceFolder, loops, instruments, soundfontPath, options, {}};
    if (!request.prepare(error))
        return {};
    const SongMixStream::Outcome outcome = request.run(keep, error);
    return outcome == SongMixStream::Outcome::Done ? mix : QList<float>();
}

bool AudioExporter::exportWav(const Project& project, const QString& voiceFolder,
                              const LoopLibrary* loops, InstrumentLibrary* instruments,
                              const QString& soundfontPath, const QString& path,
                              QString* error, const MixOptions& options)
{
    // A link at the chosen name is refused as the save words it, before any rendering.
    if (!orvane::checkSaveTarget(path, QString(), error))
        return false;
    MixRequest request{project, voiceFolder, loops, instruments, soundfontPath, options, {}};
    if (!request.prepare(error))
        return false;
    SongMixStream::Outcome outcome = SongMixStream::Outcome::Done;
    QString renderReason;
    QString saveReason;
    const bool saved = orvane::saveFileWith(
        path,
        [&](QIODevice& device) {
            // The mix is clamped: rounded to the nearest sample, not clipped.
            WavWriter writer(device, kSampleRate, kChannels, WavWriter::Samples::Clamped);
            if (!writer.isOpen())
                return false;
            outcome = request.into(writer, &renderReason);
            // Last, so that errno is still the failed write's for the save's reason.
            const bool written = writer.close();
            return outcome == SongMixStream::Outcome::Done && written;
        },
        &saveReason);
    if (outcome == SongMixStream::Outcome::Failed) {
        setError(error, renderReason);
        return false;
    }
    if (!saved) {
        // The save words the system's reason in Spanish.
        setError(error, tr("No pude escribir el WAV: %1.").arg(saveReason));
        return false;
    }
    return true;
}

bool AudioExporter::exportMp3(const Project& project, const QString& voiceFolder,
                              const LoopLibrary* loops, InstrumentLibrary* instruments,
                              const QString& soundfontPath, const QString& path,
                              QString* error, const MixOptions& options)
{
    // A link at the chosen name is refused as the save words it, before any rendering.
    if (!orvane::checkSaveTarget(path, QString(), error))
        return false;
    MixRequest request{project, voiceFolder, loops, instruments, soundfontPath, options, {}};
    if (!request.prepare(error))
        return false;
    SongMixStream::Outcome outcome = SongMixStream::Outcome::Done;
    QString renderReason;
    QString encodeReason;
    QString saveReason;
    bool lameReady = true;
    bool encoded = true;
    const bool saved = orvane::saveFileWith(
        path,
        [&](QIODevice& device) {
            // A mix on one thread encodes on one too.
            Mp3Writer writer(device, options.oneSynth ? 1 : options.threads);
            lameReady = writer.isReady();
            if (!lameReady)
                return false;
            outcome = request.into(writer, &renderReason);
            if (outcome == SongMixStream::Outcome::Failed)
                return false;
            // Also after a stop: the encoder says why it stopped.
            encoded = writer.finish(&encodeReason);
            return encoded;
        },
        &saveReason);
    if (outcome == SongMixStream::Outcome::Failed) {
        setError(error, renderReason);
        return false;
    }
    if (!lameReady) {
        setError(error, tr("No pude inicializar LAME."));
        return false;
    }
    if (!saved) {
        // The encoder words its own failures, the save the system's.
        setError(error, encoded ? tr("No pude escribir el MP3: %1.").arg(saveReason)
                                : encodeReason);
        return false;
    }
    return true;
}
