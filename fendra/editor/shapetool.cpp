/*
 * Turns a left-button drag into one new shape. A press fixes the start, moves update the end, and
 * the release builds the shape. drawOverlay and mouseRelease both take the end from
 * constrainedCursor, so the preview and the finished shape obey Shift alike. Nothing is added or
 * recorded before the release.
 */
#include "fendra/editor/shapetool.h"

#include "fendra/editor/toolcontext.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinSizePx = 2.0;
constexpr double kPi = 3.14159265358979323846;

// Zero counts as positive: a Shift drag straight to the right, d = (30, 0), still gives a 30 x 30
// square instead of one with no height.
double signOf(double v)
{
    return v < 0.0 ? -1.0 : 1.0;
}

} // namespace

ShapeTool::ShapeTool(const ToolContext& context, Tool kind) : CanvasTool(context), kind(int(kind)) {}

void ShapeTool::deactivate()
{
    dragging = false;
}

void ShapeTool::mousePress(QMouseEvent* event, const QPointF& p)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging = true;
    // Both points start equal, so a repaint before the first move does not stretch to the end of
    // the previous drag.
    startPos = currentPos = p;
    constrain = event->modifiers() & Qt::ShiftModifier;
}

void ShapeTool::mouseMove(QMouseEvent* event, const QPointF& p)
{
    if (!dragging)
        return;
    currentPos = p;
    constrain = event->modifiers() & Qt::ShiftModifier;
}

QPointF ShapeTool::constrainedCursor() const
{
    if (!constrain)
        return currentPos;
    const QPointF d = currentPos - startPos;
    if (kind == int(Tool::Line)) {
        const double step = kPi / 4.0;
        // Rounds the angle to the nearest eighth of a turn and keeps the length: d = (100, 30) is
        // about 17 degrees, so it becomes 0 and the line ends about 104.4 to the right.
        const double angle = std::round(std::atan2(d.y(), d.x()) / step) * step;
        const double length = std::hypot(d.x(), d.y());
        return startPos + length * QPointF(std::cos(angle), std::sin(angle));
    }
    // The longer side wins: d = (30, -50) becomes (50, -50).
    const double side = std::max(std::abs(d.x()), std::abs(d.y()));
    return startPos + QPointF(signOf(d.x()) * side, signOf(d.y()) * side);
}

QRectF ShapeTool::dragRect() const
{
    return QRectF(startPos, constrainedCursor()).normalized();
}

void ShapeTool::mouseRelease(QMouseEvent* event, const QPointF& p)
{
    if (event->button() != Qt::LeftButton || !dragging)
        return;
    currentPos = p;
    dragging = false;
    constrain = event->modifiers() & Qt::ShiftModifier;

    const QPointF end = constrainedCursor();
    const QRectF r = QRectF(startPos, end).normalized();
    const double minSize = context.sceneUnits(kMinSizePx);
    // Both sides must be too small, since a horizontal line has a height of 0 and is still wanted.
    if (r.width() < minSize && r.height() < minSize)
        return;

    PathShape* shape = nullptr;
    switch (Tool(kind)) {
    case Tool::Rectangle: shape = BasicShape::rectangle(r); break;
    case Tool::Ellipse: shape = BasicShape::ellipse(r); break;
    case Tool::Line: shape = BasicShape::line(startPos, end); break;
    case Tool::Polygon: shape = BasicShape::polygon(r, context.polygonSides); break;
    default: break;
    }
    if (!shape)
        return;
    addNewShape(shape, context.currentStyle);
    recordEdit();
}

void ShapeTool::drawOverlay(QPainter* painter)
{
    if (!dragging)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(accentPen(Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    const QRectF r = dragRect();
    switch (Tool(kind)) {
    case Tool::Rectangle: painter->drawRect(r); break;
    case Tool::Ellipse: painter->drawEllipse(r); break;
    case Tool::Line: painter->drawLine(startPos, constrainedCursor()); break;
    case Tool::Polygon: {
        const int n = context.polygonSides;
        QPolygonF polygon;
        for (int i = 0; i < n; ++i) {
            // Starts at the top of the box; with n = 4 the corners are top, right, bottom, left.
            const double theta = 2.0 * kPi * i / n - kPi / 2.0;
            polygon.append(r.center()
                           + QPointF(r.width() / 2.0 * std::cos(theta),
                                     r.height() / 2.0 * std::sin(theta)));
        }
        painter->drawPolygon(polygon);
        break;
    }
    default: break;
    }
}
