/*
 * Turns mouse, wheel and drop input on the arrangement grid into selection changes, block edits
 * and signals, and paints the lanes and grid lines behind the blocks. A press on a block starts a
 * gesture, moves write the new start or length straight into the project and rebuild the scene,
 * and the release ends the gesture and emits edited(). The held block is remembered by its
 * BlockKey, not by pointer, because a rebuild may replace the items. Lanes, snap step, bar length
 * and the project come from TrackArranger; without a project, presses go to the base view and
 * drops are refused.
 */
#include "zurel/views/arrangergridview.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/model/project.h"
#include "zurel/views/arrangercolors.h"
#include "zurel/views/trackarranger.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsScene>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QString kLoopMimeType = QStringLiteral("application/x-zurel-loop");
constexpr double kWheelZoomStep = 1.15;
// Measured on screen, not in scene units; startGesture divides it by the zoom.
constexpr int kResizeZonePixels = 7;

// A dragged loop variation, as the loop browser writes it.
struct LoopDrop
{
    QString rhythmId;
    QString layerId;
    LoopSection section = LoopSection::Normal;
    int variantIndex = 1;
};

// Missing or mistyped fields don't fail: the ids become empty strings, and section and
// variantIndex keep the defaults of LoopDrop.
LoopDrop readLoopDrop(const QJsonObject& object)
{
    LoopDrop drop;
    drop.rhythmId = object.value(QStringLiteral("rhythmId")).toString();
    drop.layerId = object.value(QStringLiteral("layerId")).toString();
    const QJsonValue index = object.value(QStringLiteral("variantIndex"));
    // Accepts whole numbers only, so 2.5 leaves the default 1. The bound comes before the cast
    // because converting a double outside the range of int is undefined.
    if (index.isDouble() && index.toDouble() == std::floor(index.toDouble())
        && std::abs(index.toDouble()) <= 1e9)
        drop.variantIndex = int(index.toDouble());
    // Exact words only: the payload is ours, a different spelling is not a section.
    const QString section = object.value(QStringLiteral("section")).toString();
    if (section == QLatin1String("Intro"))
        drop.section = LoopSection::Intro;
    else if (section == QLatin1String("Intermedio"))
        drop.section = LoopSection::Intermedio;
    else if (section == QLatin1String("Final"))
        drop.section = LoopSection::Final;
    return drop;
}

bool inRange(int i, qsizetype size)
{
    return i >= 0 && i < size;
}

// The start and length fields of a block in the song, or nulls when it is gone.
struct BlockSpan
{
    // Both point into the project's own block, so writing through them edits the song. Use them at
    // once: a change to the block lists can leave them dangling.
    double* start = nullptr;
    double* length = nullptr;
};

// Checks both indices before touching a list, since a key can outlive its block. For audio,
// key.track counts in audioTracks, otherwise in tracks. Chords have no span here and give nulls.
BlockSpan spanOf(Project& project, const BlockKey& key)
{
    switch (key.kind) {
    case BlockKind::Melody:
        if (inRange(key.track, project.tracks.size())
            && inRange(key.index, project.tracks[key.track].melodyBlocks.size())) {
            MelodyBlock& b = project.tracks[key.track].melodyBlocks[key.index];
            return {&b.startBeat, &b.durationBeats};
        }
        break;
    case BlockKind::Loop:
        if (inRange(key.track, project.tracks.size())
            && inRange(key.index, project.tracks[key.track].loopBlocks.size())) {
            LoopBlock& b = project.tracks[key.track].loopBlocks[key.index];
            return {&b.startBeat, &b.durationBeats};
        }
        break;
    case BlockKind::Audio:
        if (inRange(key.track, project.audioTracks.size())
            && inRange(key.index, project.audioTracks[key.track].clips.size())) {
            AudioClip& c = project.audioTracks[key.track].clips[key.index];
            return {&c.offsetBeats, &c.durationBeats};
        }
        break;
    case BlockKind::Chord:
        break;
    }
    return {};
}

} // namespace

// Returns the lines from about one step left of the range to one step right of it, never before
// beat 0. With edges at beats 5.3 and 8, step 1 and 4-beat bars: first is floor(4.3) = 4, last is
// 9, so beats 4 to 9 come back, with 4 and 8 marked as bars.
QList<GridLine> arrangerGridLines(double leftX, double rightX, double step, double barBeats)
{
    QList<GridLine> lines;
    // Written as negations so that NaN is rejected too; a step of zero would keep the loop from
    // advancing.
    if (!(step > 0.0) || !(barBeats > 0.0))
        return lines;
    const double ppb = TrackArranger::kPixelsPerBeat;
    const double first = std::floor(std::max(0.0, leftX / ppb - step) / step) * step;
    const double last = rightX / ppb + step;
    // Counted in whole steps, so long songs gather no rounding drift.
    for (long n = 0;; ++n) {
        const double b = first + double(n) * step;
        if (b > last)
            break;
        // The small nudge catches a beat that rounding left just below a bar: 3.999999999999 would
        // otherwise leave a remainder near 4 instead of near 0.
        lines.append({b, std::fmod(b + 1e-9, barBeats) < 1e-6});
    }
    return lines;
}

ArrangerGridView::ArrangerGridView(TrackArranger* arranger, QWidget* parent)
    : FocusFramedView(parent)
    , arranger(arranger)
{
    // A scene smaller than the viewport would otherwise be centred.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // No frame: beat 0 of the grid lines up with the ruler and the lane headers.
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void ArrangerGridView::sceneRebuilt()
{
    // A rebuild from outside can shift indices, so held might name a different block. The rebuild
    // that a drag step causes itself must keep the gesture alive.
    if (!rebuildingForDrag)
        endGesture();
}

QPointF ArrangerGridView::scenePosOf(const QPointF& viewPos) const
{
    return mapToScene(QPoint(int(std::lround(viewPos.x())), int(std::lround(viewPos.y()))));
}

// Returns the topmost block at the point, looking past other kinds of item drawn over it, or null.
BlockItem* ArrangerGridView::blockAt(const QPointF& scenePos) const
{
    const QList<QGraphicsItem*> hits =
        scene()->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem* item : hits) {
        if (item->type() == BlockItem::Type)
            return static_cast<BlockItem*>(item);
    }
    return nullptr;
}

void ArrangerGridView::mousePressEvent(QMouseEvent* event)
{
    if (!arranger->project) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPointF p = scenePosOf(event->position());
    BlockItem* block = blockAt(p);
    // Key and lane are copied before any selection call, because a rebuild there can invalidate
    // both the item and the pointer into the lanes.
    const BlockKey key = block ? block->key() : BlockKey{};
    const LaneInfo* lanePointer = arranger->laneAtY(p.y());
    const bool hasLane = lanePointer != nullptr;
    const LaneInfo lane = hasLane ? *lanePointer : LaneInfo{};

    if (hasLane && lane.kind == LaneKind::NoteTrackLane)
        arranger->selectNoteTrack(lane.index, event->modifiers() & Qt::ControlModifier);
    else if (hasLane && lane.kind == LaneKind::AudioTrackLane)
        arranger->selectAudioTrack(lane.index);
    // Whoever answered the selection may have rebuilt the scene.
    if (block)
        block = arranger->findBlockItem(key);

    const bool onChordLane = hasLane && lane.kind == LaneKind::ChordLane;
    const double step = arranger->snapBeats();
    // Rounds down to the snap step under the pointer: beat 5.7 with step 0.5 gives 5.5.
    const double menuBeat = std::floor(p.x() / TrackArranger::kPixelsPerBeat / step) * step;
    const QPoint globalPos = event->globalPosition().toPoint();

    if (event->button() == Qt::RightButton) {
        if (block)
            arranger->deleteItem(block);
        else if (onChordLane)
            arranger->openHarmonyMenu(menuBeat, globalPos);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (block) {
            startGesture(block, p);
            event->accept();
        } else if (onChordLane) {
            arranger->openHarmonyMenu(menuBeat, globalPos);
            event->accept();
        } else {
            scene()->clearSelection();
            QGraphicsView::mousePressEvent(event);
        }
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

// Records the block's state at the press, which each later move starts from. Expects a project,
// which mousePressEvent has checked.
void ArrangerGridView::startGesture(BlockItem* block, const QPointF& scenePos)
{
    scene()->clearSelection();
    block->setSelected(true);
    held = block->key();
    moved = false;
    pressScenePos = scenePos;
    const BlockSpan span = spanOf(*arranger->project, held);
    startAtPress = span.start ? *span.start : 0.0;
    durationAtPress = span.length ? *span.length : 0.0;
    // Dividing by the horizontal scale keeps the zone equally wide on screen: at zoom 2 it is 3.5
    // scene units, still 7 pixels.
    const double zone = kResizeZonePixels / transform().m11();
    const bool nearRightEnd = scenePos.x() > block->sceneBoundingRect().right() - zone;
    // A chord gets Move, but mouseMoveEvent swallows its moves without changing anything.
    mode = nearRightEnd && held.kind != BlockKind::Chord ? BlockDragMode::Resize
                                                         : BlockDragMode::Move;
}

void ArrangerGridView::endGesture()
{
    mode = BlockDragMode::None;
    held = BlockKey{};
    moved = false;
}

void ArrangerGridView::mouseMoveEvent(QMouseEvent* event)
{
    if (mode == BlockDragMode::None || !arranger->project) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (held.kind == BlockKind::Chord)
        return;
    const BlockSpan span = spanOf(*arranger->project, held);
    // The block vanished during the drag, so there is nothing left to edit.
    if (!span.start) {
        endGesture();
        return;
    }
    const double step = arranger->snapBeats();
    const double x = scenePosOf(event->position()).x();
    // Whole snap steps since the press, not since the last move, so rounding doesn't build up.
    // With step 1, a drag of 2.6 beats gives 3 and moves a block from beat 0.5 to 3.5: its offset
    // from the grid is kept.
    const double delta =
        std::round((x - pressScenePos.x()) / TrackArranger::kPixelsPerBeat / step);
    // A move stops at beat 0, and a resize leaves at least one step of length.
    if (mode == BlockDragMode::Move)
        *span.start = std::max(0.0, startAtPress + delta * step);
    else
        *span.length = std::max(step, durationAtPress + delta * step);
    moved = true;

    const BlockKey key = held;
    // Lets sceneRebuilt tell this rebuild from a foreign one; it must be cleared straight
    // afterwards.
    rebuildingForDrag = true;
    arranger->rebuildScene();
    rebuildingForDrag = false;
    // Looked up again by key, since the selection mark belongs to the item and the rebuild may
    // have replaced it.
    if (BlockItem* again = arranger->findBlockItem(key))
        again->setSelected(true);
    else
        endGesture();
}

void ArrangerGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (mode == BlockDragMode::None) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    // Saved first because endGesture clears it. The gesture ends before edited() goes out, so
    // listeners that rebuild the scene find no drag in progress.
    const bool wasMoved = moved;
    endGesture();
    // The shell's answer (snapshot, Project::changed) rebuilds the scene.
    if (wasMoved)
        emit arranger->edited();
    event->accept();
}

void ArrangerGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QList<QGraphicsItem*> hits = scene()->items(scenePosOf(event->position()),
                                                      Qt::IntersectsItemShape,
                                                      Qt::DescendingOrder);
    // Searches the whole stack for a melody block, so one lying under another kind of block still
    // opens.
    for (QGraphicsItem* item : hits) {
        if (item->type() != BlockItem::Type)
            continue;
        auto* block = static_cast<BlockItem*>(item);
        if (block->kind == BlockKind::Melody) {
            event->accept();
            emit arranger->openMelodyBlock(block->track, block->index);
            return;
        }
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void ArrangerGridView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // The two factors are inverses, so one notch in and one notch out restore the zoom unless
    // zoomHorizontal limits it.
    arranger->zoomHorizontal(event->angleDelta().y() > 0 ? kWheelZoomStep
                                                         : 1.0 / kWheelZoomStep);
    event->accept();
}

void ArrangerGridView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(kLoopMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Repeats the format test because the base class would otherwise offer the move to the scene,
// which can refuse it.
void ArrangerGridView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(kLoopMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ArrangerGridView::dropEvent(QDropEvent* event)
{
    const QJsonObject object =
        QJsonDocument::fromJson(event->mimeData()->data(kLoopMimeType)).object();
    // Malformed JSON, or JSON that is not an object, also ends up as an empty object here.
    if (object.isEmpty() || !arranger->project) {
        event->ignore();
        return;
    }
    const double barBeats = arranger->beatsPerBar();
    const double x = scenePosOf(event->position()).x();
    // Snaps to the start of the bar under the pointer, not to the snap step: beat 9.5 in 4-beat
    // bars is bar 2, so the loop starts at beat 8. Left of the song it becomes 0.
    const double bar = std::floor(x / TrackArranger::kPixelsPerBeat / barBeats);
    const double start = std::max(0.0, bar * barBeats);
    const LoopDrop drop = readLoopDrop(object);
    emit arranger->loopDropped(drop.rhythmId, drop.layerId, drop.section, drop.variantIndex,
                               start);
    event->acceptProposedAction();
}

// Paints back to front: base colour, lane bands with their separators, then grid lines, which
// would vanish under the bands if drawn earlier.
void ArrangerGridView::drawBackground(QPainter* painter, const QRectF& rect)
{
    const CanvasColors& colours = canvasColors();
    painter->fillRect(rect, colours[CanvasColor::ArrangerBackground]);
    if (!arranger->project)
        return;

    QPen separator(colours[CanvasColor::LaneSeparator], 0);
    separator.setCosmetic(true);
    const QColor section = arrangerSectionColor();
    for (const LaneInfo& lane : arranger->lanes) {
        QColor band;
        if (lane.kind == LaneKind::ChordLane)
            band = colours[CanvasColor::ChordLane];
        else if (lane.kind == LaneKind::SectionHeader)
            band = section;
        else
            band = colours[(lane.index % 2 != 0) ? CanvasColor::OddLane : CanvasColor::EvenLane];
        // Spans the exposed width only, while top and height come from the lane, so neighbouring
        // partial repaints fit together.
        painter->fillRect(QRectF(rect.left(), lane.top, rect.width(), lane.height), band);
        const double bottom = lane.top + lane.height;
        painter->setPen(separator);
        painter->drawLine(QPointF(rect.left(), bottom), QPointF(rect.right(), bottom));
    }

    QPen beatPen(colours[CanvasColor::BeatLine], 0);
    beatPen.setCosmetic(true);
    // Cosmetic, so bar lines stay 2 pixels wide at any zoom.
    QPen barPen(colours[CanvasColor::BarLine], 2);
    barPen.setCosmetic(true);
    // The extra step on either side also covers a line just outside the exposed area whose width
    // reaches into it.
    const QList<GridLine> lines = arrangerGridLines(rect.left(), rect.right(),
                                                    arranger->snapBeats(), arranger->beatsPerBar());
    for (const GridLine& line : lines) {
        painter->setPen(line.isBar ? barPen : beatPen);
        const double x = line.beat * TrackArranger::kPixelsPerBeat;
        painter->drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    }
}
