/*
 * Turns a rectangle, two points or a number of sides into a new PathShape made of anchors.
 * Straight-sided shapes use corner anchors without handles; the ellipse uses four smooth ones
 * whose handles bend the segments between them.
 */
#include "fendra/document/basicshape.h"

#include "fendra/document/pathshape.h"

#include <algorithm>
#include <cmath>

namespace {

// Handle length of a quarter ellipse as cubic Béziers, per unit radius.
constexpr double kKappa = 0.5522847498;

AnchorPoint corner(const QPointF& pos)
{
    AnchorPoint anchor;
    anchor.pos = pos;
    return anchor;
}

// The handles are offsets from pos, not positions, so opposite signs put them on either side of
// the anchor.
AnchorPoint smooth(const QPointF& pos, const QPointF& handleIn, const QPointF& handleOut)
{
    AnchorPoint anchor;
    anchor.pos = pos;
    anchor.type = SmoothAnchor;
    anchor.handleIn = handleIn;
    anchor.handleOut = handleOut;
    return anchor;
}

} // namespace

namespace BasicShape {

PathShape* rectangle(const QRectF& r)
{
    auto* shape = new PathShape;
    shape->closed = true;
    shape->anchors = {corner(r.topLeft()), corner(r.topRight()), corner(r.bottomRight()),
                      corner(r.bottomLeft())};
    return shape;
}

PathShape* ellipse(const QRectF& r)
{
    const double cx = r.center().x();
    const double cy = r.center().y();
    // For an ellipse 200 wide, kx is 0.5523 * 100, about 55.2.
    const double kx = kKappa * r.width() / 2.0;
    const double ky = kKappa * r.height() / 2.0;
    auto* shape = new PathShape;
    shape->closed = true;
    shape->anchors = {
        smooth(QPointF(cx, r.top()), QPointF(-kx, 0), QPointF(kx, 0)),
        smooth(QPointF(r.right(), cy), QPointF(0, -ky), QPointF(0, ky)),
        smooth(QPointF(cx, r.bottom()), QPointF(kx, 0), QPointF(-kx, 0)),
        smooth(QPointF(r.left(), cy), QPointF(0, ky), QPointF(0, -ky)),
    };
    return shape;
}

PathShape* line(const QPointF& a, const QPointF& b)
{
    auto* shape = new PathShape;
    shape->anchors = {corner(a), corner(b)};
    return shape;
}

PathShape* polygon(const QRectF& r, int sides)
{
    const int n = std::max(sides, 3);
    const double cx = r.center().x();
    const double cy = r.center().y();
    const double rx = r.width() / 2.0;
    const double ry = r.height() / 2.0;
    auto* shape = new PathShape;
    shape->closed = true;
    for (int i = 0; i < n; ++i) {
        // Subtracting a quarter turn puts vertex 0 at the top, and as y grows downwards the rest
        // follow clockwise. Four sides in a 100 x 100 square at the origin give (50, 0), (100,
        // 50), (50, 100) and (0, 50). In a rectangle that is not square the polygon is stretched
        // with it.
        const double angle = 2.0 * M_PI * i / n - M_PI / 2.0;
        shape->anchors.append(corner(QPointF(cx + std::cos(angle) * rx, cy + std::sin(angle) * ry)));
    }
    return shape;
}

} // namespace BasicShape
