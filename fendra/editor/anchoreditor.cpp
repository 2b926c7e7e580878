/*
 * Edits the anchors of one path with the pointer, while a path is set. Points arrive in scene
 * coordinates and are mapped into the item's own, where anchors and handles are stored. press
 * picks a grip and may change the active anchor; drag then applies that grip to the active anchor,
 * so it relies on the press before it. Deleting, toggling and inserting anchors call
 * recordCanvasEdit themselves, whereas drag only changes the shape. drawOverlay shows the same
 * handles that press tests.
 */
#include "fendra/editor/anchoreditor.h"

#include "fendra/editor/canvastool.h"
#include "fendra/editor/drawingsession.h"
#include "fendra/editor/tool.h"
#include "fendra/editor/toolcontext.h"

#include "fendra/document/pathshape.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHitRadiusPx = 8.0;
constexpr double kRadiusHandleOffsetPx = 14.0;
constexpr double kHandleSizePx = 7.0;
constexpr double kInsertFactor = 1.5; // times the hit radius

// Vectors shorter than 1e-9 give (0, 0), which avoids a division by zero when neighbouring anchors
// coincide.
QPointF unitOrZero(const QPointF& v)
{
    const double length = std::hypot(v.x(), v.y());
    return length < 1e-9 ? QPointF() : v / length;
}

} // namespace

void AnchorEditor::beginEditing(PathShape* edited)
{
    // An index into the previous path's anchors would mean nothing in the new one.
    activeAnchor = -1;
    path = edited;
}

void AnchorEditor::endEditing()
{
    path = nullptr;
    activeAnchor = -1;
}

double AnchorEditor::hitRadius() const
{
    return m_context.sceneUnits(kHitRadiusPx);
}

bool AnchorEditor::hasActiveAnchor() const
{
    // The upper bound matters because the index is kept separately from the list, which can
    // shrink.
    return path && activeAnchor >= 0 && activeAnchor < path->anchors.size();
}

// Needs a path. Fails when the transform cannot be inverted, such as a scale of zero, and then
// leaves q unwritten.
bool AnchorEditor::toEditItem(const QPointF& p, QPointF* q) const
{
    bool invertible = false;
    const QTransform inverse = path->sceneTransform().inverted(&invertible);
    if (!invertible)
        return false;
    *q = inverse.map(p);
    return true;
}

QPointF AnchorEditor::anchorScenePos(int i) const
{
    return path->sceneTransform().map(path->anchors.at(i).pos);
}

int AnchorEditor::anchorAt(const QPointF& p) const
{
    if (!path)
        return -1;
    // The lowest index within reach wins, not the nearest anchor.
    for (int i = 0; i < path->anchors.size(); ++i) {
        if (QLineF(anchorScenePos(i), p).length() < hitRadius())
            return i;
    }
    return -1;
}

// Unit vector along the bisector of the two edges at the anchor, in item coordinates. Edges
// towards (10, 0) and (0, 5) become (1, 0) and (0, 1), whose sum normalises to about (0.71, 0.71).
// If one neighbour coincides with the anchor, the other edge alone gives the direction.
QPointF AnchorEditor::cornerDirection(int i) const
{
    const QList<AnchorPoint>& anchors = path->anchors;
    const int n = int(anchors.size());
    const QPointF p = anchors.at(i).pos;
    // Neighbours wrap around on open paths too.
    const QPointF toNext = anchors.at((i + 1) % n).pos - p;
    // Adding n before subtracting keeps the index from going negative: for i = 0 and n = 4 it is
    // 3.
    const QPointF toPrev = anchors.at((i + n - 1) % n).pos - p;
    const QPointF e1 = unitOrZero(toNext);
    const QPointF e2 = unitOrZero(toPrev);
    if (std::hypot(toNext.x(), toNext.y()) < 1e-9 && std::hypot(toPrev.x(), toPrev.y()) < 1e-9)
        return QPointF(0, -1);
    const QPointF b = e1 + e2;
    const double length = std::hypot(b.x(), b.y());
    // Opposite edges cancel out on a straight run, so a fixed direction stands in.
    if (length < 1e-9)
        return QPointF(0, -1);
    return b / length;
}

QPointF AnchorEditor::radiusHandleScenePos(int i) const
{
    const AnchorPoint& anchor = path->anchors.at(i);
    const QPointF direction = cornerDirection(i);
    // Half the radius plus a fixed gap, so the handle stays clear of the anchor even at radius 0.
    const double offset = anchor.radius / 2.0 + m_context.sceneUnits(kRadiusHandleOffsetPx);
    return path->sceneTransform().map(anchor.pos + direction * offset);
}

void AnchorEditor::deleteActiveAnchor()
{
    if (!path || activeAnchor < 0)
        return;
    path->removeAnchor(activeAnchor);
    // After the removal the old index would name a different anchor or none.
    activeAnchor = -1;
    m_context.session->recordCanvasEdit();
}

AnchorEditor::Grip AnchorEditor::press(const QPointF& p)
{
    // The active anchor's handles are tested before the anchors, so a handle lying over another
    // anchor can still be gripped.
    if (hasActiveAnchor()) {
        const AnchorPoint& a = path->anchors.at(activeAnchor);
        const QTransform t = path->sceneTransform();
        if (a.type == SmoothAnchor) {
            if (QLineF(p, t.map(a.pos + a.handleIn)).length() <= hitRadius())
                return Grip::HandleIn;
            if (QLineF(p, t.map(a.pos + a.handleOut)).length() <= hitRadius())
                return Grip::HandleOut;
        } else if (QLineF(p, radiusHandleScenePos(activeAnchor)).length() <= hitRadius()) {
            return Grip::CornerRadius;
        }
    }
    const int i = anchorAt(p);
    if (i != -1) {
        activeAnchor = i;
        return Grip::Anchor;
    }
    QPointF q;
    // A press inside the shape keeps both the editing and the active anchor.
    if (toEditItem(p, &q) && path->shape().contains(q))
        return Grip::None;
    // Outside the path: editing ends, and this press selects nothing else.
    endEditing();
    return Grip::None;
}

void AnchorEditor::drag(Grip grip, const QPointF& p)
{
    QPointF q;
    if (grip == Grip::None || !hasActiveAnchor() || !toEditItem(p, &q))
        return;
    AnchorPoint& anchor = path->anchors[activeAnchor];
    switch (grip) {
    case Grip::Anchor:
        // The handles are offsets: they move with it.
        anchor.pos = q;
        break;
    case Grip::HandleIn:
        anchor.handleIn = q - anchor.pos;
        break;
    case Grip::HandleOut:
        anchor.handleOut = q - anchor.pos;
        break;
    case Grip::CornerRadius: {
        // The inverse of the handle's place, so the handle follows the pointer along the
        // bisector.
        const QPointF u = cornerDirection(activeAnchor);
        const QPointF v = q - anchor.pos;
        const double d = v.x() * u.x() + v.y() * u.y();
        // With a gap of 14 units, a handle 34 along the bisector gives 2 * (34 - 14) = 40. Pulling
        // it closer than the gap gives 0, and 500 is the ceiling.
        const double radius =
            std::min(std::max(2.0 * (d - m_context.sceneUnits(kRadiusHandleOffsetPx)), 0.0), 500.0);
        // A NaN passes through both max and min in this argument order, so it needs its own check.
        anchor.radius = std::isnan(radius) ? 0.0f : float(radius);
        break;
    }
    case Grip::None:
        break;
    }
    // The anchors were written directly, so the kept outline and hit area would stay stale without
    // this.
    path->invalidateGeometry();
}

void AnchorEditor::doubleClick(const QPointF& p)
{
    const int i = anchorAt(p);
    if (i != -1) {
        path->toggleAnchorType(i);
        activeAnchor = i;
        m_context.session->recordCanvasEdit();
        return;
    }
    QPointF q;
    int segment = -1;
    double t = 0.0;
    QPointF found;
    // The distance is measured in the scene, so the shape's own scale does not alter the reach of
    // 1.5 * 8 = 12 pixels.
    if (toEditItem(p, &q) && path->nearestSegmentPoint(q, &segment, &t, &found)
        && QLineF(path->sceneTransform().map(found), p).length() < kInsertFactor * hitRadius()) {
        const int index = path->insertAnchor(segment, t);
        // A negative index means nothing was inserted: the active anchor stays and no edit is
        // recorded.
        if (index >= 0) {
            activeAnchor = index;
            m_context.session->recordCanvasEdit();
        }
        return;
    }
    endEditing();
}

// Needs a path. Everything is mapped to scene coordinates first, so marker sizes do not stretch
// with the shape's transform.
void AnchorEditor::drawOverlay(QPainter* painter) const
{
    const double h = m_context.sceneUnits(kHandleSizePx);
    const QTransform t = path->sceneTransform();
    painter->setPen(CanvasTool::accentPen());
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(t.map(path->outlinePath()));

    for (int i = 0; i < path->anchors.size(); ++i) {
        const AnchorPoint& anchor = path->anchors.at(i);
        const QPointF q = t.map(anchor.pos);
        const bool active = i == activeAnchor;
        if (active && anchor.type == SmoothAnchor) {
            const QPointF in = t.map(anchor.pos + anchor.handleIn);
            const QPointF out = t.map(anchor.pos + anchor.handleOut);
            painter->setBrush(Qt::NoBrush);
            // Drawn before the anchor's marker, which then covers the point where both lines meet.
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
        if (active && anchor.type != SmoothAnchor) {
            const QPointF c = radiusHandleScenePos(i);
            const QPolygonF diamond{c + QPointF(0, -0.6 * h), c + QPointF(0.6 * h, 0),
                                    c + QPointF(0, 0.6 * h), c + QPointF(-0.6 * h, 0)};
            painter->setBrush(kAccentColor);
            painter->drawPolygon(diamond);
        }
    }
}
