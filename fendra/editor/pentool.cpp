/*
 * Collects anchors over several clicks and turns them into one path shape when the user finishes.
 * The pending list is the shared state: a press appends to it, a drag shapes its last entry, and
 * the overlay previews it. Every way out passes through finish, which creates the shape, or
 * cancel, which drops the anchors. Only finish records an edit, so an unfinished path leaves no
 * edit behind.
 */
#include "fendra/editor/pentool.h"

#include "fendra/editor/tool.h"
#include "fendra/editor/toolcontext.h"

#include "fendra/document/pathshape.h"

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kCloseRadiusPx = 10.0;
constexpr double kDragThresholdPx = 3.0;
constexpr double kMarkerRadiusPx = 4.0;

} // namespace

void PenTool::deactivate()
{
    finish(false);
}

void PenTool::mousePress(QMouseEvent* event, const QPointF& p)
{
    if (event->button() == Qt::RightButton) {
        finish(false);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Tested before an anchor is added, so the closing click adds none of its own. With a single
    // pending anchor the test fails, and a second click on the same spot places another anchor.
    if (nearFirstAnchor(p)) {
        finish(true);
        return;
    }
    AnchorPoint anchor;
    anchor.pos = p;
    pendingAnchors.append(anchor);
    dragging = true;
}

void PenTool::mouseMove(QMouseEvent*, const QPointF& p)
{
    hoverPos = p;
    hasHover = true;
    if (!dragging || pendingAnchors.isEmpty())
        return;
    AnchorPoint& last = pendingAnchors.last();
    const QPointF d = p - last.pos;
    // Up to the threshold the press stays a plain click, so a shaky hand does not bend the path.
    // Handles are offsets from the anchor: pressed at (100, 100) and dragged to (110, 105),
    // handleOut is (10, 5) and handleIn is (-10, -5). Moving back inside the threshold keeps the
    // last handles.
    if (QLineF(QPointF(), d).length() > context.sceneUnits(kDragThresholdPx)) {
        last.type = SmoothAnchor;
        last.handleOut = d;
        last.handleIn = -d;
    }
}

void PenTool::mouseRelease(QMouseEvent*, const QPointF&)
{
    dragging = false;
}

void PenTool::mouseDoubleClick(QMouseEvent*, const QPointF&)
{
    // The double-click's first press already placed an anchor here.
    if (pendingAnchors.size() > 1)
        pendingAnchors.removeLast();
    finish(false);
}

void PenTool::keyPress(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finish(false);
        event->accept();
        break;
    case Qt::Key_Escape:
        cancel();
        event->accept();
        break;
    default:
        break;
    }
}

void PenTool::cancel()
{
    pendingAnchors.clear();
    dragging = false;
}

bool PenTool::nearFirstAnchor(const QPointF& p) const
{
    return pendingAnchors.size() >= 2
           && QLineF(p, pendingAnchors.first().pos).length() < context.sceneUnits(kCloseRadiusPx);
}

// The anchors are copied into the path before cancel empties the list, and the edit is recorded
// once the shape has been added. Emptying the list also stops the overlay from drawing the preview
// over the new shape.
void PenTool::finish(bool closed)
{
    if (pendingAnchors.size() < 2) {
        cancel();
        return;
    }
    auto* path = new PathShape;
    path->anchors = pendingAnchors;
    path->setClosed(closed);
    addNewShape(path, context.currentStyle);
    cancel();
    recordEdit();
}

void PenTool::drawOverlay(QPainter* painter)
{
    if (pendingAnchors.isEmpty())
        return;
    const double r = context.sceneUnits(kMarkerRadiusPx);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(accentPen());
    painter->setBrush(Qt::NoBrush);

    QPainterPath preview(pendingAnchors.first().pos);
    for (int i = 1; i < pendingAnchors.size(); ++i) {
        const AnchorPoint& a = pendingAnchors.at(i - 1);
        const AnchorPoint& b = pendingAnchors.at(i);
        // Handles are added to their anchors to get control points. Where both are zero the
        // control points fall on the anchors and the segment is straight.
        preview.cubicTo(a.pos + a.handleOut, b.pos + b.handleIn, b.pos);
    }
    painter->drawPath(preview);

    if (hasHover && !dragging) {
        painter->setPen(accentPen(Qt::DashLine));
        painter->drawLine(pendingAnchors.last().pos, hoverPos);
        painter->setPen(accentPen());
    }

    // Shows the user that a click here would close the path: the first marker grows from 4 to 6 px
    // and is filled with the accent colour.
    const bool closeShown =
        hasHover && pendingAnchors.size() >= 2
        && QLineF(hoverPos, pendingAnchors.first().pos).length() <= context.sceneUnits(kCloseRadiusPx);
    for (int i = 0; i < pendingAnchors.size(); ++i) {
        const AnchorPoint& anchor = pendingAnchors.at(i);
        if (anchor.type == SmoothAnchor) {
            painter->setBrush(Qt::NoBrush);
            painter->drawLine(anchor.pos + anchor.handleIn, anchor.pos + anchor.handleOut);
            painter->setBrush(kAccentColor);
            painter->drawEllipse(anchor.pos + anchor.handleIn, 0.6 * r, 0.6 * r);
            painter->drawEllipse(anchor.pos + anchor.handleOut, 0.6 * r, 0.6 * r);
        }
        if (i == 0 && closeShown) {
            painter->setBrush(kAccentColor);
            painter->drawEllipse(anchor.pos, 1.5 * r, 1.5 * r);
        } else {
            painter->setBrush(Qt::white);
            painter->drawEllipse(anchor.pos, r, r);
        }
    }
}
