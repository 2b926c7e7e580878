/*
 * Checks how PathShape turns its anchors into outlines and segments, how it edits them, and what
 * the BasicShape factories build. Outline tests compare text: describe() prints the painter path
 * and quad() prints the expected rounded corner with the same number formatting, so both sides
 * round alike. Tests on curves read segment control points instead and evaluate them with
 * cubicAt(), on which samplePath() and distanceToPath() also rest. Each test builds its own
 * shapes, so the tests share no state and need no order.
 */
#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"

#include <QTest>

#include <cmath>
#include <memory>

// Makes the type known to Qt's meta-type system, so that a list of anchors can serve as a test
// data column.
Q_DECLARE_METATYPE(AnchorPoint)

namespace {

// Leaves the type and both handles at their defaults. The tests rely on these being a corner
// anchor with zero handles, which gives straight sides.
AnchorPoint corner(double x, double y, float radius = 0.0f)
{
    AnchorPoint anchor;
    anchor.pos = QPointF(x, y);
    anchor.radius = radius;
    return anchor;
}

// The outline's elements as text: "M x y", "L x y", "C x1 y1 x2 y2 x y".
QString describe(const QPainterPath& path)
{
    // QString::arg prints a double with six significant digits, so 96.666666… becomes 96.6667 and
    // tiny rounding errors do not show in the text.
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            parts.append(QStringLiteral("M %1 %2").arg(e.x).arg(e.y));
            break;
        case QPainterPath::LineToElement:
            parts.append(QStringLiteral("L %1 %2").arg(e.x).arg(e.y));
            break;
        case QPainterPath::CurveToElement: {
            // Qt stores a cubic as three elements: this one holds the first control point, and the
            // two data elements after it hold the second control point and the end.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            parts.append(QStringLiteral("C %1 %2 %3 %4 %5 %6")
                             .arg(e.x).arg(e.y).arg(c2.x).arg(c2.y).arg(end.x).arg(end.y));
            // Skips the two data elements just read; without this they would be printed again as
            // "?".
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            // Reached only by a data element with no curve element before it. The mark matches no
            // expected text, so the comparison fails.
            parts.append(QStringLiteral("?"));
            break;
        }
    }
    return parts.join(QLatin1String(", "));
}

// A quadratic from p0 with control c to p1, as Qt stores it (a cubic).
QString quad(QPointF p0, QPointF c, QPointF p1)
{
    // Raises the degree: each cubic control point lies two thirds of the way from an end to the
    // quadratic's control. From (90, 0) to (100, 10) with control (100, 0) this gives (96.6667, 0)
    // and (100, 3.33333).
    const QPointF c1 = p0 + 2.0 / 3.0 * (c - p0);
    const QPointF c2 = p1 + 2.0 / 3.0 * (c - p1);
    return QStringLiteral("C %1 %2 %3 %4 %5 %6")
        .arg(c1.x()).arg(c1.y()).arg(c2.x()).arg(c2.y()).arg(p1.x()).arg(p1.y());
}

// Evaluates the cubic in Bernstein form; p must point to four points. At t = 0.5 the weights are
// 1/8, 3/8, 3/8 and 1/8.
QPointF cubicAt(const QPointF* p, double t)
{
    const double u = 1 - t;
    return u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
}

// Samples of every segment of the path, in order, with the parameter running over each.
QList<QPointF> samplePath(const PathShape& path, int perSegment)
{
    // Both ends of a segment are sampled, so each one yields perSegment + 1 points and a joint
    // appears twice. perSegment must be above zero, as it is the divisor.
    QList<QPointF> points;
    for (int k = 0; k < path.segmentCount(); ++k) {
        QPointF p[4];
        path.segmentControlPoints(k, p);
        for (int s = 0; s <= perSegment; ++s)
            points.append(cubicAt(p, double(s) / perSegment));
    }
    return points;
}

double distanceToPath(const PathShape& path, const QPointF& q)
{
    // Dense sampling and a local refinement: exact enough for a 1e-9 check.
    double best = 1e300;
    // The path needs at least one segment, because the refinement reads segment bestK even if the
    // loop never ran.
    int bestK = 0;
    double bestT = 0;
    for (int k = 0; k < path.segmentCount(); ++k) {
        QPointF p[4];
        path.segmentControlPoints(k, p);
        for (int s = 0; s <= 2000; ++s) {
            const double t = s / 2000.0;
            const double d = QLineF(cubicAt(p, t), q).length();
            if (d < best) {
                best = d;
                bestK = k;
                bestT = t;
            }
        }
    }
    QPointF p[4];
    path.segmentControlPoints(bestK, p);
    // The window reaches two sample steps of 1/2000 to either side of the best sample and is
    // clamped so that t stays within the segment.
    double lo = std::max(0.0, bestT - 1e-3);
    double hi = std::min(1.0, bestT + 1e-3);
    // Ternary search: each round drops the third of the window next to the worse probe. This works
    // because the distance has a single minimum in so narrow a window, and 200 rounds shrink it to
    // the limit of double precision.
    for (int i = 0; i < 200; ++i) {
        const double m1 = lo + (hi - lo) / 3;
        const double m2 = hi - (hi - lo) / 3;
        if (QLineF(cubicAt(p, m1), q).length() < QLineF(cubicAt(p, m2), q).length())
            hi = m2;
        else
            lo = m1;
    }
    // Keeps the coarse result if the refined one is no better, so refining can never make the
    // answer worse.
    return std::min(best, QLineF(cubicAt(p, (lo + hi) / 2), q).length());
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without the suffix, which then runs once per row, so the two names must stay in
// step.
class TestPathGeometry : public QObject
{
    Q_OBJECT

private slots:
    void outline_roundedRectangle_arcsAtEveryCorner();
    void outline_roundedOpenPath_keepsEndsSharp();
    void outline_roundingLimits_data();
    void outline_roundingLimits();
    void outline_fewAnchorsAndCurves();
    void segments_countAndControlPoints();
    void insertAnchor_curvedSegment_keepsCurve_data();
    void insertAnchor_curvedSegment_keepsCurve();
    void insertAnchor_straightAndInvalid();
    void removeAnchor_keepsAtLeastTwo();
    void toggleAnchorType_cornerAndBack();
    void nearestSegmentPoint_findsSampleOrFails();
    void factories_buildDocumentedAnchors();
};

void TestPathGeometry::outline_roundedRectangle_arcsAtEveryCorner()
{
    std::unique_ptr<PathShape> rect(BasicShape::rectangle(QRectF(0, 0, 100, 60)));
    for (AnchorPoint& anchor : rect->anchors)
        anchor.radius = 10;
    // A radius of 10 cuts each side 10 units before and after the corner, and the corner itself
    // becomes the control point. The path starts where the first corner's arc ends, at (10, 0), so
    // that arc comes last and no closing line is needed.
    const QString expected = QStringList{
        "M 10 0",
        "L 90 0", quad({90, 0}, {100, 0}, {100, 10}),
        "L 100 50", quad({100, 50}, {100, 60}, {90, 60}),
        "L 10 60", quad({10, 60}, {0, 60}, {0, 50}),
        "L 0 10", quad({0, 10}, {0, 0}, {10, 0}),
    }.join(", ");
    const QPainterPath outline = rect->outlinePath();
    // The closing element Qt adds lands on the start point again.
    QCOMPARE(describe(outline), expected);
    QCOMPARE(outline.currentPosition(), QPointF(10, 0));
    QVERIFY(outline.elementAt(0).isMoveTo());
}

void TestPathGeometry::outline_roundedOpenPath_keepsEndsSharp()
{
    std::unique_ptr<PathShape> rect(BasicShape::rectangle(QRectF(0, 0, 100, 60)));
    rect->closed = false;
    for (AnchorPoint& anchor : rect->anchors)
        anchor.radius = 10;
    // The radius is set on the end anchors too, but (0, 0) and (0, 60) have a side on one side
    // only, so there is nothing to round between. Only the two inner corners get arcs.
    QCOMPARE(describe(rect->outlinePath()),
             QStringList({"M 0 0", "L 90 0", quad({90, 0}, {100, 0}, {100, 10}), "L 100 50",
                          quad({100, 50}, {100, 60}, {90, 60}), "L 0 60"})
                 .join(", "));
}

void TestPathGeometry::outline_roundingLimits_data()
{
    QTest::addColumn<QList<AnchorPoint>>("anchors");
    QTest::addColumn<QString>("expected");

    // A corner at (40, 0) between sides of 40 and 60: radius 100 is cut to 20.
    QTest::newRow("radius capped at half the shorter side")
        << QList<AnchorPoint>{corner(0, 0), corner(40, 0, 100), corner(40, 60)}
        << QStringLiteral("M 0 0, L 20 0, %1, L 40 60").arg(quad({20, 0}, {40, 0}, {40, 20}));

    // A handle is an offset from its anchor, so (0, -5) puts the control point at (40, 55). The
    // side is then a curve, and the corner at its other end stays sharp despite its radius of 10.
    AnchorPoint handled = corner(40, 60);
    handled.handleIn = QPointF(0, -5);
    QTest::newRow("neighbour handle towards it keeps it sharp")
        << QList<AnchorPoint>{corner(0, 0), corner(40, 0, 10), handled}
        << QStringLiteral("M 0 0, L 40 0, C 40 0 40 55 40 60");

    // Apart from its type this anchor would be rounded: both sides are straight and longer than
    // twice the radius.
    AnchorPoint smoothCorner = corner(40, 0, 10);
    smoothCorner.type = SmoothAnchor;
    QTest::newRow("smooth anchors are not rounded")
        << QList<AnchorPoint>{corner(0, 0), smoothCorner, corner(40, 60)}
        << QStringLiteral("M 0 0, L 40 0, L 40 60");

    // The expected text has no curve at all, so the radius is dropped rather than drawn as a
    // minute arc.
    QTest::newRow("tiny radius ignored")
        << QList<AnchorPoint>{corner(0, 0), corner(40, 0, 0.005f), corner(40, 60)}
        << QStringLiteral("M 0 0, L 40 0, L 40 60");

    // The first side has length 0, and half of that caps the radius at 0. The line between the two
    // equal points leaves no element in the path either.
    QTest::newRow("coincident neighbour gives no room")
        << QList<AnchorPoint>{corner(40, 0), corner(40, 0, 10), corner(40, 60)}
        << QStringLiteral("M 40 0, L 40 60");
}

void TestPathGeometry::outline_roundingLimits()
{
    QFETCH(QList<AnchorPoint>, anchors);
    QFETCH(QString, expected);
    PathShape path;
    path.anchors = anchors;
    QCOMPARE(describe(path.outlinePath()), expected);
}

void TestPathGeometry::outline_fewAnchorsAndCurves()
{
    PathShape path;
    // No anchors give an empty path, while a single anchor gives a lone move without any line.
    QVERIFY(path.outlinePath().isEmpty());
    path.anchors = {corner(3, 4)};
    QCOMPARE(describe(path.outlinePath()), QStringLiteral("M 3 4"));

    // The handles are offsets: a's gives the control point (10, 0), and b's gives (30, 30) + (0,
    // -10) = (30, 20).
    AnchorPoint a = corner(0, 0);
    a.handleOut = QPointF(10, 0);
    AnchorPoint b = corner(30, 30);
    b.handleIn = QPointF(0, -10);
    path.anchors = {a, b};
    QCOMPARE(describe(path.outlinePath()), QStringLiteral("M 0 0, C 10 0 30 20 30 30"));

    // Closed: the closing segment has no handles and runs straight back.
    path.setClosed(true);
    QCOMPARE(describe(path.outlinePath()), QStringLiteral("M 0 0, C 10 0 30 20 30 30, L 0 0"));
}

// An open path has one segment fewer than anchors and a closed one has as many, but an open path
// with no anchors has 0, not -1.
void TestPathGeometry::segments_countAndControlPoints()
{
    PathShape path;
    QCOMPARE(path.segmentCount(), 0);
    path.anchors = {corner(0, 0)};
    QCOMPARE(path.segmentCount(), 0);
    path.anchors = {corner(0, 0), corner(10, 0), corner(10, 10)};
    QCOMPARE(path.segmentCount(), 2);
    path.closed = true;
    QCOMPARE(path.segmentCount(), 3);

    // Segment 2 is the closing one, from the last anchor to the first. It therefore uses the
    // outgoing handle of anchor 2 and the incoming handle of anchor 0: (10, 10) + (1, 2) = (11,
    // 12) and (0, 0) + (-3, -4).
    path.anchors[2].handleOut = QPointF(1, 2);
    path.anchors[0].handleIn = QPointF(-3, -4);
    QPointF p[4];
    path.segmentControlPoints(2, p);
    QCOMPARE(p[0], QPointF(10, 10));
    QCOMPARE(p[1], QPointF(11, 12));
    QCOMPARE(p[2], QPointF(-3, -4));
    QCOMPARE(p[3], QPointF(0, 0));
    // Indices wrap around the anchor count.
    QPointF q[4];
    // 5 modulo 3 anchors is 2, the segment read above.
    path.segmentControlPoints(5, q);
    QCOMPARE(q[0], p[0]);
}

void TestPathGeometry::insertAnchor_curvedSegment_keepsCurve_data()
{
    // The new anchor lands directly after the segment's start, at segment + 1. For the closing
    // segment that means index 4, the end of the list, and not a place before anchor 0.
    QTest::addColumn<int>("segment");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("expectedIndex");
    QTest::newRow("first segment, middle") << 0 << 0.5 << 1;
    QTest::newRow("second segment, near start") << 1 << 0.13 << 2;
    QTest::newRow("closing segment") << 3 << 0.71 << 4;
}

void TestPathGeometry::insertAnchor_curvedSegment_keepsCurve()
{
    QFETCH(int, segment);
    QFETCH(double, t);
    QFETCH(int, expectedIndex);

    // Given an ellipse, whose every segment is curved
    std::unique_ptr<PathShape> original(BasicShape::ellipse(QRectF(10, 20, 200, 120)));
    // insertAnchor() changes the shape in place, so a second, untouched ellipse is needed to
    // compare against.
    std::unique_ptr<PathShape> shape(BasicShape::ellipse(QRectF(10, 20, 200, 120)));

    // When an anchor is inserted
    const int index = shape->insertAnchor(segment, t);

    // Then it is a smooth anchor with radius 0 ...
    QCOMPARE(index, expectedIndex);
    QCOMPARE(shape->anchors.size(), 5);
    const AnchorPoint& added = shape->anchors.at(index);
    // The cast gives QCOMPARE two operands of the same type.
    QCOMPARE(added.type, int(SmoothAnchor));
    QCOMPARE(added.radius, 0.0f);
    // ... and the outline is the same curve, seen from either side
    double worst = 0;
    for (const QPointF& q : samplePath(*shape, 100))
        worst = std::max(worst, distanceToPath(*original, q));
    QVERIFY2(worst < 1e-9, qPrintable(QString::number(worst)));
    // The check above would still pass if the new outline covered only part of the old one. This
    // reverse check finds a stretch that went missing.
    double back = 0;
    // Four segments with 201 samples each make 804 points, of which every 37th is checked, 22 in
    // all. Each check searches all five segments of the new shape, so testing every point would
    // cost far more.
    const QList<QPointF> before = samplePath(*original, 200);
    for (int i = 0; i < before.size(); i += 37)
        back = std::max(back, distanceToPath(*shape, before.at(i)));
    QVERIFY2(back < 1e-9, qPrintable(QString::number(back)));
}

void TestPathGeometry::insertAnchor_straightAndInvalid()
{
    std::unique_ptr<PathShape> line(BasicShape::line(QPointF(0, 0), QPointF(100, 0)));
    // A line has one segment, with index 0. Unlike segmentControlPoints(), insertAnchor() does not
    // wrap an index: it returns -1 and leaves the anchors as they were.
    QCOMPARE(line->insertAnchor(1, 0.5), -1);
    QCOMPARE(line->insertAnchor(-1, 0.5), -1);
    QCOMPARE(line->anchors.size(), 2);

    // Splitting a straight segment must leave two straight ones, so the new anchor is a corner
    // without handles, and the handle of the anchor before it stays zero as well.
    QCOMPARE(line->insertAnchor(0, 0.5), 1);
    QCOMPARE(line->anchors.size(), 3);
    const AnchorPoint& added = line->anchors.at(1);
    QCOMPARE(added.pos, QPointF(50, 0));
    QCOMPARE(added.type, int(CornerAnchor));
    QCOMPARE(added.handleIn, QPointF());
    QCOMPARE(added.handleOut, QPointF());
    QCOMPARE(line->anchors.at(0).handleOut, QPointF());

    PathShape single;
    single.anchors = {corner(1, 1)};
    // One anchor makes no segment, so even index 0 is out of range.
    QCOMPARE(single.insertAnchor(0, 0.5), -1);
}

void TestPathGeometry::removeAnchor_keepsAtLeastTwo()
{
    std::unique_ptr<PathShape> rect(BasicShape::rectangle(QRectF(0, 0, 10, 10)));
    // Valid indices run from 0 to 3; others are ignored.
    rect->removeAnchor(4);
    rect->removeAnchor(-1);
    QCOMPARE(rect->anchors.size(), 4);
    rect->removeAnchor(1);
    QCOMPARE(rect->anchors.size(), 3);
    // The anchor that was at index 2 has moved into the gap, so indices held from before a removal
    // no longer fit.
    QCOMPARE(rect->anchors.at(1).pos, QPointF(10, 10));
    rect->removeAnchor(0);
    QCOMPARE(rect->anchors.size(), 2);
    // With two anchors left the call does nothing, which keeps the path drawable as a line.
    rect->removeAnchor(0);
    QCOMPARE(rect->anchors.size(), 2);
}

void TestPathGeometry::toggleAnchorType_cornerAndBack()
{
    PathShape path;
    path.anchors = {corner(0, 0), corner(50, 50, 7), corner(100, 0)};
    // Smooth handles follow the line from the previous to the next neighbour and take a sixth of
    // it each way: (100, 0) / 6, about 16.67 to the right and to the left. The anchor's own
    // position plays no part, and its radius of 7 is reset.
    path.toggleAnchorType(1);
    const AnchorPoint& anchor = path.anchors.at(1);
    QCOMPARE(anchor.type, int(SmoothAnchor));
    QCOMPARE(anchor.radius, 0.0f);
    QCOMPARE(anchor.handleOut, QPointF(100.0 / 6, 0));
    QCOMPARE(anchor.handleIn, QPointF(-100.0 / 6, 0));

    // Going back to a corner clears the handles but keeps the radius, so only the change to smooth
    // resets it.
    path.anchors[1].radius = 3;
    path.toggleAnchorType(1);
    QCOMPARE(path.anchors.at(1).type, int(CornerAnchor));
    QCOMPARE(path.anchors.at(1).handleIn, QPointF());
    QCOMPARE(path.anchors.at(1).handleOut, QPointF());
    QCOMPARE(path.anchors.at(1).radius, 3.0f);

    // The first anchor of an open path takes the last one as its previous neighbour.
    path.toggleAnchorType(0);
    // The next neighbour is (50, 50) and the previous one counts as (100, 0), so the handle is
    // (-50, 50) / 6.
    QCOMPARE(path.anchors.at(0).handleOut, (QPointF(50, 50) - QPointF(100, 0)) / 6);

    // Indices out of range are ignored. If -1 wrapped around, the last anchor would turn smooth
    // and the check below would fail.
    path.toggleAnchorType(3);
    path.toggleAnchorType(-1);
    QCOMPARE(path.anchors.at(2).type, int(CornerAnchor));
}

void TestPathGeometry::nearestSegmentPoint_findsSampleOrFails()
{
    PathShape path;
    path.anchors = {corner(0, 0)};
    // Values that no search could return, so that an output written on failure would show.
    int segment = -7;
    double t = -7;
    QPointF point(-7, -7);
    QVERIFY(!path.nearestSegmentPoint(QPointF(1, 1), &segment, &t, &point));
    QCOMPARE(segment, -7);

    path.anchors = {corner(0, 0), corner(96, 0), corner(96, 96)};
    QVERIFY(path.nearestSegmentPoint(QPointF(30, 5), &segment, &t, &point));
    // A straight segment is still sampled as a cubic: x = 96 (3t² - 2t³), so the sample
    // nearest to x = 30 is t = 18/48 at x = 30.375.
    QCOMPARE(segment, 0);
    // The result is the sample itself, without refinement: the true nearest point is (30, 0). The
    // uneven steps arise because zero handles put both inner control points on the segment's ends.
    QCOMPARE(t, 18.0 / 48);
    QCOMPARE(point, QPointF(30.375, 0));

    // The shared end of two segments: the first sample found wins.
    QVERIFY(path.nearestSegmentPoint(QPointF(200, -100), &segment, &t, &point));
    // The same point is also t = 0 of segment 1, so a tie decided the other way would show here.
    QCOMPARE(segment, 0);
    QCOMPARE(t, 1.0);
    QCOMPARE(point, QPointF(96, 0));
}

void TestPathGeometry::factories_buildDocumentedAnchors()
{
    std::unique_ptr<PathShape> rect(BasicShape::rectangle(QRectF(1, 2, 30, 40)));
    QVERIFY(rect->closed);
    QCOMPARE(rect->anchors.size(), 4);
    // The corners run clockwise on screen from the top left, as y grows downwards.
    QCOMPARE(rect->anchors.at(0).pos, QPointF(1, 2));
    QCOMPARE(rect->anchors.at(1).pos, QPointF(31, 2));
    QCOMPARE(rect->anchors.at(2).pos, QPointF(31, 42));
    QCOMPARE(rect->anchors.at(3).pos, QPointF(1, 42));

    std::unique_ptr<PathShape> ellipse(BasicShape::ellipse(QRectF(0, 0, 200, 100)));
    QVERIFY(ellipse->closed);
    // The handle length as a share of the half axis: half axes of 100 and 50 give handles of about
    // 55.23 and 27.61. The anchors start at the top and go round by the right.
    const double k = 0.5522847498;
    QCOMPARE(ellipse->anchors.at(0).pos, QPointF(100, 0));
    QCOMPARE(ellipse->anchors.at(0).handleOut, QPointF(k * 100, 0));
    QCOMPARE(ellipse->anchors.at(1).pos, QPointF(200, 50));
    QCOMPARE(ellipse->anchors.at(1).handleOut, QPointF(0, k * 50));
    QCOMPARE(ellipse->anchors.at(2).handleIn, QPointF(k * 100, 0));
    QCOMPARE(ellipse->anchors.at(3).handleIn, QPointF(0, k * 50));
    for (const AnchorPoint& a : ellipse->anchors)
        QCOMPARE(a.type, int(SmoothAnchor));
    // The quarter arcs stay on the ellipse within the usual cubic error.
    for (int k2 = 0; k2 < 4; ++k2) {
        QPointF p[4];
        ellipse->segmentControlPoints(k2, p);
        const QPointF mid = cubicAt(p, 0.5);
        // Dividing by the half axes maps the ellipse onto the unit circle, so r is 1 for a point
        // exactly on it.
        const double r = std::hypot((mid.x() - 100) / 100, (mid.y() - 50) / 50);
        QVERIFY(std::abs(r - 1) < 3e-4);
    }

    std::unique_ptr<PathShape> line(BasicShape::line(QPointF(1, 1), QPointF(5, 6)));
    QVERIFY(!line->closed);
    QCOMPARE(line->anchors.size(), 2);

    // Two sides cannot enclose an area, so the count is raised to three.
    std::unique_ptr<PathShape> triangle(BasicShape::polygon(QRectF(0, 0, 100, 100), 2));
    QCOMPARE(triangle->anchors.size(), 3);
    QVERIFY(triangle->closed);

    std::unique_ptr<PathShape> diamond(BasicShape::polygon(QRectF(0, 0, 100, 100), 4));
    const QList<QPointF> expected = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};
    QCOMPARE(diamond->anchors.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // Measured as a distance, so a rounding error in a computed corner does not fail the test.
        QVERIFY(QLineF(diamond->anchors.at(i).pos, expected.at(i)).length() < 1e-12);
        QCOMPARE(diamond->anchors.at(i).type, int(CornerAnchor));
    }
}

// Returns the number of failed tests, 0 when they pass. The arguments go through to Qt Test, so
// its command line options work here.
int runPathGeometryTests(int argc, char** argv)
{
    TestPathGeometry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pathgeometry.moc"
