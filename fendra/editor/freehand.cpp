/*
 * Thins a list of points and builds smooth anchors from a list of points. simplify lets rdp mark
 * the points worth keeping, then copies those in their original order. catmullRomAnchors is
 * separate and derives the handles of each anchor from the neighbouring points.
 */
#include "fendra/editor/freehand.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace freehand {

// Ramer-Douglas-Peucker: a range is split at its farthest point while that point lies more than
// epsilon from the chord. The end points are not marked here, so the caller must do it, and keep
// needs one entry per point.
void rdp(const QList<QPointF>& points, int first, int last, double epsilon, QList<bool>& keep)
{
    // An explicit stack instead of recursion: a long stroke that splits one point at a
    // time would otherwise nest as deep as it has points.
    QList<std::pair<int, int>> pending;
    pending.append({first, last});
    while (!pending.isEmpty()) {
        const auto [from, to] = pending.takeLast();
        if (from + 1 >= to)
            continue;
        const QPointF a = points.at(from);
        const QPointF b = points.at(to);
        const double length = QLineF(a, b).length();
        int farthest = -1;
        double farthestDistance = 0.0;
        for (int i = from + 1; i < to; ++i) {
            const QPointF p = points.at(i);
            // Distance to the line through a and b, as a cross product over the length. For a
            // (0,0), b (10,0) and p (5,3) it is 30 / 10 = 3. When the ends coincide there is no
            // line, so the distance to a is used and a division by zero avoided.
            const double d = length < 1e-9
                                 ? QLineF(p, a).length()
                                 : std::abs((p.y() - a.y()) * (b.x() - a.x())
                                            - (p.x() - a.x()) * (b.y() - a.y()))
                                       / length;
            if (d > farthestDistance) {
                farthestDistance = d;
                farthest = i;
            }
        }
        if (farthest < 0 || !(farthestDistance > epsilon))
            continue;
        keep[farthest] = true;
        // Both halves share the split point as an end, so each is shorter than the range it came
        // from and the loop ends.
        pending.append({farthest, to});
        pending.append({from, farthest});
    }
}

QList<QPointF> simplify(const QList<QPointF>& points, double epsilon)
{
    const int n = int(points.size());
    if (n == 0)
        return {};
    QList<bool> keep(n, false);
    keep[0] = true;
    // With a single point this is the same entry as above, and rdp returns without marking more.
    keep[n - 1] = true;
    rdp(points, 0, n - 1, epsilon, keep);
    QList<QPointF> result;
    for (int i = 0; i < n; ++i) {
        if (keep.at(i))
            result.append(points.at(i));
    }
    return result;
}

QList<AnchorPoint> catmullRomAnchors(const QList<QPointF>& points, bool closed)
{
    const int m = int(points.size());
    QList<AnchorPoint> anchors;
    anchors.reserve(m);
    for (int i = 0; i < m; ++i) {
        QPointF prev;
        QPointF next;
        if (closed) {
            // Adding m keeps the remainder from going negative when i is 0.
            prev = points.at((i - 1 + m) % m);
            next = points.at((i + 1) % m);
        } else {
            prev = points.at(std::max(i - 1, 0));
            next = points.at(std::min(i + 1, m - 1));
        }
        // One sixth of the step between the neighbours gives the Bezier handles of a uniform
        // Catmull-Rom curve. Neighbours at x 0 and 60 give offsets of -10 and 10 from the anchor.
        const QPointF d = (next - prev) / 6.0;
        AnchorPoint anchor;
        anchor.pos = points.at(i);
        anchor.type = SmoothAnchor;
        anchor.handleIn = -d;
        anchor.handleOut = d;
        anchors.append(anchor);
    }
    // An open path has no segment before its first anchor or after its last, so those handles are
    // zero. The test of m protects first() and last() from an empty list.
    if (!closed && m > 0) {
        anchors.first().handleIn = QPointF();
        anchors.last().handleOut = QPointF();
    }
    return anchors;
}

} // namespace freehand
