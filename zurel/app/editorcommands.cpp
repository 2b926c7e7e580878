/*
 * Edits the track lists of the session's song: adds and removes tracks and appends loop blocks to
 * accompaniment tracks. Each command asks the session for the current project and does nothing
 * when there is none. Changes are made directly on the project and then closed with
 * snapshotAndRefresh(); adding and removing a track also set the arranger's selection afterwards.
 * placeLoop() looks up the content and fills in a block, then hands over to handleLoopChosen(),
 * which settles the track and the start.
 */
#include "zurel/app/editorcommands.h"

#include "zurel/app/newtrack.h"
#include "zurel/app/songsession.h"
#include "zurel/app/statustimes.h"

#include "zurel/audio/audioformat.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/loopblock.h"
#include "zurel/model/project.h"
#include "zurel/views/trackarranger.h"
#include "zurel/views/variationbutton.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

#include <cmath>

namespace {

// Melody and accompaniment tracks together; voice tracks do not count.
constexpr int kMaxNoteTracks = audioformat::kMaxNoteTracks;

// The track's own layerId wins. A track without one is judged by its first loop block, and a track
// with neither gives an empty string.
QString layerOf(const Track& track)
{
    if (!track.layerId.isEmpty())
        return track.layerId;
    return track.loopBlocks.isEmpty() ? QString() : track.loopBlocks.first().layerId;
}

} // namespace

EditorCommands::EditorCommands(SongSession* session, LoopLibrary* loops, PlaybackEngine* engine,
                               TrackArranger* arranger, QMainWindow* window)
    : QObject(window), m_session(session), m_loops(loops), m_engine(engine), m_arranger(arranger),
      m_window(window)
{
}

void EditorCommands::addTrack()
{
    Project* project = m_session->project();
    if (!project)
        return;
    // Melody and accompaniment tracks share this list, so both count towards the limit. When it is
    // reached the song stays unchanged and no undo step is made.
    if (project->tracks.size() >= kMaxNoteTracks) {
        QMessageBox::information(m_window, tr("Zurels"),
                                 tr("Se alcanzó el máximo de %1 zurels de notas.").arg(kMaxNoteTracks));
        return;
    }
    const Track track = newNoteTrack(tr("Zurel %1").arg(project->tracks.size() + 1),
                                     QStringLiteral("gm_piano"));
    // Melody tracks stay above the accompaniment tracks.
    int index = 0;
    // Stops at the first accompaniment track or at the end of the list: with two melody tracks
    // followed by three accompaniment tracks, the new one gets index 2.
    while (index < project->tracks.size() && !project->tracks.at(index).isAccompaniment)
        ++index;
    project->tracks.insert(index, track);
    m_session->snapshotAndRefresh();
    m_arranger->selectNoteTrack(index, false);
}

void EditorCommands::removeSelectedTrack()
{
    Project* project = m_session->project();
    if (!project)
        return;
    // A negative value means that no voice track is selected; the active note track is then the
    // one to remove.
    const int voice = m_arranger->selectedAudioTrack;
    if (voice >= 0) {
        // The take files stay on disk, so undo can bring the track back whole.
        if (voice < project->audioTracks.size())
            project->audioTracks.removeAt(voice);
    } else {
        const int note = m_arranger->activeNoteTrack;
        if (note < 0 || note >= project->tracks.size())
            return;
        project->tracks.removeAt(note);
    }
    m_session->snapshotAndRefresh();
    // A removal shifts the indexes behind it, so the selection goes back to the first note track,
    // or to -1 when no note track is left.
    m_arranger->selectNoteTrack(project->tracks.isEmpty() ? -1 : 0, false);
}

void EditorCommands::handleLoopChosen(const LoopBlock& block, const QString& instrumentId,
                                      const QString& suggestedTrackName)
{
    Project* project = m_session->project();
    if (!project)
        return;
    int target = -1;
    // The condition on target ends the search at the first match. A melody track is passed over
    // even if its layer is the same.
    for (int i = 0; i < project->tracks.size() && target < 0; ++i) {
        const Track& track = project->tracks.at(i);
        if (track.isAccompaniment && layerOf(track) == block.layerId)
            target = i;
    }
    if (target < 0) {
        // A loaded song may hold more tracks than the editor makes: it is full as well.
        if (project->tracks.size() >= kMaxNoteTracks) {
            QMessageBox::information(m_window, tr("Zurels"), tr("No quedan zurels libres."));
            return;
        }
        Track track = newNoteTrack(suggestedTrackName, instrumentId);
        track.isAccompaniment = true;
        project->tracks.append(track);
        target = int(project->tracks.size()) - 1;
    }
    // Taken only after the append above, which may move the list's elements and would leave an
    // earlier reference dangling.
    Track& track = project->tracks[target];
    // A track that was matched through its first block gets the layer written down, so it still
    // matches once that block is gone.
    if (track.layerId.isEmpty())
        track.layerId = block.layerId;

    LoopBlock placed = block;
    const double beatsPerBar = project->timeSignature.barLength();
    if (placed.startBeat < 0) {
        // With 4-beat bars a playhead at beat 9.5 gives floor(2.375) * 4 = 8, the start of the
        // third bar, and the message below says bar 3. Without an engine the block starts at beat
        // 0.
        const double beat = m_engine ? m_engine->playheadBeat() : 0;
        placed.startBeat = std::floor(beat / beatsPerBar) * beatsPerBar;
    }
    track.loopBlocks.append(placed);
    const QString trackName = track.name;
    m_session->snapshotAndRefresh();
    // One pass: a track name holding "%4" stays as it is.
    m_window->statusBar()->showMessage(
        tr("%1 %2 agregada a «%3» en el compás %4.")
            .arg(VariationButton::sectionDisplayName(placed.section),
                 QString::number(placed.variantIndex), trackName,
                 QString::number(int(placed.startBeat / beatsPerBar) + 1)),
        statustimes::kConfirmationMsecs);
}

void EditorCommands::placeLoop(const QString& rhythmId, const QString& layerId, int section,
                               int variantIndex, double startBeat)
{
    if (!m_session->project() || !m_loops)
        return;
    const LoopVariant* variant = m_loops->findVariant(layerId, LoopSection(section), variantIndex);
    const LoopLayer* layer = m_loops->findLayer(layerId);
    const Rhythm* rhythm = m_loops->findRhythm(rhythmId);
    // One failed lookup is enough to drop the request: the block needs the variant's length, the
    // rhythm's bar and the layer's instrument.
    if (!variant || !layer || !rhythm)
        return;
    LoopBlock block;
    // A negative start becomes 0 here, because handleLoopChosen() would read it as a request for
    // the bar under the playhead.
    block.startBeat = startBeat > 0 ? startBeat : 0;
    // The bar length is the rhythm's, not the song's: a 2-bar variant of a rhythm with 4-beat bars
    // lasts 8 beats.
    block.durationBeats = rhythm->timeSignature.barLength() * variant->durationBars;
    block.rhythmId = rhythmId;
    block.layerId = layerId;
    block.section = LoopSection(section);
    block.variantIndex = variantIndex;
    const QString instrumentId = layer->instrumentId;
    handleLoopChosen(block, instrumentId, tr("%1 · %2").arg(rhythm->displayName, layer->label));
}
