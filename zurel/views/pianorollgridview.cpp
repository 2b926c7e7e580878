/*
 * Turns mouse and wheel input on the note grid into edits of the canvas's active block. A press
 * picks a drag mode and records its starting state, moves write new values straight into the block
 * and rebuild the scene, and the release commits once if something was modified. Moves and resizes
 * are computed from copies of the notes taken at the press, so notes are tracked by index into the
 * block. The wheel zooms or scrolls depending on the modifiers held.
 */
#include "zurel/views/pianorollgridview.h"

#include "zurel/views/noteitem.h"
#include "zurel/views/pianorollbackground.h"
#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/pianorollgeometry.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/model/melodyblock.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace pianoroll;

namespace {

// Measured in screen pixels, so the grab zone feels the same at every zoom.
constexpr double kResizeEdgePixels = 6.0;

} // namespace

PianoRollGridView::PianoRollGridView(PianoRollCanvas* canvas, QWidget* parent)
    : FocusFramedView(parent)
    , canvas(canvas)
{
    setRenderHint(QPainter::Antialiasing, false);
    // Keeps the scene point under the cursor in place when the zoom changes.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without tracking, moves arrive only while a button is down, and the resize cursor would not
    // show on hover.
    setMouseTracking(true);
    // No frame: the keyboard beside the grid uses viewport y as its own.
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Walks the items topmost first and skips other types, so an item lying over a note does not hide
// it. The type check is what makes the cast valid.
NoteItem* PianoRollGridView::noteItemAt(const QPointF& scenePos) const
{
    if (!scene())
        return nullptr;
    const QList<QGraphicsItem*> items =
        scene()->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem* item : items) {
        if (item->type() == NoteItem::Type)
            return static_cast<NoteItem*>(item);
    }
    return nullptr;
}

bool PianoRollGridView::onResizeEdge(const NoteItem* item, const QPointF& scenePos) const
{
    // Dividing by the horizontal scale turns pixels into scene units: 6 at scale 1, 3 at scale 2.
    // A note narrower than 6 pixels is all edge.
    return scenePos.x() > item->rect().right() - kResizeEdgePixels / transform().m11();
}

// Applies the total offset since the press to the original values, so dragging back restores a
// note that had been stopped at a pitch limit or at the block's start. Each note is limited
// separately.
void PianoRollGridView::applyMoveDelta(double beats, int pitches)
{
    MelodyBlock* block = canvas->activeBlock();
    if (!block)
        return;
    for (const auto& [index, original] : std::as_const(dragOriginals)) {
        if (index < 0 || index >= block->notes.size())
            continue;
        NoteEvent& note = block->notes[index];
        // Added in 64 bits so that an extreme offset cannot overflow before the clamp.
        note.pitch = int(std::clamp<qint64>(qint64(original.pitch) + pitches, kBottomPitch,
                                            kTopPitch));
        note.startBeat = std::max(original.startBeat + beats, 0.0);
    }
}

void PianoRollGridView::applyResizeDelta(double beats)
{
    MelodyBlock* block = canvas->activeBlock();
    if (!block)
        return;
    const double step = canvas->snapBeats();
    for (const auto& [index, original] : std::as_const(dragOriginals)) {
        if (index < 0 || index >= block->notes.size())
            continue;
        // Snaps the resulting length, not the offset: at step 0.5, a length of 0.75 dragged by 0.5
        // becomes 1.5. One step is the minimum.
        block->notes[index].durationBeats =
            std::max(step, nearest((original.durationBeats + beats) / step) * step);
    }
}

// Drops a gesture without committing; values already written to the block stay there. A rubber
// band is left to its own release, and a sounding preview note is stopped while its pitch is still
// known.
void PianoRollGridView::endGesture()
{
    if (mode == NoteDragMode::RubberBand || mode == NoteDragMode::None)
        return;
    if (mode == NoteDragMode::DrawNote && canvas->engine)
        canvas->engine->previewNoteOff(drawPitch);
    mode = NoteDragMode::None;
    dragOriginals.clear();
    drawIndex = -1;
    drawPitch = -1;
    modified = false;
}

void PianoRollGridView::mousePressEvent(QMouseEvent* event)
{
    MelodyBlock* block = canvas->project ? canvas->activeBlock() : nullptr;
    if (!block) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPointF s = mapToScene(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        if (NoteItem* note = noteItemAt(s)) {
            // Adds the note to the selection, so any other selected notes are deleted with it.
            note->setSelected(true);
            canvas->deleteSelectedNotes();
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // Set before the base class sees the press, because that is when it starts the band.
        setDragMode(QGraphicsView::RubberBandDrag);
        mode = NoteDragMode::RubberBand;
        QGraphicsView::mousePressEvent(event);
        return;
    }
    NoteItem* pressed = noteItemAt(s);
    if (!pressed) {
        pressOnEmptyGrid(s);
        return;
    }
    pressScenePos = s;
    // Pressing a note that is already selected keeps the selection, so a group can be dragged by
    // any of its notes.
    if (!pressed->isSelected()) {
        if (!(event->modifiers() & Qt::ControlModifier))
            scene()->clearSelection();
        pressed->setSelected(true);
    }
    dragOriginals.clear();
    for (const QGraphicsItem* item : scene()->selectedItems()) {
        if (item->type() != NoteItem::Type)
            continue;
        // Data slot 0 holds the note's index in the block.
        const int index = item->data(0).toInt();
        if (index >= 0 && index < block->notes.size())
            dragOriginals.append({index, block->notes.at(index)});
    }
    modified = false;
    // The pressed note alone decides between resize and move; the choice then applies to the whole
    // selection.
    mode = onResizeEdge(pressed, s) ? NoteDragMode::Resize : NoteDragMode::Move;
}

void PianoRollGridView::pressOnEmptyGrid(const QPointF& s)
{
    scene()->clearSelection();
    const double step = canvas->snapBeats();
    const double row = std::floor(s.y() / kRowHeight);
    // Rounds down to the grid cell under the cursor: x 100 at step 0.5 gives beat 1.5.
    const double beat = std::floor((s.x() / kBeatWidth) / step) * step;
    if (!(row >= 0 && row < kRowCount) || beat < 0)
        return;
    const int pitch = kTopPitch - int(row);
    canvas->addNoteAt(beat, pitch, step);
    const MelodyBlock* block = canvas->activeBlock();
    // Relies on the added note being last in the block. The draw state is set only after the add
    // has returned.
    drawIndex = int(block->notes.size()) - 1;
    // Measured from where the note really starts: a press left of the block puts it at
    // the block's start.
    drawStartBeat = block->startBeat + block->notes.at(drawIndex).startBeat;
    drawPitch = pitch;
    mode = NoteDragMode::DrawNote;
    modified = true;
    if (canvas->engine)
        canvas->engine->previewNoteOn(pitch, canvas->activeInstrumentId(), 100);
}

void PianoRollGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF s = mapToScene(event->position().toPoint());
    const double step = canvas->snapBeats();
    switch (mode) {
    case NoteDragMode::None:
    case NoteDragMode::RubberBand: {
        const NoteItem* hovered = noteItemAt(s);
        viewport()->setCursor(hovered && onResizeEdge(hovered, s) ? Qt::SizeHorCursor
                                                                  : Qt::ArrowCursor);
        // The base class needs these moves to stretch the rubber band.
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    case NoteDragMode::DrawNote: {
        MelodyBlock* block = canvas->activeBlock();
        if (block && drawIndex >= 0 && drawIndex < block->notes.size()) {
            // Rounds up so the note covers the cell under the cursor: from beat 2 at step 0.5, x
            // 180 gives one beat. Left of the start it stays one step long.
            block->notes[drawIndex].durationBeats = std::max(
                step, std::ceil((s.x() / kBeatWidth - drawStartBeat) / step) * step);
        }
        break;
    }
    case NoteDragMode::Move:
        // Measured from the press, so rounding does not build up between events. At step 0.5, 20
        // units right is one step and 10 is none. The row count is negated because y grows
        // downward.
        applyMoveDelta(step * nearest((s.x() - pressScenePos.x()) / kBeatWidth / step),
                       -int(nearest((s.y() - pressScenePos.y()) / kRowHeight)));
        modified = true;
        break;
    case NoteDragMode::Resize:
        applyResizeDelta(step * nearest((s.x() - pressScenePos.x()) / kBeatWidth / step));
        modified = true;
        break;
    }
    canvas->rebuildScene();
}

void PianoRollGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (mode == NoteDragMode::RubberBand) {
        // The base class must finish the band while the drag mode is still set.
        QGraphicsView::mouseReleaseEvent(event);
        setDragMode(QGraphicsView::NoDrag);
        mode = NoteDragMode::None;
        return;
    }
    if (mode == NoteDragMode::None) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    const bool changed = modified;
    if (mode == NoteDragMode::DrawNote && canvas->engine)
        canvas->engine->previewNoteOff(drawPitch);
    mode = NoteDragMode::None;
    dragOriginals.clear();
    drawIndex = -1;
    drawPitch = -1;
    modified = false;
    // Reset first: the edit's rebuild must find no gesture left to end.
    if (changed)
        canvas->commitEdit();
}

void PianoRollGridView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    QScrollBar* horizontal = horizontalScrollBar();
    if (ctrl && !shift) {
        canvas->zoomHorizontal(delta.y() > 0 ? 1.15 : 1.0 / 1.15);
    } else if (ctrl) {
        canvas->zoomVertical(delta.y() > 0 ? 1.15 : 1.0 / 1.15);
    } else if (!shift) {
        // The larger axis wins, so a slightly slanted touchpad swipe scrolls one way only.
        if (std::abs(delta.x()) <= std::abs(delta.y()))
            canvas->wheelNotes(delta.y());
        else
            horizontal->setValue(horizontal->value() - delta.x());
    } else {
        // Some platforms already report a Shift turn on the x axis, so y is only the fallback.
        horizontal->setValue(horizontal->value() - (delta.x() != 0 ? delta.x() : delta.y()));
    }
    event->accept();
}

void PianoRollGridView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The row fit depends on the viewport's height, so it is redone after the base class has
    // handled the new size.
    canvas->applyVerticalFit();
}

void PianoRollGridView::drawBackground(QPainter* painter, const QRectF& rect)
{
    paintPianoRollBackground(painter, rect, canvas->project, canvas->snapBeats());
}
