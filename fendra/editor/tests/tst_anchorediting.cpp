/*
 * Tests the selection tool's anchor editing by sending mouse and key events to a shown canvas. A
 * test usually enters editing with beginEditing, performs a gesture at scene points, then checks
 * the tool's state, the path's anchors and the number of edits reported. The checks lean on the
 * anchor order of a rectangle: clockwise from the top left, so index 1 is the top right corner.
 */
#include "canvasfixture.h"
#include "testsupport/testselect.h"

#include "fendra/editor/selectiontool.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/textshape.h"

#include "testsupport/modaldriver.h"
#include "testsupport/mouseinput.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

SelectionTool* selection(const CanvasFixture& f)
{
    return f.canvas->selectionTool();
}

bool near(const QPointF& a, const QPointF& b, double tolerance = 1e-6)
{
    return QLineF(a, b).length() <= tolerance;
}

// Starts anchor editing of `path` with a double-click on the given scene point of it.
bool beginEditing(CanvasFixture& f, PathShape* path, const QPointF& on)
{
    testsupport::doubleClick(f.viewport(), f.at(on));
    // Returned instead of checked here, because a failing QVERIFY leaves just the function it
    // stands in; the tests wrap the call in their own QVERIFY and so stop at once.
    return selection(f)->editPath == path;
}

} // namespace

// Each test builds its own CanvasFixture, so edit counts start at 0 and no selection or tool state
// carries over.
class TestAnchorEditing : public QObject
{
    Q_OBJECT

private slots:
    void doubleClick_topmostShapeDecides_data();
    void doubleClick_topmostShapeDecides();
    void doubleClickAnchor_togglesType();
    void doubleClickNearSegment_insertsOnlyWithinReach_data();
    void doubleClickNearSegment_insertsOnlyWithinReach();
    void doubleClickBesideUnfilledPath_endsEditingFirst();
    void dragAnchorAndHandle_inItemCoordinates();
    void cornerRadiusHandle_data();
    void cornerRadiusHandle();
    void delete_onTwoAnchorsStillEmits();
    void escapeAndOutsideClick_endEditing();
    void deactivate_dropsPathAndGesture();
};

void TestAnchorEditing::doubleClick_topmostShapeDecides_data()
{
    QTest::addColumn<bool>("pathOnTop");
    QTest::newRow("path above text edits anchors") << true;
    QTest::newRow("text above path opens the dialog") << false;
}

void TestAnchorEditing::doubleClick_topmostShapeDecides()
{
    QFETCH(bool, pathOnTop);

    CanvasFixture f;
    TextShape* text = nullptr;
    PathShape* path = nullptr;
    // The shape added later lies on top, so the order of the two calls decides which one gets the
    // double-click.
    if (pathOnTop) {
        text = f.addText({100, 100}, QStringLiteral("MMMM"));
        path = f.addRectangle(text->sceneBoundingRect());
    } else {
        path = f.addRectangle({90, 90, 200, 80});
        text = f.addText({100, 100}, QStringLiteral("MMMM"));
    }
    // A point on a glyph, inside the rectangle
    QPointF onGlyph;
    const QRectF glyphs = text->outlinePath().boundingRect();
    // Steps along the middle height of the text until a point hits a letter, as the centre itself
    // could fall in a gap. A null point means nothing found yet; a real hit is mapped to beyond
    // (100, 100) or so and cannot be mistaken for it.
    for (double x = glyphs.left(); x < glyphs.right() && onGlyph.isNull(); x += 1.0) {
        if (text->shape().contains(QPointF(x, glyphs.center().y())))
            onGlyph = text->sceneTransform().map(QPointF(x, glyphs.center().y()));
    }
    QVERIFY(!onGlyph.isNull());

    // With the path on top, no driver: a dialog would fail the test.
    auto dialog = std::make_shared<bool>(false);
    if (!pathOnTop) {
        // Has to be registered before the double-click, since a modal dialog does not return until
        // it is closed. The flag is shared so that the callback keeps it alive by itself.
        testsupport::whenModalShown([dialog](QWidget* shown) {
            *dialog = true;
            shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
    }
    testsupport::doubleClick(f.viewport(), f.at(onGlyph));

    QCOMPARE(*dialog, !pathOnTop);
    QCOMPARE(selection(f)->editPath, pathOnTop ? path : nullptr);
    if (pathOnTop) {
        QVERIFY(path->isSelected());
        QCOMPARE(selection(f)->activeAnchor, -1);
    }
    // Neither entering anchor editing nor cancelling the text dialog counts as an edit.
    QCOMPARE(f.edits->count(), 0);
}

void TestAnchorEditing::doubleClickAnchor_togglesType()
{
    CanvasFixture f;
    PathShape* path = f.addRectangle({100, 100, 200, 100});
    QVERIFY(beginEditing(f, path, {200, 150}));

    testsupport::doubleClick(f.viewport(), f.at(300, 100));
    QCOMPARE(path->anchors.at(1).type, int(SmoothAnchor));
    // Turning a corner smooth must also give it a visible handle; turning it back below clears the
    // handle again. Each toggle is one edit.
    QVERIFY(path->anchors.at(1).handleOut != QPointF());
    QCOMPARE(selection(f)->activeAnchor, 1);
    QCOMPARE(f.edits->count(), 1);

    testsupport::doubleClick(f.viewport(), f.at(300, 100));
    QCOMPARE(path->anchors.at(1).type, int(CornerAnchor));
    QCOMPARE(path->anchors.at(1).handleOut, QPointF());
    QCOMPARE(f.edits->count(), 2);
    QCOMPARE(selection(f)->editPath, path);
}

void TestAnchorEditing::doubleClickNearSegment_insertsOnlyWithinReach_data()
{
    QTest::addColumn<double>("inset"); // scene units inside the bottom edge
    QTest::addColumn<bool>("inserted");
    // The two rows bracket the reach at 100 %: a point 10 units from the edge is near enough, one
    // 20 units away is not.
    QTest::newRow("10 units inside") << 10.0 << true;
    QTest::newRow("20 units inside") << 20.0 << false;
}

void TestAnchorEditing::doubleClickNearSegment_insertsOnlyWithinReach()
{
    QFETCH(double, inset);
    QFETCH(bool, inserted);

    CanvasFixture f;
    PathShape* path = f.addRectangle({100, 100, 300, 200});
    QVERIFY(beginEditing(f, path, {250, 200}));

    testsupport::doubleClick(f.viewport(), f.at(250, 300 - inset));
    if (inserted) {
        QCOMPARE(path->anchors.size(), 5);
        // The new anchor lands between the bottom right (2) and the bottom left (3), takes index 3
        // and pushes the bottom left to 4.
        QCOMPARE(selection(f)->activeAnchor, 3);
        // Checks that the anchor sits on the edge and not under the pointer, which was 10 units
        // away, well over the 3.5 allowed.
        QVERIFY(near(path->anchors.at(3).pos, QPointF(250, 300), 3.5));
        QCOMPARE(selection(f)->editPath, path);
        QCOMPARE(f.edits->count(), 1);
    } else {
        QCOMPARE(path->anchors.size(), 4);
        // The point was inside the filled path, yet a double-click out of reach of the outline
        // ends editing.
        QCOMPARE(selection(f)->editPath, nullptr);
        QCOMPARE(f.edits->count(), 0);
    }
}

void TestAnchorEditing::doubleClickBesideUnfilledPath_endsEditingFirst()
{
    CanvasFixture f;
    PathShape* path = f.addLine({100, 200}, {400, 200});
    QVERIFY(beginEditing(f, path, {250, 200}));
    // 10 units away, as near as in the row that inserts for the rectangle. But a line has no
    // inside, so the first press of the double-click already falls outside the path and ends
    // editing before anything can be inserted.
    testsupport::doubleClick(f.viewport(), f.at(250, 210));
    QCOMPARE(path->anchors.size(), 2);
    QCOMPARE(selection(f)->editPath, nullptr);
    QCOMPARE(f.edits->count(), 0);
}

void TestAnchorEditing::dragAnchorAndHandle_inItemCoordinates()
{
    // Given a rectangle moved by its transform, with anchor 1 made smooth
    CanvasFixture f;
    PathShape* path = f.addRectangle({100, 100, 200, 100});
    path->setTransform(QTransform::fromTranslate(50, 20));
    QVERIFY(beginEditing(f, path, {250, 200}));
    // The anchor's own (300, 100) plus the shift of (50, 20).
    QCOMPARE(selection(f)->anchorScenePos(1), QPointF(350, 120));

    // When dragging the anchor in the scene
    testsupport::drag(f.viewport(), f.at(350, 120), f.at(380, 90));
    // Anchors are stored in the item's coordinates: scene (380, 90) less the shift (50, 20) is
    // (330, 70).
    QCOMPARE(path->anchors.at(1).pos, QPointF(330, 70));
    QCOMPARE(selection(f)->activeAnchor, 1);
    QCOMPARE(f.edits->count(), 1);

    // And its outgoing handle once it is smooth
    testsupport::doubleClick(f.viewport(), f.at(380, 90));
    QCOMPARE(path->anchors.at(1).type, int(SmoothAnchor));
    const QPointF handleIn = path->anchors.at(1).handleIn;
    // Handles are offsets from their anchor. Adding one to a scene position works here because the
    // transform only shifts.
    const QPointF out = selection(f)->anchorScenePos(1) + path->anchors.at(1).handleOut;
    testsupport::drag(f.viewport(), f.at(out), f.at(420, 140));
    // Scene (420, 140) is (370, 120) in the item, which makes the offset (40, 50). The opposite
    // handle must not follow.
    QCOMPARE(path->anchors.at(1).handleOut, QPointF(420 - 50, 140 - 20) - QPointF(330, 70));
    QCOMPARE(path->anchors.at(1).handleIn, handleIn);
    QCOMPARE(path->anchors.at(1).type, int(SmoothAnchor));
    // One for the anchor drag, one for the double-click, one for the handle drag.
    QCOMPARE(f.edits->count(), 3);
    // Editing moves anchors, never the item: its shift stays in the transform and its position
    // stays zero.
    QCOMPARE(path->pos(), QPointF());
}

void TestAnchorEditing::cornerRadiusHandle_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("along"); // scene units below the apex, along the bisector
    QTest::addColumn<float>("radius");
    // Worked through 2 (d - 14 px): 20 gives 2 x 6 = 12, 5 gives -18 and is held at 0, and 400
    // gives 772 and is held at 500. At 200 % the 14 pixels are 7 units, so 10 gives 2 x 3 = 6.
    QTest::newRow("to 20 gives 12") << 1.0 << 20.0 << 12.0f;
    QTest::newRow("towards the corner stays 0") << 1.0 << 5.0 << 0.0f;
    QTest::newRow("beyond the corner stays 0") << 1.0 << -30.0 << 0.0f;
    QTest::newRow("far out stops at 500") << 1.0 << 400.0 << 500.0f;
    QTest::newRow("200 %, to 10 gives 6") << 2.0 << 10.0 << 6.0f;
}

void TestAnchorEditing::cornerRadiusHandle()
{
    QFETCH(double, scale);
    QFETCH(double, along);
    QFETCH(float, radius);

    // Given the apex of a triangle, whose bisector points straight down, made active
    CanvasFixture f;
    f.setScale(scale);
    auto* path = new PathShape;
    for (const QPointF& p : {QPointF(300, 100), QPointF(400, 200), QPointF(200, 200)}) {
        AnchorPoint anchor;
        anchor.pos = p;
        path->anchors.append(anchor);
    }
    path->setClosed(true);
    path->setStyle(ShapeStyle());
    f.document->addShape(path);
    // A point inside the triangle, 70 units below the apex and so clear of the diamond.
    QVERIFY(beginEditing(f, path, {300, 170}));
    testsupport::click(f.viewport(), f.at(300, 100));
    QCOMPARE(selection(f)->activeAnchor, 0);

    // The diamond sits 14 pixels below the apex
    const QPointF diamond(300, 100 + 14.0 / scale);
    QVERIFY(near(selection(f)->radiusHandleScenePos(0), diamond));

    // When dragging it along the bisector
    testsupport::mousePress(f.viewport(), f.at(diamond));
    QCOMPARE(selection(f)->mode, SelectionTool::CornerRadius);
    // Goes through a halfway point to show that the radius follows the last position and does not
    // add up over the moves.
    testsupport::mouseMove(f.viewport(), f.at(300, 100 + along / 2), Qt::LeftButton);
    testsupport::mouseMove(f.viewport(), f.at(300, 100 + along), Qt::LeftButton);
    testsupport::mouseRelease(f.viewport(), f.at(300, 100 + along));

    // Then the radius is 2 (d - 14 px), within 0..500, and the diamond follows the pointer
    QCOMPARE(path->anchors.at(0).radius, radius);
    // At a limit the diamond stops following the pointer: a radius of 500 belongs to 250 + 14 =
    // 264 units, not to the 400 dragged.
    if (radius > 0.0f && radius < 500.0f)
        QVERIFY(near(selection(f)->radiusHandleScenePos(0), QPointF(300, 100 + along)));
    // The whole drag is one edit, even where the radius ends at 0 as it began.
    QCOMPARE(f.edits->count(), 1);
}

void TestAnchorEditing::delete_onTwoAnchorsStillEmits()
{
    CanvasFixture f;
    PathShape* path = f.addLine({100, 200}, {400, 200});
    QVERIFY(beginEditing(f, path, {250, 200}));
    testsupport::click(f.viewport(), f.at(400, 200));
    QCOMPARE(selection(f)->activeAnchor, 1);

    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Sent directly, so that the accepted flag can be read afterwards. A key event starts out
    // accepted, so the refusal checked further down shows that the canvas really ignored the key.
    QApplication::sendEvent(f.canvas.get(), &del);
    QVERIFY(del.isAccepted());
    // A path keeps at least two anchors, so the line stays whole; the active anchor is still
    // dropped and an edit still reported.
    QCOMPARE(path->anchors.size(), 2);
    QCOMPARE(selection(f)->activeAnchor, -1);
    QCOMPARE(f.edits->count(), 1);

    // With no active anchor Delete is left to the window
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(f.canvas.get(), &again);
    QVERIFY(!again.isAccepted());

    // Deleting one of three anchors removes it
    PathShape* triangle = f.addRectangle({500, 400, 100, 100});
    QVERIFY(beginEditing(f, triangle, {550, 450}));
    testsupport::click(f.viewport(), f.at(600, 400));
    selection(f)->deleteActiveAnchor();
    // The corner at (600, 400) is gone, which turns the rectangle into the triangle its variable
    // is named for.
    QCOMPARE(triangle->anchors.size(), 3);
    QCOMPARE(f.edits->count(), 2);
}

void TestAnchorEditing::escapeAndOutsideClick_endEditing()
{
    CanvasFixture f;
    PathShape* path = f.addRectangle({100, 100, 200, 100});
    QVERIFY(beginEditing(f, path, {200, 150}));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.canvas.get(), &escape);
    QVERIFY(escape.isAccepted());
    QCOMPARE(selection(f)->editPath, nullptr);

    // A press inside the filled path keeps editing; one outside ends it and selects nothing
    QVERIFY(beginEditing(f, path, {200, 150}));
    testsupport::click(f.viewport(), f.at(150, 130));
    QCOMPARE(selection(f)->editPath, path);
    PathShape* other = f.addRectangle({400, 100, 50, 50});
    // This click is spent on ending the edit; it takes the second one to select the shape under
    // it.
    testsupport::click(f.viewport(), f.at(425, 125));
    QCOMPARE(selection(f)->editPath, nullptr);
    QVERIFY(!other->isSelected());
    testsupport::click(f.viewport(), f.at(425, 125));
    QVERIFY(other->isSelected());
    QCOMPARE(f.edits->count(), 0);
}

void TestAnchorEditing::deactivate_dropsPathAndGesture()
{
    CanvasFixture f;
    PathShape* path = f.addRectangle({100, 100, 200, 100});
    QVERIFY(beginEditing(f, path, {200, 150}));
    // A press without a release leaves the gesture half done for the tool change to interrupt.
    testsupport::mousePress(f.viewport(), f.at(100, 100));
    QCOMPARE(selection(f)->mode, SelectionTool::MoveAnchor);

    f.canvas->setActiveTool(Tool::Pen);
    QCOMPARE(selection(f)->editPath, nullptr);
    QCOMPARE(selection(f)->mode, SelectionTool::Idle);
    QVERIFY(selection(f)->states.isEmpty());
    // The shape can go now without the tool noticing
    f.document->removeShape(path);
    f.canvas->setActiveTool(Tool::Select);
    // Plays out the rest of the interrupted gesture. A path still held by the tool would be
    // touched by the move, by the release or by the repaint that grab() forces.
    testsupport::mouseMove(f.viewport(), f.at(150, 150), Qt::LeftButton);
    testsupport::mouseRelease(f.viewport(), f.at(150, 150));
    f.canvas->viewport()->grab();
    // An anchor drag that was broken off is not reported as an edit.
    QCOMPARE(f.edits->count(), 0);
}

int runAnchorEditingTests(int argc, char** argv)
{
    TestAnchorEditing suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_anchorediting.moc"
