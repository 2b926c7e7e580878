/*
 * Runs each mouse gesture as a small state machine: a press chooses the mode, moves apply it, and
 * the release records the edit and returns to Idle. Move, scale and rotate gestures start by
 * storing the selected shapes' transforms and their common rectangle, and every mouse move
 * recomputes the result from that snapshot. While a path's anchors are being edited, presses,
 * double-clicks and keys go to the anchor editor instead, and the mode mirrors the grip it
 * reports.
 */
#include "fendra/editor/selectiontool.h"

#include "fendra/editor/tool.h"
#include "fendra/editor/toolcontext.h"
#include "fendra/editor/toolview.h"

#include "fendra/document/pathshape.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kRotateOffsetPx = 26.0;
constexpr double kMoveThresholdPx = 0.5;
constexpr double kHandleSizePx = 7.0;
// The handle facing each one in the order of scaleHandles: corner 0 (top-left) faces 2
// (bottom-right), side 4 (top) faces 6 (bottom). Scaling keeps that facing point still.
constexpr int kOpposite[8] = {2, 3, 0, 1, 6, 7, 4, 5};

double distance(const QPointF& a, const QPointF& b)
{
    return QLineF(a, b).length();
}

// "Not empty" for the handles means any extent: a horizontal line has height 0 but
// still gets handles, which QRectF::isEmpty would deny it.
bool hasExtent(const QRectF& r)
{
    return r.width() != 0.0 || r.height() != 0.0;
}

} // namespace

QList<QPointF> SelectionTool::scaleHandles(const QRectF& r) const
{
    const double cx = r.left() + r.width() / 2.0;
    const double cy = r.top() + r.height() / 2.0;
    // The order is a contract: kOpposite, the side tests for 4 to 7 in mouseMove and the rotate
    // line drawn from handle 4 rely on these indices.
    return {r.topLeft(),           r.topRight(),       r.bottomRight(),       r.bottomLeft(),
            QPointF(cx, r.top()), QPointF(r.right(), cy), QPointF(cx, r.bottom()),
            QPointF(r.left(), cy)};
}

QPointF SelectionTool::rotateHandle(const QRectF& r) const
{
    return QPointF(r.left() + r.width() / 2.0, r.top() - context.sceneUnits(kRotateOffsetPx));
}

QRectF SelectionTool::selectionRect() const
{
    // The scene's selected items, not the document's z-sorted list: the union does not
    // depend on the order, and this runs on every paint.
    const QList<QGraphicsItem*> selected = context.document->scene()->selectedItems();
    bool any = false;
    // The limits start inside out so that the first box replaces all four. The upper ones need
    // lowest(), since min() of a double is the smallest positive value and would hide negative
    // coordinates.
    double left = std::numeric_limits<double>::max();
    double top = left;
    double right = std::numeric_limits<double>::lowest();
    double bottom = right;
    for (QGraphicsItem* item : selected) {
        const auto* shape = dynamic_cast<const VectorShape*>(item);
        if (!shape)
            continue;
        any = true;
        // Mapped by hand, not united: QRectF::united skips a box of zero size.
        const QRectF box = shape->sceneTransform().mapRect(shape->contentBounds());
        left = std::min(left, box.left());
        top = std::min(top, box.top());
        right = std::max(right, box.right());
        bottom = std::max(bottom, box.bottom());
    }
    // Without a shape the limits are still inside out and would form a nonsensical rectangle.
    if (!any)
        return QRectF();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Collects the group ids of the selected shapes, then selects every shape bearing one of them. Id
// 0 means ungrouped and is kept out of the set, otherwise one loose shape would pull in all the
// others.
void SelectionTool::expandSelectionToGroups()
{
    QSet<int> groups;
    const QList<VectorShape*> selected = context.document->selectedShapes();
    for (const VectorShape* shape : selected) {
        if (shape->groupId != 0)
            groups.insert(shape->groupId);
    }
    if (groups.isEmpty())
        return;
    const QList<VectorShape*> all = context.document->shapes();
    for (VectorShape* shape : all) {
        if (groups.contains(shape->groupId))
            shape->setSelected(true);
    }
}

// Takes the snapshot that scaling, rotating and moving build on. It has to run once the selection
// is final and before the first transform is applied, so that the transforms and initialRect
// describe the same moment.
void SelectionTool::rememberInitial()
{
    states.clear();
    const QList<VectorShape*> selected = context.document->selectedShapes();
    for (VectorShape* shape : selected)
        states.append({shape, shape->transform()});
    initialRect = selectionRect();
}

void SelectionTool::applySceneTransform(const QTransform& transform)
{
    // In Qt's matrix order the left factor acts first, so the shape's own transform comes before
    // the gesture's. Starting from the stored transform means successive mouse moves replace one
    // another rather than add up.
    for (const ItemState& state : std::as_const(states))
        state.item->setTransform(state.initialTransform * transform);
}

VectorShape* SelectionTool::topShapeAt(const QPointF& p) const
{
    const QList<QGraphicsItem*> items =
        context.document->scene()->items(p, Qt::IntersectsItemShape, Qt::DescendingOrder);
    // Items come topmost first, and scene items that are not vector shapes are passed over.
    for (QGraphicsItem* item : items) {
        if (auto* shape = dynamic_cast<VectorShape*>(item))
            return shape;
    }
    return nullptr;
}

void SelectionTool::deactivate()
{
    endAnchorEditing();
    // The states hold plain pointers to shapes, which must not be kept once those shapes may go
    // away.
    states.clear();
    activeHandle = -1;
    band = QRectF();
}

void SelectionTool::endAnchorEditing()
{
    // The mode is reset along with the editor, so a later mouse move does not go on dragging an
    // anchor.
    anchors.endEditing();
    mode = Idle;
}

// Candidates are tried in a fixed order: anchor editing, the rotate handle, the scale handles, the
// topmost shape, and last the empty canvas, which starts a rubber band. Handles therefore win over
// shapes beneath them.
void SelectionTool::mousePress(QMouseEvent* event, const QPointF& p)
{
    if (event->button() != Qt::LeftButton)
        return;
    moved = false;
    pressPos = p;
    shiftHeld = event->modifiers() & Qt::ShiftModifier;
    if (anchors.isEditing()) {
        switch (anchors.press(p)) {
        case AnchorEditor::Grip::Anchor: mode = MoveAnchor; break;
        case AnchorEditor::Grip::HandleIn: mode = MoveHandleIn; break;
        case AnchorEditor::Grip::HandleOut: mode = MoveHandleOut; break;
        case AnchorEditor::Grip::CornerRadius: mode = CornerRadius; break;
        case AnchorEditor::Grip::None:
            // No grip can mean that the press ended editing, and then no anchor mode may remain.
            if (!anchors.isEditing())
                mode = Idle;
            break;
        }
        return;
    }

    const QRectF r = selectionRect();
    if (hasExtent(r)) {
        if (distance(p, rotateHandle(r)) <= hitRadius()) {
            rememberInitial();
            mode = Rotate;
            return;
        }
        const QList<QPointF> handles = scaleHandles(r);
        for (int i = 0; i < handles.size(); ++i) {
            if (distance(p, handles.at(i)) <= hitRadius()) {
                rememberInitial();
                activeHandle = i;
                mode = Scale;
                return;
            }
        }
    }

    QGraphicsScene* scene = context.document->scene();
    if (VectorShape* shape = topShapeAt(p)) {
        if (!shiftHeld) {
            // A selected shape keeps the others, so a selection is dragged by any member.
            if (!shape->isSelected()) {
                scene->clearSelection();
                shape->setSelected(true);
            }
        } else {
            shape->setSelected(!shape->isSelected());
        }
        expandSelectionToGroups();
        // The snapshot follows the group expansion, so members just pulled in move with the rest.
        rememberInitial();
        mode = Move;
        return;
    }
    // With Shift the earlier selection survives and the band adds to it.
    if (!shiftHeld)
        scene->clearSelection();
    mode = RubberBand;
    band = QRectF(p, QSizeF(0, 0));
}

void SelectionTool::mouseMove(QMouseEvent*, const QPointF& p)
{
    // Once set, the flag stays until the next press, so a drag that returns to its starting point
    // still counts as a movement.
    if (distance(pressPos, p) > context.sceneUnits(kMoveThresholdPx))
        moved = true;

    switch (mode) {
    case Move:
        // The offset is the total since the press, matching the transforms stored at that time.
        applySceneTransform(QTransform::fromTranslate(p.x() - pressPos.x(), p.y() - pressPos.y()));
        break;
    case RubberBand:
        band = QRectF(pressPos, p).normalized();
        break;
    case Scale: {
        if (activeHandle < 0 || activeHandle >= 8)
            break;
        // The fixed point comes from the rectangle at the press; the live selection rectangle
        // changes as the shapes are scaled.
        const QPointF a = scaleHandles(initialRect).at(kOpposite[activeHandle]);
        // The factor is the cursor's distance from the fixed point over its distance at the press.
        // With the fixed point at x = 100 and a press at 200, moving to 250 gives 1.5, and
        // crossing over to 50 gives -0.5, a mirror image. An axis without extent, as in a
        // horizontal line, keeps 1 instead of dividing by zero.
        double sx = std::abs(pressPos.x() - a.x()) <= 1e-6 ? 1.0
                                                           : (p.x() - a.x()) / (pressPos.x() - a.x());
        double sy = std::abs(pressPos.y() - a.y()) <= 1e-6 ? 1.0
                                                           : (p.y() - a.y()) / (pressPos.y() - a.y());
        // A side handle scales one axis only. The press is rarely exactly on the handle's centre,
        // so the other axis would divide by a tiny distance: pressed 2 units aside and dragged to
        // 20, the top handle would widen the shape tenfold.
        if (activeHandle == 4 || activeHandle == 6)
            sx = 1.0;
        if (activeHandle == 5 || activeHandle == 7)
            sy = 1.0;
        QTransform t;
        // Qt applies these calls to a point in reverse order: the fixed point is moved to the
        // origin, the scale is applied, and the point is moved back. The rotation below is built
        // the same way around the centre.
        t.translate(a.x(), a.y());
        t.scale(sx, sy);
        t.translate(-a.x(), -a.y());
        applySceneTransform(t);
        break;
    }
    case Rotate: {
        const QPointF c = initialRect.center();
        // The angle is the cursor's direction from the centre minus the direction at the press. A
        // press straight above (-90 degrees) dragged to the right (0 degrees) turns by 90,
        // clockwise on screen because y grows downwards. A jump of a full turn in atan2 does not
        // change the rotation.
        const double theta = std::atan2(p.y() - c.y(), p.x() - c.x())
                             - std::atan2(pressPos.y() - c.y(), pressPos.x() - c.x());
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotateRadians(theta);
        t.translate(-c.x(), -c.y());
        applySceneTransform(t);
        break;
    }
    case MoveAnchor:
        anchors.drag(AnchorEditor::Grip::Anchor, p);
        break;
    case MoveHandleIn:
        anchors.drag(AnchorEditor::Grip::HandleIn, p);
        break;
    case MoveHandleOut:
        anchors.drag(AnchorEditor::Grip::HandleOut, p);
        break;
    case CornerRadius:
        anchors.drag(AnchorEditor::Grip::CornerRadius, p);
        break;
    case Idle:
        break;
    }
}

void SelectionTool::mouseRelease(QMouseEvent* event, const QPointF&)
{
    if (event->button() != Qt::LeftButton)
        return;
    switch (mode) {
    case RubberBand: {
        const QList<QGraphicsItem*> items =
            context.document->scene()->items(band, Qt::IntersectsItemShape);
        // The band adds shapes and deselects none; a press without Shift has already cleared the
        // selection.
        for (QGraphicsItem* item : items) {
            if (auto* shape = dynamic_cast<VectorShape*>(item))
                shape->setSelected(true);
        }
        expandSelectionToGroups();
        band = QRectF();
        break;
    }
    case Move:
    case Scale:
    case Rotate:
    case MoveAnchor:
    case MoveHandleIn:
    case MoveHandleOut:
    case CornerRadius:
        // One undo step per gesture, and none for a click that never moved.
        if (moved)
            recordEdit();
        break;
    case Idle:
        break;
    }
    // Reached from every mode, so the next mouse move finds no gesture to continue.
    mode = Idle;
    activeHandle = -1;
}

void SelectionTool::mouseDoubleClick(QMouseEvent* event, const QPointF& p)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (anchors.isEditing()) {
        anchors.doubleClick(p);
        if (!anchors.isEditing())
            mode = Idle;
        return;
    }
    const QList<QGraphicsItem*> items =
        context.document->scene()->items(p, Qt::IntersectsItemShape, Qt::DescendingOrder);
    // Walks down from the topmost item to the first text or path; other shapes on top do not block
    // the search. Text opens in the view's editor, a path starts anchor editing.
    for (QGraphicsItem* item : items) {
        if (auto* text = dynamic_cast<TextShape*>(item)) {
            context.view->editTextShape(text);
            return;
        }
        if (auto* path = dynamic_cast<PathShape*>(item)) {
            // The path becomes the sole selected shape before its anchors are edited.
            context.document->scene()->clearSelection();
            path->setSelected(true);
            anchors.beginEditing(path);
            return;
        }
    }
}

// Accepts the event just for the keys it handles: Escape, and Delete with an active anchor.
// Everything else is left unaccepted for whoever passed it in.
void SelectionTool::keyPress(QKeyEvent* event)
{
    if (!anchors.isEditing())
        return;
    if (event->key() == Qt::Key_Escape) {
        endAnchorEditing();
        event->accept();
    } else if (event->key() == Qt::Key_Delete && anchors.activeAnchor >= 0) {
        anchors.deleteActiveAnchor();
        event->accept();
    }
}

void SelectionTool::drawOverlay(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (anchors.isEditing())
        anchors.drawOverlay(painter);
    else
        drawSelectionOverlay(painter);
}

void SelectionTool::drawSelectionOverlay(QPainter* painter) const
{
    // While a band has extent it replaces the selection frame and its handles.
    if (mode == RubberBand && hasExtent(band)) {
        QColor fill = kAccentColor;
        fill.setAlpha(30);
        painter->setPen(accentPen(Qt::DashLine));
        painter->setBrush(fill);
        painter->drawRect(band);
        return;
    }
    const QRectF r = selectionRect();
    if (!hasExtent(r))
        return;
    // The handle size is converted to scene units because the overlay is drawn in scene
    // coordinates, the same ones the press is compared against.
    const double h = context.sceneUnits(kHandleSizePx);
    painter->setPen(accentPen(Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    painter->setPen(accentPen());
    painter->setBrush(Qt::white);
    const QList<QPointF> handles = scaleHandles(r);
    for (const QPointF& handle : handles)
        painter->drawRect(QRectF(handle - QPointF(h / 2, h / 2), QSizeF(h, h)));
    const QPointF rotate = rotateHandle(r);
    painter->drawLine(handles.at(4), rotate);
    painter->setBrush(kAccentColor);
    painter->drawEllipse(rotate, h / 2, h / 2);
}
