/*
 * Sends mouse and key events to the pen tool of a CanvasFixture canvas and checks the document,
 * the edit counter and the tool's own pending list. Clicks first collect in pendingAnchors; a
 * PathShape enters the document only when the path is finished or closed, and that counts as one
 * edit. Points are written in scene units and turned into whole viewport pixels by f.at before
 * they are sent; where rounding could matter, the expected value is mapped back with f.sceneAt.
 * Every test, and every row of a table, builds a fresh fixture.
 */
#include "canvasfixture.h"
#include "testsupport/testselect.h"

#include "fendra/editor/pentool.h"

#include "fendra/document/pathshape.h"

#include "testsupport/mouseinput.h"

#include <QTest>

namespace {

// Null stands for no shape, several shapes, or a single shape of another type, so a QVERIFY on the
// result checks the shape count as well.
PathShape* onlyPath(const CanvasFixture& f)
{
    const QList<VectorShape*> shapes = f.document->shapes();
    return shapes.size() == 1 ? dynamic_cast<PathShape*>(shapes.first()) : nullptr;
}

// Keeps anchor order, so a single QCOMPARE covers number, order and place of the anchors. The path
// must not be null; callers verify it first.
QList<QPointF> positions(const PathShape* path)
{
    QList<QPointF> result;
    for (const AnchorPoint& anchor : path->anchors)
        result.append(anchor.pos);
    return result;
}

} // namespace

// QtTest pairs a slot with the one of the same name plus _data, so both must be renamed together
// or QFETCH finds no table.
class TestPenTool : public QObject
{
    Q_OBJECT

private slots:
    void finishOpen_data();
    void finishOpen();
    void clickNearFirstAnchor_closesWithoutAddingAnchor();
    void clickNearSingleAnchor_appendsInstead();
    void closeRadius_followsZoom_data();
    void closeRadius_followsZoom();
    void drag_pullsHandlesPastThreePixels_data();
    void drag_pullsHandlesPastThreePixels();
    void rightClickOrEscape_dropsPendingAnchors_data();
    void rightClickOrEscape_dropsPendingAnchors();
    void newPath_takesCurrentStyleAndSceneCoordinates();
};

void TestPenTool::finishOpen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Return") << QStringLiteral("return");
    QTest::newRow("Enter") << QStringLiteral("enter");
    QTest::newRow("right click") << QStringLiteral("right");
    QTest::newRow("double-click at D") << QStringLiteral("double");
    QTest::newRow("tool switch") << QStringLiteral("switch");
}

void TestPenTool::finishOpen()
{
    QFETCH(QString, how);

    // Given clicks at A, B, C
    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Pen);
    // C is about 141 units from A, far outside the closing reach, so none of these clicks can
    // close the path.
    const QList<QPointF> abc = {{100, 100}, {200, 100}, {200, 200}};
    for (const QPointF& p : abc)
        testsupport::click(f.viewport(), f.at(p));

    // When the path is finished without closing
    if (how == QLatin1String("return"))
        QTest::keyClick(f.canvas.get(), Qt::Key_Return);
    else if (how == QLatin1String("enter"))
        QTest::keyClick(f.canvas.get(), Qt::Key_Enter);
    else if (how == QLatin1String("right"))
        testsupport::click(f.viewport(), f.at(300, 300), Qt::RightButton);
    else if (how == QLatin1String("double"))
        testsupport::doubleClick(f.viewport(), f.at(100, 250));
    else
        f.canvas->setActiveTool(Tool::Select);

    // Then one open path A, B, C of corners, selected, in one edit
    PathShape* path = onlyPath(f);
    QVERIFY(path);
    // The double-click row presses at (100, 250) and still expects A, B, C: the finishing click
    // must not add a fourth anchor.
    QCOMPARE(positions(path), abc);
    QVERIFY(!path->closed);
    for (const AnchorPoint& anchor : path->anchors) {
        QCOMPARE(anchor.type, int(CornerAnchor));
        QCOMPARE(anchor.handleOut, QPointF());
    }
    QVERIFY(path->isSelected());
    QCOMPARE(f.edits->count(), 1);
}

void TestPenTool::clickNearFirstAnchor_closesWithoutAddingAnchor()
{
    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Pen);
    testsupport::click(f.viewport(), f.at(100, 100));
    testsupport::click(f.viewport(), f.at(200, 100));
    testsupport::click(f.viewport(), f.at(150, 200));
    // This click is sqrt(36 + 16), about 7.2 units, from the first anchor, within the reach that
    // closeRadius_followsZoom brackets between 9 and 11 units at 100 %.
    testsupport::click(f.viewport(), f.at(106, 104));

    PathShape* path = onlyPath(f);
    QVERIFY(path);
    QVERIFY(path->closed);
    QCOMPARE(positions(path), (QList<QPointF>{{100, 100}, {200, 100}, {150, 200}}));
    QCOMPARE(f.edits->count(), 1);
    // The pen stays the active tool after closing, so leftover anchors here would run into the
    // next path.
    QVERIFY(static_cast<PenTool*>(f.canvas->currentTool())->pendingAnchors.isEmpty());
}

void TestPenTool::clickNearSingleAnchor_appendsInstead()
{
    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Pen);
    testsupport::click(f.viewport(), f.at(100, 100));
    // Five units would be near enough to close, but one anchor makes no outline, so the click
    // becomes the second pending anchor.
    testsupport::click(f.viewport(), f.at(105, 100));
    auto* pen = static_cast<PenTool*>(f.canvas->currentTool());
    QCOMPARE(pen->pendingAnchors.size(), 2);
    QCOMPARE(f.document->shapes().size(), 0);
}

// The reach is a distance on screen, not in the scene: 4.5 units at 200 % are 9 pixels and close,
// while 6 units are 12 pixels and do not, though 6 units would close at 100 %.
void TestPenTool::closeRadius_followsZoom_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("offset"); // scene units from the first anchor
    QTest::addColumn<bool>("closes");
    QTest::newRow("100 %, 9 units") << 1.0 << 9.0 << true;
    QTest::newRow("100 %, 11 units") << 1.0 << 11.0 << false;
    QTest::newRow("200 %, 4.5 units") << 2.0 << 4.5 << true;
    QTest::newRow("200 %, 6 units") << 2.0 << 6.0 << false;
}

void TestPenTool::closeRadius_followsZoom()
{
    QFETCH(double, scale);
    QFETCH(double, offset);
    QFETCH(bool, closes);

    CanvasFixture f;
    f.setScale(scale);
    f.canvas->setActiveTool(Tool::Pen);
    const QPoint a = f.at(300, 300);
    testsupport::click(f.viewport(), a);
    testsupport::click(f.viewport(), f.at(400, 300));
    testsupport::click(f.viewport(), f.at(350, 380));
    // f.at rounds to whole pixels, so the offset is measured from where the first click really
    // landed, not from (300, 300).
    const QPointF first = f.sceneAt(a);
    testsupport::click(f.viewport(), f.at(first + QPointF(offset, 0)));

    auto* pen = static_cast<PenTool*>(f.canvas->currentTool());
    if (closes) {
        QVERIFY(onlyPath(f));
        QVERIFY(onlyPath(f)->closed);
    } else {
        QCOMPARE(f.document->shapes().size(), 0);
        // A click that misses the first anchor is an ordinary one: it joins the three others and
        // nothing reaches the document yet.
        QCOMPARE(pen->pendingAnchors.size(), 4);
    }
}

// The 200 % rows tell pixels from scene units: 4 pixels are only 2 units there and must still pull
// handles.
void TestPenTool::drag_pullsHandlesPastThreePixels_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("smooth");
    QTest::newRow("3 px") << 1.0 << 3 << false;
    QTest::newRow("4 px") << 1.0 << 4 << true;
    QTest::newRow("3 px at 200 %") << 2.0 << 3 << false;
    QTest::newRow("4 px at 200 %") << 2.0 << 4 << true;
}

void TestPenTool::drag_pullsHandlesPastThreePixels()
{
    QFETCH(double, scale);
    QFETCH(int, pixels);
    QFETCH(bool, smooth);

    CanvasFixture f;
    f.setScale(scale);
    f.canvas->setActiveTool(Tool::Pen);
    auto* pen = static_cast<PenTool*>(f.canvas->currentTool());
    const QPoint press = f.at(300, 300);
    const QPoint to = press + QPoint(pixels, 0);
    testsupport::mousePress(f.viewport(), press);
    testsupport::mouseMove(f.viewport(), to, Qt::LeftButton);
    testsupport::mouseRelease(f.viewport(), to);

    QCOMPARE(pen->pendingAnchors.size(), 1);
    const AnchorPoint& anchor = pen->pendingAnchors.first();
    // The anchor stays where the button went down; the drag only shapes its handles.
    QCOMPARE(anchor.pos, f.sceneAt(press));
    if (smooth) {
        // Handles are offsets from the anchor in scene units. For 4 pixels at 200 % d is (2, 0),
        // so handleOut is (2, 0) and handleIn its mirror (-2, 0).
        const QPointF d = f.sceneAt(to) - f.sceneAt(press);
        QCOMPARE(anchor.type, int(SmoothAnchor));
        QCOMPARE(anchor.handleOut, d);
        QCOMPARE(anchor.handleIn, -d);
    } else {
        QCOMPARE(anchor.type, int(CornerAnchor));
        QCOMPARE(anchor.handleOut, QPointF());
    }
    QVERIFY(!pen->dragging);
}

void TestPenTool::rightClickOrEscape_dropsPendingAnchors_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<int>("anchors");
    QTest::newRow("right click, one anchor") << false << 1;
    QTest::newRow("Escape, two anchors") << true << 2;
    // The count -1 marks the tool switch: the test then clicks one anchor and changes to the
    // pencil instead of using escape.
    QTest::newRow("tool switch, one anchor") << false << -1;
}

// Counterpart of finishOpen: a right click or tool switch that completes three anchors discards a
// single one, while Escape discards two as well.
void TestPenTool::rightClickOrEscape_dropsPendingAnchors()
{
    QFETCH(bool, escape);
    QFETCH(int, anchors);

    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Pen);
    // Fetched before the switch to the pencil, since currentTool() would no longer give the pen
    // afterwards; the check at the end reads the pen itself.
    auto* pen = static_cast<PenTool*>(f.canvas->currentTool());
    const int count = anchors < 0 ? 1 : anchors;
    // Anchors are 80 units apart, so the second click cannot count as one near the first.
    for (int i = 0; i < count; ++i)
        testsupport::click(f.viewport(), f.at(100 + 80 * i, 100));
    if (anchors < 0)
        f.canvas->setActiveTool(Tool::Pencil);
    else if (escape)
        QTest::keyClick(f.canvas.get(), Qt::Key_Escape);
    else
        testsupport::click(f.viewport(), f.at(300, 300), Qt::RightButton);

    QVERIFY(pen->pendingAnchors.isEmpty());
    QCOMPARE(f.document->shapes().size(), 0);
    QCOMPARE(f.edits->count(), 0);
}

void TestPenTool::newPath_takesCurrentStyleAndSceneCoordinates()
{
    // Given a zoomed, scrolled view and a style for new shapes
    CanvasFixture f;
    f.setScale(1.5);
    f.canvas->centerOn(250, 120);
    f.canvas->currentStyle.strokeWidth = 7.0f;
    f.canvas->currentStyle.fillColor = QColor(10, 20, 30);
    f.canvas->setActiveTool(Tool::Pen);
    // The pixels are kept so that the expected anchors come from the very points clicked; at 150 %
    // a rounded pixel need not map back to exactly (100, 100).
    const QPoint a = f.at(100, 100);
    const QPoint b = f.at(220, 140);
    testsupport::click(f.viewport(), a);
    testsupport::click(f.viewport(), b);
    QTest::keyClick(f.canvas.get(), Qt::Key_Return);

    // Then the anchors are scene points and the item sits at the origin untransformed
    PathShape* path = onlyPath(f);
    QVERIFY(path);
    QCOMPARE(positions(path), (QList<QPointF>{f.sceneAt(a), f.sceneAt(b)}));
    QVERIFY(path->transform().isIdentity());
    QCOMPARE(path->pos(), QPointF());
    QCOMPARE(path->style().strokeWidth, 7.0f);
    QCOMPARE(path->style().fillColor, QColor(10, 20, 30));
}

int runPenToolTests(int argc, char** argv)
{
    TestPenTool suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_pentool.moc"
