/*
 * Turns a chosen audio file or a microphone take into a clip on the song's last voice track. Both
 * paths write a WAV under a free name in the song folder, convert its seconds to beats at the
 * project's tempo, append the clip and then have the session snapshot and refresh. Recording takes
 * two calls of the same toggle, with recordingVoice telling the start from the end. A failure
 * signal from the recorder also clears that flag, so the next call starts a new take.
 */
#include "zurel/app/voicetakes.h"

#include "zurel/app/songsession.h"
#include "zurel/app/statustimes.h"
#include "zurel/app/voicefiles.h"

#include "zurel/audio/audiodecoder.h"
#include "zurel/audio/audiorecorder.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/model/project.h"

#include "dialogs/filechooser.h"

#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

#include <cmath>

namespace {

// The last voice track, made when the song has none.
AudioTrack& voiceTrackFor(Project& project)
{
    // The returned reference points into the list, so use it before anything else is added to
    // audioTracks.
    if (project.audioTracks.isEmpty()) {
        AudioTrack voice;
        voice.name = VoiceTakes::tr("Voz");
        voice.volume = 0.8f;
        project.audioTracks.append(voice);
    }
    return project.audioTracks.last();
}

AudioClip voiceClip(const QString& fileName, double offsetBeats, double durationBeats)
{
    AudioClip clip;
    // A bare file name without its folder, which lets the file move with the song.
    clip.audioFilePath = fileName;
    clip.offsetBeats = offsetBeats;
    clip.durationBeats = durationBeats;
    clip.gain = 1.0f;
    clip.tune.enabled = false;
    clip.tune.intensity = 0.5f;
    return clip;
}

} // namespace

VoiceTakes::VoiceTakes(SongSession* session, PlaybackEngine* engine, AudioRecorder* recorder,
                       QMainWindow* window)
    : QObject(window), m_session(session), m_engine(engine), m_recorder(recorder), m_window(window)
{
    connect(m_recorder, &AudioRecorder::recordingFailed, this, [this](const QString& error) {
        // Cleared before the box opens, because the box runs its own event loop and the flag must
        // already be right while it is up.
        recordingVoice = false;
        QMessageBox::warning(m_window, tr("Grabación"), error);
    });
}

VoiceTakes::~VoiceTakes()
{
    if (recordingVoice)
        m_recorder->cancelRecording();
}

void VoiceTakes::importVoiceFile()
{
    Project* project = m_session->project();
    if (!project)
        return;
    const QString path = orvane::chooseOpenFile(m_window, tr("Importar audio"),
                                                tr("Audio (*.wav *.mp3 *.ogg *.opus)"));
    // The chooser was cancelled.
    if (path.isEmpty())
        return;
    const AudioDecoder::Result decoded = AudioDecoder::decode(path);
    if (!decoded.ok) {
        QMessageBox::warning(m_window, tr("Importar audio"),
                             tr("No pude leer el archivo: %1.").arg(decoded.error));
        return;
    }
    // The song keeps a WAV copy in its own folder, never the chosen file.
    const QString folder = m_session->songFolder();
    const QString name = voicefiles::freeFileName(folder, QFileInfo(path).completeBaseName(),
                                                  QStringLiteral(".wav"));
    const QString target = folder + QLatin1Char('/') + name;
    QString reason;
    if (!AudioDecoder::writeWav(target, decoded.samples, decoded.sampleRate, decoded.channels,
                                &reason)) {
        QMessageBox::warning(m_window, tr("Importar audio"),
                             tr("No pude guardar %1: %2.").arg(target, reason));
        return;
    }
    double seconds = 0;
    // Samples are interleaved, so 96000 of them in two channels are 48000 frames, or 1 second at
    // 48000 Hz. The check avoids dividing by zero.
    if (decoded.channels > 0 && decoded.sampleRate > 0)
        seconds = double(decoded.samples.size() / decoded.channels) / decoded.sampleRate;
    const double durationBeats = project->bpm * seconds / 60.0;
    // Rounds down to the whole beat: a playhead at 5.7 puts the clip at 5. Without an engine it
    // goes to 0.
    const double offsetBeats = std::floor(m_engine ? m_engine->playheadBeat() : 0);
    // The song is touched only now, after decoding and writing succeeded, so the earlier returns
    // leave it unchanged.
    voiceTrackFor(*project).clips.append(voiceClip(name, offsetBeats, durationBeats));
    m_session->snapshotAndRefresh();
}

void VoiceTakes::toggleVoiceRecording()
{
    Project* project = m_session->project();
    if (!project)
        return;
    QStatusBar* status = m_window->statusBar();
    if (!recordingVoice) {
        // A refusal was already reported through recordingFailed.
        if (!m_recorder->startRecording())
            return;
        recordingVoice = true;
        status->showMessage(tr("Grabando voz… tocá «Grabar voz» de nuevo para terminar."));
        // The singer hears the song; what the microphone took before the song moved has no
        // beat.
        if (m_engine && !m_engine->isPlaying()) {
            m_engine->play(-1);
            // Must follow play, since the mark separates what was captured before the song moved.
            // A song already playing needs no mark.
            m_recorder->markTakeStart();
        }
        return;
    }

    recordingVoice = false;
    const QString folder = m_session->songFolder();
    // The empty name forces the first pass, so numbering starts at voz_1.wav and stops at the
    // first number not in use.
    QString name;
    for (int n = 1; name.isEmpty() || QFileInfo::exists(folder + QLatin1Char('/') + name); ++n)
        name = QStringLiteral("voz_%1.wav").arg(n);
    // The playhead and the end of the take are read together: the take goes where the song
    // stood when its first frame was captured, that long before the stop.
    const double stopBeat = m_engine ? m_engine->playheadBeat() : 0;
    double leadSeconds = 0;
    const double seconds = m_recorder->stopRecording(folder + QLatin1Char('/') + name, &leadSeconds);
    // Paused only after the playhead and the take's end have been read.
    if (m_engine)
        m_engine->pause();
    if (seconds <= 0) {
        status->showMessage(tr("La grabación quedó vacía."), statustimes::kConfirmationMsecs);
        return;
    }
    const double durationBeats = project->bpm * seconds / 60.0;
    // At 120 bpm, a stop at beat 20 with a lead of 4 seconds goes back 8 beats, to 12. A stop at
    // beat 1 would give -7, which the next line raises to 0.
    const double start = stopBeat - project->bpm * leadSeconds / 60.0;
    const double offsetBeats = start > 0 ? start : 0;
    voiceTrackFor(*project).clips.append(voiceClip(name, offsetBeats, durationBeats));
    m_session->snapshotAndRefresh();
    status->showMessage(tr("Voz grabada (%1 s).").arg(QLocale().toString(seconds, 'f', 1)),
                        statustimes::kConfirmationMsecs);
}
