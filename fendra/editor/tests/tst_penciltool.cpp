/*
 * Checks how a freehand stroke becomes a path: first the pure functions that simplify points and
 * derive curve handles, then the pencil tool on a canvas. Some tool tests fill the pencil's sample
 * list and commit it directly, which gives exact scene coordinates; others send mouse events to
 * cover sampling, release and tool changes. A stroke is sampled, checked for closing, simplified
 * with a tolerance that depends on the zoom, and turned into smooth anchors. A finished stroke
 * adds one shape and one edit, and a discarded one adds neither.
 */
#include "canvasfixture.h"
#include "testsupport/testselect.h"

#include "fendra/editor/freehand.h"
#include "fendra/editor/penciltool.h"

#include "fendra/document/pathshape.h"

#include "testsupport/mouseinput.h"

#include <QTest>

#include <cmath>

using PointList = QList<QPointF>;

namespace {

// A ring of n samples around `centre`, ending `gap` units short of where it began.
PointList ring(int n, const QPointF& centre, double radius, double gap)
{
    PointList points;
    // The gap is measured along the arc: radius 80 and gap 10 stop 0.125 rad short of a full turn,
    // which leaves the ends about 9.99 apart in a straight line. Dividing by n - 1 below puts the
    // last sample exactly at this angle, so n must be at least 2.
    const double end = 2.0 * M_PI - gap / radius;
    for (int i = 0; i < n; ++i) {
        const double a = end * i / (n - 1);
        points.append(centre + radius * QPointF(std::cos(a), std::sin(a)));
    }
    return points;
}

// Returns null unless the document holds exactly one shape and it is a path, so callers verify the
// result before using it.
PathShape* onlyPath(const CanvasFixture& f)
{
    const QList<VectorShape*> shapes = f.document->shapes();
    return shapes.size() == 1 ? dynamic_cast<PathShape*>(shapes.first()) : nullptr;
}

} // namespace

class TestPencilTool : public QObject
{
    Q_OBJECT

private slots:
    void rdp_keepsWhatStandsOut_data();
    void rdp_keepsWhatStandsOut();
    void catmullRomAnchors_data();
    void catmullRomAnchors();

    void commit_toleranceFollowsZoom_data();
    void commit_toleranceFollowsZoom();
    void commit_closesOnlyLongLoops_data();
    void commit_closesOnlyLongLoops();
    void commit_closedThreePointsGiveTwoZeroHandleAnchors();

    void drag_makesSmoothPathSelected();
    void tinyStrokes_makeNothing_data();
    void tinyStrokes_makeNothing();
    void toolSwitch_discardsStroke();
};

// Two rows depend on the second split. With coincident ends (10, 1) is kept first, and (10, 0) is
// then about 0.995 from the line to it, within 1. In the tie, (7, 5) is about 2.3 from the line
// between (3, 5) and (10, 0), within 4.
void TestPencilTool::rdp_keepsWhatStandsOut_data()
{
    QTest::addColumn<PointList>("points");
    QTest::addColumn<double>("epsilon");
    QTest::addColumn<PointList>("kept");

    QTest::newRow("collinear") << PointList{{0, 0}, {5, 0}, {10, 0}} << 1.0
                               << PointList{{0, 0}, {10, 0}};
    QTest::newRow("corner above tolerance")
        << PointList{{0, 0}, {5, 3}, {10, 0}} << 2.0 << PointList{{0, 0}, {5, 3}, {10, 0}};
    // A distance equal to the tolerance does not count as standing out: 2 against 2 is dropped,
    // while 3 against 2 in the row above is kept.
    QTest::newRow("corner at tolerance dropped")
        << PointList{{0, 0}, {5, 2}, {10, 0}} << 2.0 << PointList{{0, 0}, {10, 0}};
    // Coincident ends: distances to the point (10 and about 10.05), not to a line.
    QTest::newRow("coincident ends measure to the point")
        << PointList{{0, 0}, {10, 0}, {10, 1}, {0, 0}} << 1.0
        << PointList{{0, 0}, {10, 1}, {0, 0}};
    // Two points equally far: the earlier survives, and the split there drops the other.
    QTest::newRow("tie keeps the earlier")
        << PointList{{0, 0}, {3, 5}, {7, 5}, {10, 0}} << 4.0
        << PointList{{0, 0}, {3, 5}, {10, 0}};
    // The peak is 5 off the chord and splits the line. Measured from the new chord to (2, 5), the
    // point (1, 0.1) is about 0.89 away, below 1, so it goes.
    QTest::newRow("zigzag keeps the peaks")
        << PointList{{0, 0}, {1, 0.1}, {2, 5}, {3, 0.1}, {4, 0}} << 1.0
        << PointList{{0, 0}, {2, 5}, {4, 0}};
}

void TestPencilTool::rdp_keepsWhatStandsOut()
{
    QFETCH(PointList, points);
    QFETCH(double, epsilon);
    QFETCH(PointList, kept);
    QCOMPARE(freehand::simplify(points, epsilon), kept);

    // The raw flags: rdp leaves the ends to its caller.
    QList<bool> flags(points.size(), false);
    // The index range includes both ends. The flags start out false, so an end that reads true
    // could only have been set by rdp itself; simplify is what adds the ends to the result.
    freehand::rdp(points, 0, int(points.size()) - 1, epsilon, flags);
    QVERIFY(!flags.first());
    QVERIFY(!flags.last());
}

void TestPencilTool::catmullRomAnchors_data()
{
    QTest::addColumn<PointList>("points");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<PointList>("handlesOut");
    QTest::addColumn<PointList>("handlesIn");

    // Handles are offsets from their anchor, one sixth of the vector from the previous point to
    // the next. An open end uses itself as the missing neighbour: (60 - 0) / 6 = 10, and its outer
    // handle stays zero.
    QTest::newRow("open line of two") << PointList{{0, 0}, {60, 0}} << false
                                      << PointList{{10, 0}, {0, 0}} << PointList{{0, 0}, {-10, 0}};
    QTest::newRow("open three") << PointList{{0, 0}, {60, 0}, {60, 60}} << false
                                << PointList{{10, 0}, {10, 10}, {0, 0}}
                                << PointList{{0, 0}, {-10, -10}, {0, -10}};
    // Closed, the first point's neighbours are (0, 60) and (60, 0). Their difference (60, -60)
    // over 6 gives (10, -10) going out and the opposite coming in.
    QTest::newRow("closed triangle wraps")
        << PointList{{0, 0}, {60, 0}, {0, 60}} << true
        << PointList{{10, -10}, {0, 10}, {-10, 0}} << PointList{{-10, 10}, {0, -10}, {10, 0}};
}

void TestPencilTool::catmullRomAnchors()
{
    QFETCH(PointList, points);
    QFETCH(bool, closed);
    QFETCH(PointList, handlesOut);
    QFETCH(PointList, handlesIn);

    const QList<AnchorPoint> anchors = freehand::catmullRomAnchors(points, closed);
    // Checked before the loop, which indexes the expected lists by anchor and would run past them
    // if there were extra anchors.
    QCOMPARE(anchors.size(), points.size());
    for (int i = 0; i < anchors.size(); ++i) {
        QCOMPARE(anchors.at(i).pos, points.at(i));
        QCOMPARE(anchors.at(i).type, int(SmoothAnchor));
        QCOMPARE(anchors.at(i).radius, 0.0f);
        QCOMPARE(anchors.at(i).handleOut, handlesOut.at(i));
        QCOMPARE(anchors.at(i).handleIn, handlesIn.at(i));
    }
}

void TestPencilTool::commit_toleranceFollowsZoom_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("bump"); // scene units off the chord
    QTest::addColumn<bool>("kept");
    // The tolerance is held in screen pixels and divided by the scale. The rows fit a default of 4
    // px: 2 units at 200 % and 8 units at 50 %, each tried just below and just above.
    QTest::newRow("200 %, 1.9 units") << 2.0 << 1.9 << false;
    QTest::newRow("200 %, 2.1 units") << 2.0 << 2.1 << true;
    QTest::newRow("50 %, 7.9 units") << 0.5 << 7.9 << false;
    QTest::newRow("50 %, 8.1 units") << 0.5 << 8.1 << true;
    // With a tolerance of 10 px a bump of 9 is dropped. The default would have kept it, so this
    // row shows that the setting takes effect.
    QTest::newRow("100 %, tolerance 10 px, 9 units") << 1.0 << 9.0 << false;
}

void TestPencilTool::commit_toleranceFollowsZoom()
{
    QFETCH(double, scale);
    QFETCH(double, bump);
    QFETCH(bool, kept);

    CanvasFixture f;
    f.setScale(scale);
    if (scale == 1.0)
        f.canvas->setPencilTolerance(10.0);
    f.canvas->setActiveTool(Tool::Pencil);
    // The cast is unchecked and valid only because the pencil was made the active tool on the line
    // before.
    auto* pencil = static_cast<PencilTool*>(f.canvas->currentTool());
    // The samples are written straight into the tool in scene units, so no rounding to whole
    // pixels can blur a bump of 1.9 against 2.1.
    pencil->points = {{100, 100}, {150, 100 + bump}, {200, 100}};
    pencil->commitStroke();

    PathShape* path = onlyPath(f);
    QVERIFY(path);
    QCOMPARE(path->anchors.size(), kept ? 3 : 2);
    QVERIFY(!path->closed);
    QVERIFY(pencil->points.isEmpty());
    // A commit is one edit, however many samples went into it.
    QCOMPARE(f.edits->count(), 1);
}

void TestPencilTool::commit_closesOnlyLongLoops_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<double>("gap");
    QTest::addColumn<bool>("closed");
    // Closing takes both conditions: more than 8 samples, and ends that nearly meet. The other two
    // rows each break one of them, and the distance limit lies between 10 and 15 units.
    QTest::newRow("9 samples, ends 10 apart") << 9 << 10.0 << true;
    QTest::newRow("8 samples, ends 10 apart") << 8 << 10.0 << false;
    QTest::newRow("9 samples, ends 15 apart") << 9 << 15.0 << false;
}

void TestPencilTool::commit_closesOnlyLongLoops()
{
    QFETCH(int, samples);
    QFETCH(double, gap);
    QFETCH(bool, closed);

    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Pencil);
    auto* pencil = static_cast<PencilTool*>(f.canvas->currentTool());
    // Kept as a separate copy because the commit empties the tool's own list, and the positions
    // are compared afterwards.
    const PointList points = ring(samples, {300, 300}, 80, gap);
    pencil->points = points;
    pencil->commitStroke();

    PathShape* path = onlyPath(f);
    QVERIFY(path);
    QCOMPARE(path->closed, closed);
    // Every ring sample stands out of its chords; a closed path drops the last one.
    QCOMPARE(path->anchors.size(), closed ? samples - 1 : samples);
    // With 9 samples a closed path has 8 anchors, so its last one is sample 7, which is samples -
    // 2. The dropped sample nearly repeats the first and would leave a tiny extra segment.
    QCOMPARE(path->anchors.last().pos, closed ? points.at(samples - 2) : points.last());
    if (!closed) {
        // An open path has nothing before its first anchor or after its last, so those outer
        // handles are zero. A closed one wraps around and gets a real handle there.
        QCOMPARE(path->anchors.first().handleIn, QPointF());
        QCOMPARE(path->anchors.last().handleOut, QPointF());
    } else {
        QVERIFY(path->anchors.first().handleIn != QPointF());
    }
}

void TestPencilTool::commit_closedThreePointsGiveTwoZeroHandleAnchors()
{
    // Nine samples out and back along one line to the same point: only the far end
    // stands out.
    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Pencil);
    auto* pencil = static_cast<PencilTool*>(f.canvas->currentTool());
    // The ends coincide, so distances are measured to that point and the far end, 100 away, is
    // kept. The rest lie on the line between the two, at distance 0.
    pencil->points = {{100, 100}, {125, 100}, {150, 100}, {175, 100}, {200, 100},
                      {175, 100}, {150, 100}, {125, 100}, {100, 100}};
    pencil->commitStroke();

    PathShape* path = onlyPath(f);
    QVERIFY(path);
    QVERIFY(path->closed);
    // Simplifying leaves start, far end and start again; closing drops the repeat. Each of the two
    // anchors then has the other as both previous and next point, so the difference, and with it
    // both handles, is zero.
    QCOMPARE(path->anchors.size(), 2);
    QCOMPARE(path->anchors.at(0).pos, QPointF(100, 100));
    QCOMPARE(path->anchors.at(1).pos, QPointF(200, 100));
    for (const AnchorPoint& anchor : path->anchors) {
        QCOMPARE(anchor.handleIn, QPointF());
        QCOMPARE(anchor.handleOut, QPointF());
    }
}

void TestPencilTool::drag_makesSmoothPathSelected()
{
    CanvasFixture f;
    f.canvas->currentStyle.strokeWidth = 3.0f;
    f.canvas->setActiveTool(Tool::Pencil);
    auto* pencil = static_cast<PencilTool*>(f.canvas->currentTool());

    // An arc, sampled one pixel at a time, then a release further on
    const QPoint start = f.at(100, 300);
    testsupport::mousePress(f.viewport(), start);
    // At the end the arc drops about 1.26 units per step, so the last move is far enough from the
    // sample before it to be recorded.
    for (int i = 1; i <= 200; ++i) {
        const double y = 300 - 80 * std::sin(M_PI * i / 200.0);
        testsupport::mouseMove(f.viewport(), f.at(100 + i, y), Qt::LeftButton);
    }
    QVERIFY(pencil->drawing);
    // Fewer samples than the 200 moves are fine, since a move too close to the last sample is
    // skipped.
    QVERIFY(pencil->points.size() > 50);
    testsupport::mouseRelease(f.viewport(), f.at(350, 300));

    PathShape* path = onlyPath(f);
    QVERIFY(path);
    QVERIFY(path->isSelected());
    QVERIFY(!path->closed);
    QVERIFY(path->anchors.size() >= 3);
    // The upper bound shows that the samples were simplified and not turned into anchors one by
    // one.
    QVERIFY(path->anchors.size() < 40);
    // Expected positions go through the same rounding to whole viewport pixels as the mouse
    // events, hence the trip through at and sceneAt.
    QCOMPARE(path->anchors.first().pos, f.sceneAt(start));
    // The release point is not sampled.
    QCOMPARE(path->anchors.last().pos, f.sceneAt(f.at(300, 300)));
    for (const AnchorPoint& anchor : path->anchors)
        QCOMPARE(anchor.type, int(SmoothAnchor));
    QCOMPARE(path->style().strokeWidth, 3.0f);
    QCOMPARE(f.edits->count(), 1);
    QVERIFY(!pencil->drawing);
}

void TestPencilTool::tinyStrokes_makeNothing_data()
{
    QTest::addColumn<int>("moves");
    QTest::newRow("click") << 0;
    // Press plus one move gives two samples, still too few. Three are enough for a path, as the
    // tolerance test shows.
    QTest::newRow("two samples") << 1;
}

void TestPencilTool::tinyStrokes_makeNothing()
{
    QFETCH(int, moves);

    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Pencil);
    const QPoint start = f.at(200, 200);
    testsupport::mousePress(f.viewport(), start);
    for (int i = 1; i <= moves; ++i)
        testsupport::mouseMove(f.viewport(), start + QPoint(30 * i, 0), Qt::LeftButton);
    // Moves within one unit of the last sample add nothing.
    testsupport::mouseMove(f.viewport(), start + QPoint(30 * moves, 1), Qt::LeftButton);
    // The release lies 40 px beyond the last move. If it were sampled, the second row would reach
    // three samples and produce a shape.
    testsupport::mouseRelease(f.viewport(), start + QPoint(30 * moves + 40, 0));
    QCOMPARE(f.document->shapes().size(), 0);
    QCOMPARE(f.edits->count(), 0);
}

void TestPencilTool::toolSwitch_discardsStroke()
{
    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Pencil);
    // Fetched while the pencil is active and read again after the switch, so the canvas must keep
    // the tool object alive when another one takes over.
    auto* pencil = static_cast<PencilTool*>(f.canvas->currentTool());
    testsupport::mousePress(f.viewport(), f.at(100, 100));
    for (int i = 1; i <= 20; ++i)
        testsupport::mouseMove(f.viewport(), f.at(100 + 5 * i, 100 + 3 * i), Qt::LeftButton);
    // The switch happens in the middle of the drag, with no release sent. The stroke has enough
    // samples to become a path, so an empty document shows that it was dropped and not committed.
    f.canvas->setActiveTool(Tool::Select);
    QVERIFY(pencil->points.isEmpty());
    QVERIFY(!pencil->drawing);
    QCOMPARE(f.document->shapes().size(), 0);
    QCOMPARE(f.edits->count(), 0);
}

int runPencilToolTests(int argc, char** argv)
{
    TestPencilTool suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_penciltool.moc"
