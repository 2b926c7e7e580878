// Tracks, loops, voice takes and exports: the commands that change the song in larger steps
// than the views do.
#include "zurel/app/mainwindow.h"

#include "zurel/app/projectstorageprovider.h"

#include "zurel/audio/audiodecoder.h"
#include "zurel/audio/audioexporter.h"
#include "zurel/audio/audiorecorder.h"
#include "zurel/audio/midiexporter.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/loopblock.h"
#include "zurel/model/project.h"
#include "zurel/views/trackarranger.h"
#include "zurel/views/variationbutton.h"

#include "dialogs/filechooser.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QHash>
#include <QLocale>
#include <QStatusBar>

#include <cmath>

namespace {

// Melody and accompaniment tracks together; voice tracks do not count.
constexpr int kMaxNoteTracks = 13;
constexpr int kConfirmationMsecs = 3000;
constexpr int kExportMsecs = 4000;

void humanizeAsNew(Track& track)
{
    track.volume = 0.8f;
    track.humanize.enabled = true;
    track.humanize.intensity = 0.4f;
    track.humanize.seed = 1;
}

QString layerOf(const Track& track)
{
    if (!track.layerId.isEmpty())
        return track.layerId;
    return track.loopBlocks.isEmpty() ? QString() : track.loopBlocks.first().layerId;
}

// The last voice track, made when the song has none.
AudioTrack& voiceTrackFor(Project& project)
{
    if (project.audioTracks.isEmpty()) {
        AudioTrack voice;
        voice.name = MainWindow::tr("Voz");
        voice.volume = 0.8f;
        project.audioTracks.append(voice);
    }
    return project.audioTracks.last();
}

AudioClip voiceClip(const QString& fileName, double offsetBeats, double durationBeats)
{
    AudioClip clip;
    clip.audioFilePath = fileName;
    clip.offsetBeats = offsetBeats;
    clip.durationBeats = durationBeats;
    clip.gain = 1.0f;
    clip.tune.enabled = false;
    clip.tune.intensity = 0.5f;
    return clip;
}

// `base` + `suffix` in the folder, else `base` + "_2" + `suffix` and so on: the first free name.
QString freeFileName(const QString& folder, const QString& base, const QString& suffix)
{
    QString name = base + suffix;
    for (int n = 2; QFileInfo::exists(folder + QLatin1Char('/') + name); ++n)
        name = base + QLatin1Char('_') + QString::number(n) + suffix;
    return name;
}

} // namespace

void MainWindow::addTrack()
{
    if (!project)
        return;
    if (project->tracks.size() >= kMaxNoteTracks) {
        QMessageBox::information(this, tr("Zurels"),
                                 tr("Se alcanzó el máximo de %1 zurels de notas.").arg(kMaxNoteTracks));
        return;
    }
    Track track;
    track.name = tr("Zurel %1").arg(project->tracks.size() + 1);
    track.instrumentId = QStringLiteral("gm_piano");
    humanizeAsNew(track);
    // Melody tracks stay above the accompaniment tracks.
    int index = 0;
    while (index < project->tracks.size() && !project->tracks.at(index).isAccompaniment)
        ++index;
    project->tracks.insert(index, track);
    snapshotAndRefresh();
    arranger->selectNoteTrack(index, false);
}

void MainWindow::removeSelectedTrack()
{
    if (!project)
        return;
    const int voice = arranger->selectedAudioTrack;
    if (voice >= 0) {
        // The take files stay on disk, so undo can bring the track back whole.
        if (voice < project->audioTracks.size())
            project->audioTracks.removeAt(voice);
    } else {
        const int note = arranger->activeNoteTrack;
        if (note < 0 || note >= project->tracks.size())
            return;
        project->tracks.removeAt(note);
    }
    snapshotAndRefresh();
    arranger->selectNoteTrack(project->tracks.isEmpty() ? -1 : 0, false);
}

void MainWindow::handleLoopChosen(const LoopBlock& block, const QString& instrumentId,
                                  const QString& suggestedTrackName)
{
    if (!project)
        return;
    int target = -1;
    for (int i = 0; i < project->tracks.size() && target < 0; ++i) {
        const Track& track = project->tracks.at(i);
        if (track.isAccompaniment && layerOf(track) == block.layerId)
            target = i;
    }
    if (target < 0) {
        // A loaded song may hold more tracks than the editor makes: it is full as well.
        if (project->tracks.size() >= kMaxNoteTracks) {
            QMessageBox::information(this, tr("Zurels"), tr("No quedan zurels libres."));
            return;
        }
        Track track;
        track.name = suggestedTrackName;
        track.instrumentId = instrumentId;
        humanizeAsNew(track);
        track.isAccompaniment = true;
        project->tracks.append(track);
        target = int(project->tracks.size()) - 1;
    }
    Track& track = project->tracks[target];
    if (track.layerId.isEmpty())
        track.layerId = block.layerId;

    LoopBlock placed = block;
    const double beatsPerBar = project->timeSignature.barLength();
    if (placed.startBeat < 0) {
        const double beat = engine ? engine->playheadBeat() : 0;
        placed.startBeat = std::floor(beat / beatsPerBar) * beatsPerBar;
    }
    track.loopBlocks.append(placed);
    const QString trackName = track.name;
    snapshotAndRefresh();
    // One pass: a track name holding "%4" stays as it is.
    statusBar()->showMessage(tr("%1 %2 agregada a «%3» en el compás %4.")
                                 .arg(VariationButton::sectionDisplayName(placed.section),
                                      QString::number(placed.variantIndex), trackName,
                                      QString::number(int(placed.startBeat / beatsPerBar) + 1)),
                             kConfirmationMsecs);
}

void MainWindow::placeLoop(const QString& rhythmId, const QString& layerId, int section,
                           int variantIndex, double startBeat)
{
    if (!project || !loops)
        return;
    const LoopVariant* variant = loops->findVariant(layerId, LoopSection(section), variantIndex);
    const LoopLayer* layer = loops->findLayer(layerId);
    const Rhythm* rhythm = loops->findRhythm(rhythmId);
    if (!variant || !layer || !rhythm)
        return;
    LoopBlock block;
    block.startBeat = startBeat > 0 ? startBeat : 0;
    block.durationBeats = rhythm->timeSignature.barLength() * variant->durationBars;
    block.rhythmId = rhythmId;
    block.layerId = layerId;
    block.section = LoopSection(section);
    block.variantIndex = variantIndex;
    const QString instrumentId = layer->instrumentId;
    handleLoopChosen(block, instrumentId, tr("%1 · %2").arg(rhythm->displayName, layer->label));
}

void MainWindow::importVoiceFile()
{
    if (!project)
        return;
    const QString path = orvane::chooseOpenFile(this, tr("Importar audio"),
                                                tr("Audio (*.wav *.mp3 *.ogg *.opus)"));
    if (path.isEmpty())
        return;
    const AudioDecoder::Result decoded = AudioDecoder::decode(path);
    if (!decoded.ok) {
        QMessageBox::warning(this, tr("Importar audio"),
                             tr("No pude leer el archivo: %1.").arg(decoded.error));
        return;
    }
    // The song keeps a WAV copy in its own folder, never the chosen file.
    const QString folder = storage->projectFolder(currentProjectId);
    const QString name = freeFileName(folder, QFileInfo(path).completeBaseName(),
                                      QStringLiteral(".wav"));
    const QString target = folder + QLatin1Char('/') + name;
    QString reason;
    if (!AudioDecoder::writeWav(target, decoded.samples, decoded.sampleRate, decoded.channels,
                                &reason)) {
        QMessageBox::warning(this, tr("Importar audio"),
                             tr("No pude guardar %1: %2.").arg(target, reason));
        return;
    }
    double seconds = 0;
    if (decoded.channels > 0 && decoded.sampleRate > 0)
        seconds = double(decoded.samples.size() / decoded.channels) / decoded.sampleRate;
    const double durationBeats = project->bpm * seconds / 60.0;
    const double offsetBeats = std::floor(engine ? engine->playheadBeat() : 0);
    voiceTrackFor(*project).clips.append(voiceClip(name, offsetBeats, durationBeats));
    snapshotAndRefresh();
}

void MainWindow::toggleVoiceRecording()
{
    if (!project)
        return;
    if (!recordingVoice) {
        // A refusal was already reported through recordingFailed.
        if (!recorder->startRecording())
            return;
        recordingVoice = true;
        statusBar()->showMessage(tr("Grabando voz… tocá «Grabar voz» de nuevo para terminar."));
        // The singer hears the song; what the microphone took before the song moved has no
        // beat.
        if (engine && !engine->isPlaying()) {
            engine->play(-1);
            recorder->markTakeStart();
        }
        return;
    }

    recordingVoice = false;
    const QString folder = storage->projectFolder(currentProjectId);
    QString name;
    for (int n = 1; name.isEmpty() || QFileInfo::exists(folder + QLatin1Char('/') + name); ++n)
        name = QStringLiteral("voz_%1.wav").arg(n);
    // The playhead and the end of the take are read together: the take goes where the song
    // stood when its first frame was captured, that long before the stop.
    const double stopBeat = engine ? engine->playheadBeat() : 0;
    double leadSeconds = 0;
    const double seconds = recorder->stopRecording(folder + QLatin1Char('/') + name, &leadSeconds);
    if (engine)
        engine->pause();
    if (seconds <= 0) {
        statusBar()->showMessage(tr("La grabación quedó vacía."), kConfirmationMsecs);
        return;
    }
    const double durationBeats = project->bpm * seconds / 60.0;
    const double start = stopBeat - project->bpm * leadSeconds / 60.0;
    const double offsetBeats = start > 0 ? start : 0;
    voiceTrackFor(*project).clips.append(voiceClip(name, offsetBeats, durationBeats));
    snapshotAndRefresh();
    statusBar()->showMessage(tr("Voz grabada (%1 s).").arg(QLocale().toString(seconds, 'f', 1)),
                             kConfirmationMsecs);
}

// In the documents folder's "Zurel", named after the song.
QString MainWindow::exportProposal(const QString& suffix) const
{
    return orvane::proposedSavePath(QStringLiteral("Zurel"), project ? project->name : QString(),
                                    tr("obra"), suffix);
}

void MainWindow::exportMidi()
{
    if (!project)
        return;
    const QString path = orvane::chooseSaveFile(this, tr("Exportar MIDI"),
                                                exportProposal(QStringLiteral(".mid")),
                                                tr("MIDI (*.mid)"));
    if (path.isEmpty())
        return;
    QString error;
    if (MidiExporter::exportProject(*project, loops, instruments, path, &error))
        statusBar()->showMessage(tr("Exportado a %1").arg(path), kExportMsecs);
    else
        QMessageBox::warning(this, tr("Exportar MIDI"), tr("Falló la exportación: %1").arg(error));
}

void MainWindow::exportAudio(bool mp3)
{
    if (!project)
        return;
    if (!missingBank.isEmpty()) {
        // Without instruments the file would hold only the voices: refuse before asking.
        QMessageBox::warning(this, mp3 ? tr("Exportar MP3") : tr("Exportar WAV"),
                             tr("Falta el banco de sonidos %1: sin él no se puede exportar "
                                "audio. La exportación MIDI funciona igual.")
                                 .arg(missingBank));
        return;
    }
    const QString path = orvane::chooseSaveFile(
        this, mp3 ? tr("Exportar MP3") : tr("Exportar WAV"),
        exportProposal(mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav")),
        mp3 ? tr("MP3 (*.mp3)") : tr("WAV (*.wav)"));
    if (path.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString bank = resourcesDir() + QStringLiteral("/soundfonts/zurel_bank_gm.sf2");
    const QString voiceFolder = storage->projectFolder(currentProjectId);
    QString error;
    const bool ok = mp3 ? AudioExporter::exportMp3(*project, voiceFolder, loops, instruments, bank,
                                                   path, &error)
                        : AudioExporter::exportWav(*project, voiceFolder, loops, instruments, bank,
                                                   path, &error);
    QGuiApplication::restoreOverrideCursor();
    if (ok)
        statusBar()->showMessage(tr("Exportado a %1").arg(path), kExportMsecs);
    else
        QMessageBox::warning(this, tr("Exportar"), tr("Falló la exportación: %1").arg(error));
}

void MainWindow::moveVoiceFilesIntoProjectFolder()
{
    if (!project || currentProjectId.isEmpty())
        return;
    const QString fromFolder = storage->projectFolder(QString());
    const QString toFolder = storage->projectFolder(currentProjectId);
    QHash<QString, QString> names; // in the projects root -> in the song's folder
    QStringList failed;
    bool renamed = false;
    for (AudioTrack& voice : project->audioTracks) {
        for (AudioClip& clip : voice.clips) {
            auto known = names.constFind(clip.audioFilePath);
            if (known == names.cend()) {
                const QString from = AudioExporter::clipFilePath(fromFolder, clip.audioFilePath);
                if (from.isEmpty() || !QFileInfo(from).isFile())
                    continue;
                const QFileInfo file(clip.audioFilePath);
                const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
                QString name = freeFileName(toFolder, file.completeBaseName(), suffix);
                if (!QFile::rename(from, toFolder + QLatin1Char('/') + name)) {
                    failed.append(from);
                    name = clip.audioFilePath;
                }
                known = names.insert(clip.audioFilePath, name);
            }
            renamed = renamed || *known != clip.audioFilePath;
            clip.audioFilePath = *known;
        }
    }
    // A clash renamed a take: the saved song must name it as it is now called.
    if (renamed) {
        emit project->changed();
        if (!storage->saveProject(currentProjectId, *project))
            QMessageBox::warning(this, tr("Guardar"), tr("No pude guardar la obra."));
    }
    if (!failed.isEmpty())
        QMessageBox::warning(this, tr("Guardar"),
                             tr("No pude mover a la carpeta de la obra: %1")
                                 .arg(failed.join(QStringLiteral(", "))));
}
