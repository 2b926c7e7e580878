#pragma once

#include <QPointF>
#include <QRectF>

class PathShape;

// Factories of the basic shapes as paths; the caller owns the result.
namespace BasicShape {

// Corners top-left, top-right, bottom-right, bottom-left.
PathShape* rectangle(const QRectF& r);
// Four smooth anchors, top first, clockwise on screen.
PathShape* ellipse(const QRectF& r);
PathShape* line(const QPointF& a, const QPointF& b);
// Regular polygon inscribed in r, at least 3 sides, first vertex at the top middle.
PathShape* polygon(const QRectF& r, int sides);

} // namespace BasicShape
