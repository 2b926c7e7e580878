#include "canvasfixture.h"
#include "testsupport/testselect.h"

#include "fendra/editor/selectiontool.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"

#include "testsupport/mouseinput.h"

#include <QTest>

#include <cmath>

namespace {

SelectionTool* selection(const CanvasFixture& f)
{
    return f.canvas->selectionTool();
}

bool near(const QPointF& a, const QPointF& b, double tolerance = 1e-6)
{
    return QLineF(a, b).length() <= tolerance;
}

} // namespace

class TestSelectionTool : public QObject
{
    Q_OBJECT

private slots:
    void click_selectsAndKeepsSelectedGroupForDrag();
    void shiftClick_togglesButGroupsComeBack();
    void emptyClick_clearsUnlessShift();
    void rubberBand_usesHitShapeAndWholeGroups();
    void editPerformed_oncePerGestureOnlyPastHalfPixel_data();
    void editPerformed_oncePerGestureOnlyPastHalfPixel();
    void scaleHandle_scalesAboutOppositeHandle_data();
    void scaleHandle_scalesAboutOppositeHandle();
    void scale_zeroWidthKeepsFactorOne();
    void flatLine_showsAndHitsHandles();
    void rotateHandle_turnsAboutInitialCentre();
    void handleOrder_rotationFirstThenTopLeft();
    void selectionRect_followsTransformsAndOutlineChanges();
};

void TestSelectionTool::click_selectsAndKeepsSelectedGroupForDrag()
{
    CanvasFixture f;
    PathShape* a = f.addRectangle({100, 100, 50, 50});
    PathShape* b = f.addRectangle({200, 100, 50, 50});
    PathShape* c = f.addRectangle({300, 100, 50, 50});

    // A click on an unselected shape selects it alone
    c->setSelected(true);
    testsupport::click(f.viewport(), f.at(125, 125));
    QVERIFY(a->isSelected());
    QVERIFY(!c->isSelected());

    // A press on one of several selected shapes keeps them all, and the drag moves them all
    b->setSelected(true);
    testsupport::drag(f.viewport(), f.at(225, 125), f.at(245, 95));
    QVERIFY(a->isSelected() && b->isSelected());
    QCOMPARE(a->transform(), QTransform::fromTranslate(20, -30));
    QCOMPARE(b->transform(), QTransform::fromTranslate(20, -30));
    QVERIFY(c->transform().isIdentity());
    QCOMPARE(a->pos(), QPointF());
    QCOMPARE(f.edits->count(), 1);

    // The shapes follow the pointer from the first move on, even below the threshold
    testsupport::mousePress(f.viewport(), f.at(245, 95));
    testsupport::mouseMove(f.viewport(), f.at(246, 95), Qt::LeftButton);
    QCOMPARE(a->transform(), QTransform::fromTranslate(21, -30));
    testsupport::mouseRelease(f.viewport(), f.at(246, 95));
}

void TestSelectionTool::shiftClick_togglesButGroupsComeBack()
{
    CanvasFixture f;
    PathShape* a = f.addRectangle({100, 100, 50, 50});
    PathShape* b = f.addRectangle({200, 100, 50, 50});
    PathShape* g1 = f.addRectangle({100, 300, 50, 50});
    PathShape* g2 = f.addRectangle({200, 300, 50, 50});
    g1->groupId = g2->groupId = 3;

    testsupport::click(f.viewport(), f.at(125, 125));
    testsupport::click(f.viewport(), f.at(225, 125), Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(a->isSelected() && b->isSelected());
    testsupport::click(f.viewport(), f.at(125, 125), Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(!a->isSelected() && b->isSelected());

    // A click on one member selects the group; Shift-clicking a member of it comes back
    testsupport::click(f.viewport(), f.at(125, 325));
    QVERIFY(g1->isSelected() && g2->isSelected() && !b->isSelected());
    testsupport::click(f.viewport(), f.at(225, 325), Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(g1->isSelected() && g2->isSelected());
    QCOMPARE(f.edits->count(), 0);
}

void TestSelectionTool::emptyClick_clearsUnlessShift()
{
    CanvasFixture f;
    PathShape* a = f.addRectangle({100, 100, 50, 50});
    a->setSelected(true);
    testsupport::click(f.viewport(), f.at(400, 400), Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(a->isSelected());
    testsupport::click(f.viewport(), f.at(400, 400));
    QVERIFY(!a->isSelected());
    QCOMPARE(f.edits->count(), 0);
}

void TestSelectionTool::rubberBand_usesHitShapeAndWholeGroups()
{
    // Given a diagonal line whose box, not stroke, reaches the band, a selected rectangle,
    // a grouped pair of which the band touches one, and a shape the band misses
    CanvasFixture f;
    PathShape* diagonal = f.addLine({100, 100}, {300, 300});
    PathShape* kept = f.addRectangle({500, 50, 40, 40});
    PathShape* g1 = f.addRectangle({400, 150, 40, 40});
    PathShape* g2 = f.addRectangle({600, 500, 40, 40});
    PathShape* missed = f.addRectangle({700, 100, 40, 40});
    g1->groupId = g2->groupId = 7;
    kept->setSelected(true);

    // When Shift-dragging a band from empty canvas over the line's empty corner and g1
    testsupport::mousePress(f.viewport(), f.at(250, 110), Qt::LeftButton, Qt::ShiftModifier);
    testsupport::mouseMove(f.viewport(), f.at(330, 160), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(selection(f)->mode, SelectionTool::RubberBand);
    QCOMPARE(selection(f)->band, QRectF(250, 110, 80, 50));
    testsupport::mouseMove(f.viewport(), f.at(420, 200), Qt::LeftButton, Qt::ShiftModifier);
    testsupport::mouseRelease(f.viewport(), f.at(420, 200), Qt::LeftButton, Qt::ShiftModifier);

    // Then the band adds the group and keeps the selection; the line's box alone is no hit
    QVERIFY(kept->isSelected());
    QVERIFY(g1->isSelected() && g2->isSelected());
    QVERIFY(!missed->isSelected());
    QVERIFY(!diagonal->isSelected());
    QVERIFY(selection(f)->band.isNull());
    QCOMPARE(selection(f)->mode, SelectionTool::Idle);
    QCOMPARE(f.edits->count(), 0);

    // A band that crosses the stroke selects the line
    testsupport::drag(f.viewport(), f.at(180, 150), f.at(220, 190));
    QVERIFY(diagonal->isSelected());
    QVERIFY(!kept->isSelected());
}

void TestSelectionTool::editPerformed_oncePerGestureOnlyPastHalfPixel_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<QPoint>>("moves"); // viewport offsets from the press
    QTest::addColumn<int>("edits");
    QTest::newRow("press and release") << 1.0 << QList<QPoint>{} << 0;
    QTest::newRow("move back to the press point") << 1.0 << QList<QPoint>{{0, 0}} << 0;
    QTest::newRow("one pixel") << 1.0 << QList<QPoint>{{1, 0}} << 1;
    QTest::newRow("one pixel at 400 %") << 4.0 << QList<QPoint>{{0, 1}} << 1;
    QTest::newRow("a long drag") << 1.0 << QList<QPoint>{{5, 0}, {30, 10}, {60, 20}} << 1;
    QTest::newRow("out and back") << 1.0 << QList<QPoint>{{20, 0}, {0, 0}} << 1;
}

void TestSelectionTool::editPerformed_oncePerGestureOnlyPastHalfPixel()
{
    QFETCH(double, scale);
    QFETCH(QList<QPoint>, moves);
    QFETCH(int, edits);

    CanvasFixture f;
    f.setScale(scale);
    PathShape* a = f.addRectangle({350, 250, 100, 100});
    const QPoint press = f.at(400, 300);
    testsupport::mousePress(f.viewport(), press);
    for (const QPoint& d : moves)
        testsupport::mouseMove(f.viewport(), press + d, Qt::LeftButton);
    testsupport::mouseRelease(f.viewport(), press + (moves.isEmpty() ? QPoint() : moves.last()));
    QVERIFY(a->isSelected());
    QCOMPARE(f.edits->count(), edits);
}

void TestSelectionTool::scaleHandle_scalesAboutOppositeHandle_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("drag"); // scene units
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<QPointF>("fixed"); // scene point that must not move

    // Selection (100, 100) - (200, 150)
    QTest::newRow("right centre +50") << 5 << QPointF(50, 30) << 1.5 << 1.0 << QPointF(100, 125);
    QTest::newRow("left centre -100") << 7 << QPointF(-100, 0) << 2.0 << 1.0 << QPointF(200, 125);
    QTest::newRow("bottom centre +25") << 6 << QPointF(40, 25) << 1.0 << 1.5 << QPointF(150, 100);
    QTest::newRow("bottom-right both") << 2 << QPointF(100, 50) << 2.0 << 2.0 << QPointF(100, 100);
    QTest::newRow("bottom-right past top-left mirrors")
        << 2 << QPointF(-150, -75) << -0.5 << -0.5 << QPointF(100, 100);
    QTest::newRow("top-left past bottom-right mirrors")
        << 0 << QPointF(200, 100) << -1.0 << -1.0 << QPointF(200, 150);
}

void TestSelectionTool::scaleHandle_scalesAboutOppositeHandle()
{
    QFETCH(int, handle);
    QFETCH(QPointF, drag);
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(QPointF, fixed);

    CanvasFixture f;
    PathShape* a = f.addRectangle({100, 100, 100, 50});
    a->setSelected(true);
    const QRectF r = selection(f)->selectionRect();
    QCOMPARE(r, QRectF(100, 100, 100, 50));
    const QPointF start = selection(f)->scaleHandles(r).at(handle);

    testsupport::mousePress(f.viewport(), f.at(start));
    QCOMPARE(selection(f)->mode, SelectionTool::Scale);
    QCOMPARE(selection(f)->activeHandle, handle);
    testsupport::mouseMove(f.viewport(), f.at(start + drag / 2), Qt::LeftButton);
    testsupport::mouseMove(f.viewport(), f.at(start + drag), Qt::LeftButton);
    testsupport::mouseRelease(f.viewport(), f.at(start + drag));

    const QTransform t = a->transform();
    QCOMPARE(t.m11(), sx);
    QCOMPARE(t.m22(), sy);
    QCOMPARE(t.m12(), 0.0);
    QVERIFY(near(t.map(fixed), fixed));
    QVERIFY(a->isSelected());
    QCOMPARE(f.edits->count(), 1);
    QCOMPARE(selection(f)->activeHandle, -1);
}

void TestSelectionTool::scale_zeroWidthKeepsFactorOne()
{
    // A vertical line: the top-left handle and its opposite share x exactly
    CanvasFixture f;
    PathShape* line = f.addLine({200, 100}, {200, 300});
    line->setSelected(true);
    testsupport::drag(f.viewport(), f.at(200, 100), f.at(260, 50));
    QCOMPARE(line->transform().m11(), 1.0);
    QCOMPARE(line->transform().m22(), 1.25);
    QCOMPARE(f.edits->count(), 1);
}

void TestSelectionTool::flatLine_showsAndHitsHandles()
{
    // A horizontal line has height 0, which QRectF::isEmpty calls empty
    CanvasFixture f;
    PathShape* line = f.addLine({100, 200}, {300, 200});
    line->setSelected(true);
    const QRectF r = selection(f)->selectionRect();
    QCOMPARE(r.height(), 0.0);
    QVERIFY(r.isEmpty());

    // The overlay shows the white handles: the right-centre one sits at (300, 200)
    const QImage image = f.viewport()->grab().toImage();
    QCOMPARE(image.pixelColor(f.at(300, 200) + QPoint(0, 2)), QColor(Qt::white));

    // And the handles at the right end drag: the line grows to the right
    testsupport::drag(f.viewport(), f.at(300, 203), f.at(400, 203));
    QCOMPARE(line->transform().m11(), 1.5);
    QVERIFY(near(line->transform().map(QPointF(100, 200)), QPointF(100, 200)));
}

void TestSelectionTool::rotateHandle_turnsAboutInitialCentre()
{
    CanvasFixture f;
    PathShape* a = f.addRectangle({100, 100, 100, 50});
    a->setSelected(true);
    const QRectF r = selection(f)->selectionRect();
    const QPointF handle = selection(f)->rotateHandle(r);
    QCOMPARE(handle, QPointF(150, 74));

    // From straight above the centre to straight right of it
    testsupport::mousePress(f.viewport(), f.at(handle));
    QCOMPARE(selection(f)->mode, SelectionTool::Rotate);
    testsupport::mouseMove(f.viewport(), f.at(200, 80), Qt::LeftButton);
    testsupport::mouseMove(f.viewport(), f.at(260, 125), Qt::LeftButton);
    testsupport::mouseRelease(f.viewport(), f.at(260, 125));

    // +90 degrees, clockwise on screen, about (150, 125)
    const QTransform t = a->transform();
    QVERIFY(near(t.map(QPointF(150, 125)), QPointF(150, 125)));
    QVERIFY(near(t.map(QPointF(200, 125)), QPointF(150, 175)));
    QVERIFY(near(t.map(QPointF(150, 100)), QPointF(175, 125)));
    QCOMPARE(f.edits->count(), 1);
}

void TestSelectionTool::handleOrder_rotationFirstThenTopLeft()
{
    // A shape lying under the rotation handle does not catch the press
    CanvasFixture f;
    PathShape* a = f.addRectangle({100, 100, 100, 50});
    PathShape* above = f.addRectangle({130, 60, 40, 30});
    a->setSelected(true);
    testsupport::mousePress(f.viewport(), f.at(150, 74));
    QCOMPARE(selection(f)->mode, SelectionTool::Rotate);
    testsupport::mouseRelease(f.viewport(), f.at(150, 74));
    QVERIFY(!above->isSelected());

    // On a tiny selection every handle lies within reach: the top-left one wins
    PathShape* tiny = f.addRectangle({400, 400, 4, 4});
    f.document->scene()->clearSelection();
    tiny->setSelected(true);
    testsupport::mousePress(f.viewport(), f.at(402, 402));
    QCOMPARE(selection(f)->mode, SelectionTool::Scale);
    QCOMPARE(selection(f)->activeHandle, 0);
    testsupport::mouseRelease(f.viewport(), f.at(402, 402));
    QCOMPARE(f.edits->count(), 0);
}

void TestSelectionTool::selectionRect_followsTransformsAndOutlineChanges()
{
    CanvasFixture f;
    PathShape* a = f.addRectangle({0, 0, 100, 50});
    PathShape* b = f.addRectangle({300, 300, 10, 10});
    QCOMPARE(selection(f)->selectionRect(), QRectF());

    a->setSelected(true);
    QCOMPARE(selection(f)->selectionRect(), QRectF(0, 0, 100, 50));
    // Rotated shapes give the bounds of their rotated box; strokes are left out
    QTransform t;
    t.translate(50, 25);
    t.rotate(90);
    t.translate(-50, -25);
    a->setTransform(t);
    QCOMPARE(selection(f)->selectionRect(), QRectF(25, -25, 50, 100));
    b->setSelected(true);
    QCOMPARE(selection(f)->selectionRect(), QRectF(25, -25, 285, 335));

    // An anchor edit shows at once, cached or not
    b->anchors[2].pos = QPointF(400, 420);
    b->invalidateGeometry();
    QCOMPARE(selection(f)->selectionRect(), QRectF(25, -25, 375, 445));
}

int runSelectionToolTests(int argc, char** argv)
{
    TestSelectionTool suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_selectiontool.moc"
