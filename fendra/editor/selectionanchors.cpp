// The anchor-editing half of the selection tool: hit tests, the corner-radius handle,
// the anchor gestures that start on press and double-click, and their overlay.
#include "fendra/editor/selectiontool.h"

#include "fendra/editor/tool.h"
#include "fendra/editor/toolcontext.h"

#include "fendra/document/pathshape.h"
#include "fendra/document/vectordocument.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

constexpr double kRadiusHandleOffsetPx = 14.0;
constexpr double kHandleSizePx = 7.0;
constexpr double kInsertFactor = 1.5; // times the hit radius

// Lengths under 1e-9 give the zero vector instead of a division by almost nothing, so a neighbour
// lying on the anchor adds nothing to the sum in cornerDirection.
QPointF unitOrZero(const QPointF& v)
{
    const double length = std::hypot(v.x(), v.y());
    return length < 1e-9 ? QPointF() : v / length;
}

} // namespace

// The null test comes first because the range test reads the path, and the upper bound rejects an
// index left over from a longer anchor list.
bool SelectionTool::hasActiveAnchor() const
{
    return editPath && activeAnchor >= 0 && activeAnchor < editPath->anchors.size();
}

// Maps a scene point into the path's own coordinates. A transform with no inverse, such as one
// scaled to zero width, returns false and leaves *q untouched. The caller must have a path under
// edit.
bool SelectionTool::toEditItem(const QPointF& p, QPointF* q) const
{
    bool invertible = false;
    const QTransform inverse = editPath->sceneTransform().inverted(&invertible);
    if (!invertible)
        return false;
    *q = inverse.map(p);
    return true;
}

QPointF SelectionTool::anchorScenePos(int i) const
{
    return editPath->sceneTransform().map(editPath->anchors.at(i).pos);
}

// The first anchor in path order within the hit radius wins, so of two overlapping anchors the
// lower index is returned, even if the other is nearer. The result is -1 when none is close or no
// path is under edit.
int SelectionTool::anchorAt(const QPointF& p) const
{
    if (!editPath)
        return -1;
    for (int i = 0; i < editPath->anchors.size(); ++i) {
        if (QLineF(anchorScenePos(i), p).length() < hitRadius())
            return i;
    }
    return -1;
}

// Bisects the corner by adding the unit vectors towards both neighbours, so their distances do not
// matter. With the anchor at (0, 0) and neighbours at (10, 0) and (0, 20) the sum is (1, 1),
// giving about (0.71, 0.71).
QPointF SelectionTool::cornerDirection(int i) const
{
    const QList<AnchorPoint>& anchors = editPath->anchors;
    const int n = int(anchors.size());
    const QPointF p = anchors.at(i).pos;
    // Neighbours wrap around on open paths too.
    const QPointF toNext = anchors.at((i + 1) % n).pos - p;
    // Adding n before subtracting keeps the index from going negative: for i = 0 and n = 4 it
    // gives 3, whereas (i - 1) % n would be -1.
    const QPointF toPrev = anchors.at((i + n - 1) % n).pos - p;
    const QPointF e1 = unitOrZero(toNext);
    const QPointF e2 = unitOrZero(toPrev);
    if (std::hypot(toNext.x(), toNext.y()) < 1e-9 && std::hypot(toPrev.x(), toPrev.y()) < 1e-9)
        return QPointF(0, -1);
    const QPointF b = e1 + e2;
    const double length = std::hypot(b.x(), b.y());
    // On a straight run the two unit vectors cancel, as (1, 0) and (-1, 0) do, leaving no
    // bisector; a fixed direction still gives the handle a place.
    if (length < 1e-9)
        return QPointF(0, -1);
    return b / length;
}

QPointF SelectionTool::radiusHandleScenePos(int i) const
{
    const AnchorPoint& anchor = editPath->anchors.at(i);
    const QPointF direction = cornerDirection(i);
    // Half the radius makes the handle travel as the corner grows, and the constant part keeps it
    // off the anchor at radius 0. A radius of 20 with an offset of 14 units puts it 24 units out,
    // in the path's coordinates before mapping.
    const double offset = anchor.radius / 2.0 + sceneUnits(kRadiusHandleOffsetPx);
    return editPath->sceneTransform().map(anchor.pos + direction * offset);
}

void SelectionTool::deleteActiveAnchor()
{
    if (!editPath || activeAnchor < 0)
        return;
    editPath->removeAnchor(activeAnchor);
    // The index is dropped because after a removal it would point at the following anchor or past
    // the end.
    activeAnchor = -1;
    recordEdit();
}

// The grips of the active anchor are tested before the anchors themselves, so a grip lying over
// another anchor can still be caught. A smooth anchor offers its two handles, any other type the
// radius handle.
void SelectionTool::pressWhileEditing(const QPointF& p)
{
    if (hasActiveAnchor()) {
        const AnchorPoint& a = editPath->anchors.at(activeAnchor);
        const QTransform t = editPath->sceneTransform();
        if (a.type == SmoothAnchor) {
            // Handles are stored relative to their anchor, hence the sum before mapping to the
            // scene.
            if (QLineF(p, t.map(a.pos + a.handleIn)).length() <= hitRadius()) {
                mode = MoveHandleIn;
                return;
            }
            if (QLineF(p, t.map(a.pos + a.handleOut)).length() <= hitRadius()) {
                mode = MoveHandleOut;
                return;
            }
        } else if (QLineF(p, radiusHandleScenePos(activeAnchor)).length() <= hitRadius()) {
            mode = CornerRadius;
            return;
        }
    }
    const int i = anchorAt(p);
    if (i != -1) {
        activeAnchor = i;
        mode = MoveAnchor;
        return;
    }
    QPointF q;
    // A press inside the shape keeps editing, with the active anchor and mode as they were. If the
    // transform has no inverse the press counts as outside.
    if (toEditItem(p, &q) && editPath->shape().contains(q))
        return;
    // Outside the path: editing ends, and this press selects nothing else.
    endAnchorEditing();
}

// Toggles the type of an anchor under the cursor, otherwise inserts one on a segment close by,
// otherwise ends editing.
void SelectionTool::doubleClickWhileEditing(const QPointF& p)
{
    const int i = anchorAt(p);
    if (i != -1) {
        editPath->toggleAnchorType(i);
        activeAnchor = i;
        recordEdit();
        return;
    }
    QPointF q;
    int segment = -1;
    double t = 0.0;
    QPointF found;
    // The nearest point is found in path coordinates but its distance is measured in the scene, so
    // a scaled path does not stretch the tolerance. A hit radius of 8 accepts anything closer than
    // 12 scene units.
    if (toEditItem(p, &q) && editPath->nearestSegmentPoint(q, &segment, &t, &found)
        && QLineF(editPath->sceneTransform().map(found), p).length()
               < kInsertFactor * hitRadius()) {
        const int index = editPath->insertAnchor(segment, t);
        // A negative index means nothing was inserted: no edit is recorded and the active anchor
        // stays, yet editing goes on.
        if (index >= 0) {
            activeAnchor = index;
            recordEdit();
        }
        return;
    }
    endAnchorEditing();
}

// Points are mapped to the scene first and the markers drawn around the results, so the path's own
// scale or rotation does not distort them.
void SelectionTool::drawAnchorOverlay(QPainter* painter) const
{
    const double h = sceneUnits(kHandleSizePx);
    const QTransform t = editPath->sceneTransform();
    painter->setPen(accentPen());
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(t.map(editPath->outlinePath()));

    for (int i = 0; i < editPath->anchors.size(); ++i) {
        const AnchorPoint& anchor = editPath->anchors.at(i);
        const QPointF q = t.map(anchor.pos);
        const bool active = i == activeAnchor;
        if (active && anchor.type == SmoothAnchor) {
            const QPointF in = t.map(anchor.pos + anchor.handleIn);
            const QPointF out = t.map(anchor.pos + anchor.handleOut);
            painter->setBrush(Qt::NoBrush);
            painter->drawLine(in, q);
            painter->drawLine(q, out);
            painter->setBrush(kAccentColor);
            painter->drawEllipse(in, 0.45 * h, 0.45 * h);
            painter->drawEllipse(out, 0.45 * h, 0.45 * h);
        }
        const double half = 0.55 * h;
        painter->setBrush(active ? kAccentColor : QColor(Qt::white));
        if (anchor.type == SmoothAnchor)
            painter->drawEllipse(q, half, half);
        else
            painter->drawRect(QRectF(q - QPointF(half, half), QSizeF(2 * half, 2 * half)));
        // The diamond uses the same position and the same type test as pressWhileEditing, so what
        // is drawn is what can be grabbed.
        if (active && anchor.type != SmoothAnchor) {
            const QPointF c = radiusHandleScenePos(i);
            const QPolygonF diamond{c + QPointF(0, -0.6 * h), c + QPointF(0.6 * h, 0),
                                    c + QPointF(0, 0.6 * h), c + QPointF(-0.6 * h, 0)};
            painter->setBrush(kAccentColor);
            painter->drawPolygon(diamond);
        }
    }
}
