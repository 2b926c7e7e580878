/*
 * Holds a chain of anchors with relative handles and turns it into a QPainterPath, with hit
 * testing, splitting, editing and JSON on top. Segment k joins anchor k to the next one, and a
 * closed path has one more segment, back to anchor 0. The outline is built on demand and cached
 * through the base class, together with a shared copy of the anchors that tells whether the cache
 * still holds. Editing methods change `anchors` and then call invalidateGeometry. Nearest-point
 * search yields a segment and t that can go straight into insertAnchor.
 */
#include "fendra/document/pathshape.h"

#include "common/recordreader.h"

#include <QJsonArray>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Each axis is tested alone: (0.009, -0.005) counts as no handle, (0.01, 0) as a real one. It
// decides between line and curve and whether a corner can be rounded.
bool isZeroHandle(const QPointF& handle)
{
    return std::abs(handle.x()) < 0.01 && std::abs(handle.y()) < 0.01;
}

// Coincident points give a zero vector instead of a division by zero.
QPointF unitVector(const QPointF& v)
{
    const double length = std::hypot(v.x(), v.y());
    return length < 1e-9 ? QPointF() : v / length;
}

// Where the outline reaches an anchor and where it leaves it; both are the anchor's position
// unless the corner is rounded.
struct Corner
{
    QPointF entry;
    QPointF exit;
    bool rounded = false;
};

// Cubic Bézier in Bernstein form over p[0..3]; t = 0 gives p[0] and t = 1 gives p[3].
QPointF cubicPoint(const QPointF* p, double t)
{
    const double u = 1.0 - t;
    return u * u * u * p[0] + 3.0 * u * u * t * p[1] + 3.0 * u * t * t * p[2] + t * t * t * p[3];
}

} // namespace

PathShape::PathShape() = default;

PathShape::~PathShape() = default;

void PathShape::setClosed(bool value)
{
    if (closed == value)
        return;
    closed = value;
    invalidateGeometry();
}

int PathShape::segmentCount() const
{
    const int n = int(anchors.size());
    if (n < 2)
        return 0;
    return closed ? n : n - 1;
}

void PathShape::segmentControlPoints(int k, QPointF* points) const
{
    const int n = int(anchors.size());
    if (n == 0 || !points)
        return;
    // The double modulo also wraps negative k: with 4 anchors, k = -1 gives -1 + 4 = 3, so the
    // segment runs from anchor 3 to anchor 0.
    const AnchorPoint& a = anchors.at(((k % n) + n) % n);
    const AnchorPoint& b = anchors.at((((k + 1) % n) + n) % n);
    points[0] = a.pos;
    points[1] = a.pos + a.handleOut;
    points[2] = b.pos + b.handleIn;
    points[3] = b.pos;
}

QPainterPath PathShape::outlinePath() const
{
    if (const QPainterPath* cached = cachedOutline()) {
        // Comparing buffers costs the same for any number of anchors. Equal anchors in another
        // buffer count as a change, which costs just a rebuild.
        if (anchors.constData() == m_outlineAnchors.constData()
            && anchors.size() == m_outlineAnchors.size() && closed == m_outlineClosed)
            return *cached;
        dropCaches();
    }
    // Has to be taken along with the new outline, or the next call would compare with the old
    // buffer and rebuild again.
    m_outlineAnchors = anchors;
    m_outlineClosed = closed;
    return storeOutline(buildOutline());
}

// Works with rememberDirectFields as the outline check does, but on a copy of its own, as the
// snapshot and the outline can be taken at different times.
bool PathShape::directFieldsUnchanged() const
{
    return anchors.constData() == m_snapshotAnchors.constData()
           && anchors.size() == m_snapshotAnchors.size() && closed == m_snapshotClosed;
}

void PathShape::rememberDirectFields() const
{
    m_snapshotAnchors = anchors;
    m_snapshotClosed = closed;
}

// Works in two passes: first the entry and exit of each corner, then the segments between them,
// since a line has to stop at the entry of a corner that comes later.
QPainterPath PathShape::buildOutline() const
{
    QPainterPath path;
    const int n = int(anchors.size());
    if (n == 0)
        return path;
    if (n == 1) {
        path.moveTo(anchors.first().pos);
        return path;
    }

    QList<Corner> corners(n);
    for (int i = 0; i < n; ++i) {
        const AnchorPoint& anchor = anchors.at(i);
        Corner& corner = corners[i];
        corner.entry = corner.exit = anchor.pos;
        if (anchor.type != CornerAnchor || anchor.radius < 0.01f)
            continue;
        // The ends of an open path have one neighbour, so there is nothing to round between.
        if (!closed && (i == 0 || i == n - 1))
            continue;
        if (!isZeroHandle(anchor.handleIn) || !isZeroHandle(anchor.handleOut))
            continue;
        const AnchorPoint& prev = anchors.at((n + i - 1) % n);
        const AnchorPoint& next = anchors.at((i + 1) % n);
        // Rounding needs straight segments on both sides, so the neighbours' handles facing this
        // anchor count too.
        if (!isZeroHandle(prev.handleOut) || !isZeroHandle(next.handleIn))
            continue;
        const double d1 = QLineF(prev.pos, anchor.pos).length();
        const double d2 = QLineF(anchor.pos, next.pos).length();
        // At most half the shorter side, so two rounded corners on one side meet in its middle at
        // worst. With neighbours (0,0) and (10,4), an anchor at (10,0) and radius 5, r is 2, the
        // entry (8,0) and the exit (10,2).
        const double r = std::min(0.5 * std::min(d1, d2), double(anchor.radius));
        // Written as a negation so that NaN also leaves the corner sharp.
        if (!(r >= 0.01))
            continue;
        corner.entry = anchor.pos - unitVector(anchor.pos - prev.pos) * r;
        corner.exit = anchor.pos + unitVector(next.pos - anchor.pos) * r;
        corner.rounded = true;
    }

    // Starts past corner 0; in a closed path the last segment draws that corner's curve and ends
    // here.
    path.moveTo(corners.first().exit);
    const int segments = segmentCount();
    for (int k = 0; k < segments; ++k) {
        const int j = (k + 1) % n;
        const AnchorPoint& a = anchors.at(k);
        const AnchorPoint& b = anchors.at(j);
        // A curve can end at b.pos because an anchor with a handle in use beside it was never
        // rounded.
        if (isZeroHandle(a.handleOut) && isZeroHandle(b.handleIn))
            path.lineTo(corners.at(j).entry);
        else
            path.cubicTo(a.pos + a.handleOut, b.pos + b.handleIn, b.pos);
        if (corners.at(j).rounded && (closed || j != 0))
            path.quadTo(b.pos, corners.at(j).exit);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

bool PathShape::nearestSegmentPoint(const QPointF& p, int* segment, double* t, QPointF* point) const
{
    if (anchors.size() < 2)
        return false;
    double best = std::numeric_limits<double>::max();
    const int segments = segmentCount();
    for (int k = 0; k < segments; ++k) {
        QPointF control[4];
        segmentControlPoints(k, control);
        // Tests 49 points per segment, t in steps of 1/48, without refining. The strict comparison
        // keeps the first of equal distances, so the joint of segments 0 and 1 is reported as
        // segment 0 with t = 1. Corner rounding is not considered.
        for (int s = 0; s <= 48; ++s) {
            const double u = s / 48.0;
            const QPointF q = cubicPoint(control, u);
            const double d = QLineF(q, p).length();
            if (d < best) {
                best = d;
                *segment = k;
                *t = u;
                *point = q;
            }
        }
    }
    return true;
}

int PathShape::insertAnchor(int segment, double t)
{
    const int n = int(anchors.size());
    if (segment < 0 || n < 2 || segment >= segmentCount())
        return -1;
    QPointF p[4];
    segmentControlPoints(segment, p);
    // De Casteljau's construction: q0, r0, s are the control points after p[0] for the first half,
    // and r1, q2, p[3] those after s for the second. For a straight segment from (0,0) to (12,0),
    // t = 0.5 gives s = (6,0), but t = 0.25 gives x = 1.875: t is not a fraction of the length.
    const QPointF q0 = p[0] + (p[1] - p[0]) * t;
    const QPointF q1 = p[1] + (p[2] - p[1]) * t;
    const QPointF q2 = p[2] + (p[3] - p[2]) * t;
    const QPointF r0 = q0 + (q1 - q0) * t;
    const QPointF r1 = q1 + (q2 - q1) * t;
    const QPointF s = r0 + (r1 - r0) * t;

    const int ia = segment % n;
    const int ib = (segment + 1) % n;
    AnchorPoint added;
    added.pos = s;
    // A straight segment needs no handles, so its neighbours stay as they are and both halves are
    // still drawn as lines.
    if (!isZeroHandle(anchors.at(ia).handleOut) || !isZeroHandle(anchors.at(ib).handleIn)) {
        added.type = SmoothAnchor;
        added.handleIn = r0 - s;
        added.handleOut = r1 - s;
        // Handles are relative to their anchor, hence the subtractions. Both neighbours are
        // changed before the insertion, which shifts the indexes after `ia`.
        anchors[ia].handleOut = q0 - anchors.at(ia).pos;
        anchors[ib].handleIn = q2 - anchors.at(ib).pos;
    }
    // Splitting the closing segment gives index n, which appends the anchor.
    const int index = ia + 1;
    anchors.insert(index, added);
    invalidateGeometry();
    return index;
}

void PathShape::removeAnchor(int index)
{
    const int n = int(anchors.size());
    if (index < 0 || index >= n || n <= 2)
        return;
    anchors.removeAt(index);
    invalidateGeometry();
}

void PathShape::toggleAnchorType(int index)
{
    const int n = int(anchors.size());
    if (index < 0 || index >= n)
        return;
    AnchorPoint& anchor = anchors[index];
    if (anchor.type != SmoothAnchor) {
        const QPointF prev = anchors.at((index + n - 1) % n).pos;
        const QPointF next = anchors.at((index + 1) % n).pos;
        anchor.type = SmoothAnchor;
        anchor.radius = 0.0f;
        // The tangent follows the line between the neighbours, a sixth of it each way: neighbours
        // (0,0) and (12,6) give (2,1) out and (-2,-1) in. At an end of an open path the neighbour
        // wraps round to the other end.
        anchor.handleOut = (next - prev) / 6.0;
        anchor.handleIn = -anchor.handleOut;
    } else {
        // Drops the handles for good, and the other branch zeroes the radius, so toggling twice
        // does not bring back the earlier values.
        anchor.type = CornerAnchor;
        anchor.handleIn = QPointF();
        anchor.handleOut = QPointF();
    }
    invalidateGeometry();
}

QJsonObject PathShape::toJson() const
{
    QJsonObject object = VectorShape::toJson();
    QJsonArray list;
    for (const AnchorPoint& anchor : anchors) {
        QJsonObject entry;
        entry.insert(QStringLiteral("x"), anchor.pos.x());
        entry.insert(QStringLiteral("y"), anchor.pos.y());
        entry.insert(QStringLiteral("type"), anchor.type == SmoothAnchor ? QStringLiteral("smooth")
                                                                         : QStringLiteral("corner"));
        entry.insert(QStringLiteral("hix"), anchor.handleIn.x());
        entry.insert(QStringLiteral("hiy"), anchor.handleIn.y());
        entry.insert(QStringLiteral("hox"), anchor.handleOut.x());
        entry.insert(QStringLiteral("hoy"), anchor.handleOut.y());
        entry.insert(QStringLiteral("r"), double(anchor.radius));
        list.append(entry);
    }
    object.insert(QStringLiteral("closed"), closed);
    object.insert(QStringLiteral("anchors"), list);
    return object;
}

void PathShape::readJson(const jsonread::RecordReader& fields)
{
    VectorShape::readJson(fields);
    closed = fields.toBool("closed", false);
    anchors.clear();
    const QJsonArray list = fields.array("anchors");
    for (const QJsonValue& value : list) {
        const jsonread::RecordReader entry = fields.part(value, "anchors");
        AnchorPoint anchor;
        anchor.pos = QPointF(entry.toNumber("x", 0.0, kCoordinateRange),
                             entry.toNumber("y", 0.0, kCoordinateRange));
        // An absent type is quietly a corner; an unknown one is noted and also read as a corner.
        const QString type = entry.toString("type");
        entry.noteIf(entry.has("type") && type != QLatin1String("smooth")
                         && type != QLatin1String("corner"),
                     "type");
        anchor.type = type == QLatin1String("smooth") ? SmoothAnchor : CornerAnchor;
        anchor.handleIn = QPointF(entry.toNumber("hix", 0.0, kCoordinateRange),
                                  entry.toNumber("hiy", 0.0, kCoordinateRange));
        anchor.handleOut = QPointF(entry.toNumber("hox", 0.0, kCoordinateRange),
                                   entry.toNumber("hoy", 0.0, kCoordinateRange));
        anchor.radius = entry.toFloat("r", 0.0f);
        anchors.append(anchor);
    }
    invalidateGeometry();
}
