// The piano roll's editing commands, its letter keys and live playing and recording.
#include "zurel/views/pianorollcanvas.h"

#include "zurel/views/noteitem.h"
#include "zurel/views/pianorollgeometry.h"
#include "zurel/views/pianorollgridview.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/model/project.h"

#include <QGraphicsScene>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

using pianoroll::nearest;

// Item data 0 holds the note's index in the block. The range check drops indexes the block does
// not have, and the result is ascending, which deleteSelectedNotes needs to remove from the back.
QList<int> PianoRollCanvas::selectedNoteIndexes(const MelodyBlock& block) const
{
    QList<int> indexes;
    for (const QGraphicsItem* item : scene->selectedItems()) {
        if (item->type() != NoteItem::Type)
            continue;
        const int index = item->data(0).toInt();
        if (index >= 0 && index < block.notes.size())
            indexes.append(index);
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

void PianoRollCanvas::addNoteAt(double beat, int pitch, double duration)
{
    MelodyBlock* block = activeBlock();
    if (!block)
        return;
    // Indexes a running gesture holds would no longer match the list.
    view->endGesture();
    NoteEvent note;
    note.pitch = pitch;
    note.startBeat = std::max(beat - block->startBeat, 0.0);
    note.durationBeats = duration;
    note.velocity = 100;
    block->notes.append(note);
    block->fitDurationToNotes(1.0);
    rebuildScene();
}

// Replaces the clipboard even when nothing is selected, which leaves it empty. Starts are shifted
// so that the earliest is 0: notes at 2 and 3.5 are kept as 0 and 1.5.
void PianoRollCanvas::copySelection()
{
    const MelodyBlock* block = activeBlock();
    if (!block)
        return;
    clipboard.clear();
    for (int index : selectedNoteIndexes(*block))
        clipboard.append(block->notes.at(index));
    if (clipboard.isEmpty())
        return;
    const double earliest =
        std::min_element(clipboard.cbegin(), clipboard.cend(), [](const auto& a, const auto& b) {
            return a.startBeat < b.startBeat;
        })->startBeat;
    for (NoteEvent& note : clipboard)
        note.startBeat -= earliest;
}

void PianoRollCanvas::pasteAtPlayhead()
{
    MelodyBlock* block = activeBlock();
    if (!block || clipboard.isEmpty() || !engine)
        return;
    const double step = snapBeats();
    // The playhead is made relative to the block and snapped: playhead 9.3, block at 8 and step
    // 0.5 give 1.5. Before the block's start it becomes 0. Snapping the offset, not each note,
    // keeps the copied rhythm.
    const double offset =
        std::max(0.0, step * nearest((engine->playheadBeat() - block->startBeat) / step));
    view->endGesture();
    scene->clearSelection();
    // Each note is taken by value, so the clipboard keeps its relative starts for the next paste.
    for (NoteEvent note : std::as_const(clipboard)) {
        note.startBeat += offset;
        block->notes.append(note);
    }
    commitEdit();
}

void PianoRollCanvas::duplicateSelection()
{
    MelodyBlock* block = activeBlock();
    if (!block)
        return;
    const QList<int> indexes = selectedNoteIndexes(*block);
    if (indexes.isEmpty())
        return;
    double first = block->notes.at(indexes.first()).startBeat;
    double last = first;
    for (int index : indexes) {
        const NoteEvent& note = block->notes.at(index);
        first = std::min(first, note.startBeat);
        last = std::max(last, note.startBeat + note.durationBeats);
    }
    const double step = snapBeats();
    // Rounded up to whole steps so that the copies never start before the originals end: notes
    // from 1 to 2.25 with step 0.5 shift by 1.5, and the first copy starts at 2.5.
    const double shift = std::ceil((last - first) / step) * step;
    view->endGesture();
    // Copies are appended at the end, so the indexes collected above stay right throughout the
    // loop.
    for (int index : indexes) {
        NoteEvent copy = block->notes.at(index);
        copy.startBeat += shift;
        block->notes.append(copy);
    }
    commitEdit();
}

void PianoRollCanvas::deleteSelectedNotes()
{
    MelodyBlock* block = activeBlock();
    if (!block)
        return;
    const QList<int> indexes = selectedNoteIndexes(*block);
    if (indexes.isEmpty())
        return;
    view->endGesture();
    // Last first, so earlier removals do not shift the later indexes.
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it)
        block->notes.removeAt(*it);
    commitEdit();
}

// Sorting can change every note's index, so indexes taken before this call must not be used after
// it. The scene is not rebuilt here; that follows from Project::changed.
void PianoRollCanvas::commitEdit()
{
    if (MelodyBlock* block = activeBlock()) {
        block->sortNotes();
        block->fitDurationToNotes(1.0);
    }
    emit edited();
}

// Octave 4 puts C at 60 and A at 69. Sharp adds one semitone to any letter, so B becomes 72, the C
// above, and E gives the same pitch as F. Other keys return -1.
int PianoRollCanvas::keyLetterToPitch(int key, bool sharp) const
{
    int pitchClass = -1;
    switch (key) {
    case Qt::Key_A: pitchClass = 9; break;
    case Qt::Key_B: pitchClass = 11; break;
    case Qt::Key_C: pitchClass = 0; break;
    case Qt::Key_D: pitchClass = 2; break;
    case Qt::Key_E: pitchClass = 4; break;
    case Qt::Key_F: pitchClass = 5; break;
    case Qt::Key_G: pitchClass = 7; break;
    default: return -1;
    }
    return std::clamp(pitchClass + (sharp ? 1 : 0) + 12 * (octave + 1), 0, 127);
}

void PianoRollCanvas::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Handled before the auto-repeat check, so a held arrow goes on scrolling while other held
    // keys act once.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        scrollToTopPitch(topPitch + (key == Qt::Key_Up ? 1 : -1), true);
        return;
    }
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        deleteSelectedNotes();
        return;
    }
    if (!ctrl && (key == Qt::Key_X || key == Qt::Key_Z)) {
        // Applies to later key presses only; a key already down keeps the pitch stored for it in
        // heldKeys.
        octave = std::clamp(octave + (key == Qt::Key_X ? 1 : -1), 1, 7);
        return;
    }
    if (ctrl && key == Qt::Key_C) {
        copySelection();
        return;
    }
    if (ctrl && key == Qt::Key_V) {
        pasteAtPlayhead();
        return;
    }
    if (ctrl && key == Qt::Key_D) {
        duplicateSelection();
        return;
    }
    if (ctrl || (modifiers & Qt::AltModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int pitch = keyLetterToPitch(key, modifiers & Qt::ShiftModifier);
    if (pitch < 0 || heldKeys.contains(key)) {
        QWidget::keyPressEvent(event);
        return;
    }
    heldKeys.insert(key, pitch);
    liveNoteOn(pitch);
}

// Releases the pitch stored at the press instead of working it out again: the octave or Shift may
// have changed since, and the first pitch would go on sounding.
void PianoRollCanvas::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    const auto held = heldKeys.constFind(event->key());
    if (held == heldKeys.cend()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    const int pitch = held.value();
    heldKeys.erase(held);
    liveNoteOff(pitch);
}

void PianoRollCanvas::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    releaseHeldKeys();
}

void PianoRollCanvas::releaseHeldKeys()
{
    // Released as their key-ups would have: silenced, and a recorded note written.
    const QList<int> pitches = heldKeys.values();
    // Emptied before the releases, because these can emit edited() and should not find keys still
    // marked as held.
    heldKeys.clear();
    for (int pitch : pitches)
        liveNoteOff(pitch);
    // Must come after the loop, which needs the starts to write the notes. It also drops starts
    // from the on-screen keyboard, so those keys write no note on release.
    recordingStarts.clear();
}

// Sounds the pitch in any case, but notes a start for recording only during playback. The start is
// an absolute beat snapped to the grid. If the pitch already has one, as with F after Shift+E, the
// first start stays.
void PianoRollCanvas::liveNoteOn(int pitch)
{
    if (!project || activeTrack < 0 || activeTrack >= project->tracks.size() || !engine)
        return;
    engine->previewNoteOn(pitch, activeInstrumentId(), 100);
    if (engine->isPlaying() && !recordingStarts.contains(pitch)) {
        const double step = snapBeats();
        recordingStarts.insert(pitch, step * nearest(engine->playheadBeat() / step));
    }
}

// Silences the pitch and, if it has a recorded start, writes the note. The engine is told first,
// so the sound stops even when nothing was recorded.
void PianoRollCanvas::liveNoteOff(int pitch)
{
    if (engine)
        engine->previewNoteOff(pitch);
    const auto recorded = recordingStarts.constFind(pitch);
    if (recorded == recordingStarts.cend())
        return;
    // Copied out before the erase, which makes the iterator invalid.
    const double start = recorded.value();
    recordingStarts.erase(recorded);
    if (!engine || !project)
        return;
    const double step = snapBeats();
    // At least one step long: from 4 to 5.3 with step 0.5 gives 1.5, while a short tap from 4 to
    // 4.1 rounds to 0 and is raised to 0.5. A playhead that jumped back also gives one step.
    const double length =
        std::max(step, step * nearest((engine->playheadBeat() - start) / step));
    addNoteAt(start, pitch, length);
    commitEdit();
}
