/*
 * Drives the canvas's shape and text tools with synthetic mouse events and checks what ends up in
 * the document. Each test builds its own CanvasFixture, activates a tool, sends mouse events to
 * the viewport and then reads the shapes, the selection or the edit count. Positions go through
 * f.at() on the way in, and expected values are in scene coordinates. Tests that expect a text
 * dialog arm answerTextDialog before the click, since the dialog is answered while the click is
 * still being handled.
 */
#include "canvasfixture.h"
#include "testsupport/testselect.h"

#include "fendra/editor/shapetool.h"
#include "fendra/editor/texttool.h"

#include "fendra/document/pathshape.h"
#include "fendra/document/textshape.h"

#include "testsupport/modaldriver.h"
#include "testsupport/mouseinput.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Null means either that the count is not one or that the one shape is not a PathShape, so callers
// check the result before they dereference it.
PathShape* onlyPath(const CanvasFixture& f)
{
    const QList<VectorShape*> shapes = f.document->shapes();
    return shapes.size() == 1 ? dynamic_cast<PathShape*>(shapes.first()) : nullptr;
}

// Bounds the anchor positions alone; curve handles and stroke width play no part. An ellipse can
// therefore be checked against the same box as a rectangle, and a flat drag gives a box of zero
// height.
QRectF anchorBounds(const PathShape* path)
{
    QPolygonF polygon;
    for (const AnchorPoint& anchor : path->anchors)
        polygon.append(anchor.pos);
    return polygon.boundingRect();
}

// Answers the next text dialog: sets `text` and accepts, or cancels when `text` is null.
void answerTextDialog(const QString& text, bool* shown, QString* initial = nullptr)
{
    // The callback runs after this function has returned, so it captures by value. The caller must
    // keep the variables behind `shown` and `initial` alive until the dialog has closed.
    testsupport::whenModalShown([=](QWidget* dialog) {
        *shown = true;
        auto* editor = dialog->findChild<QPlainTextEdit*>();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (!editor || !buttons)
            return;
        // Read before setPlainText, which would overwrite the text the dialog opened with.
        if (initial)
            *initial = editor->toPlainText();
        // Null and empty differ here: an empty but non-null string would be set and accepted.
        if (!text.isNull())
            editor->setPlainText(text);
        buttons->button(text.isNull() ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)->click();
    });
}

} // namespace

// Qt Test finds the tests as private slots, and a slot named with the suffix _data fills the table
// for its namesake, which then runs once per row. Q_OBJECT in a .cpp file is why the .moc file is
// included at the end.
class TestShapeTools : public QObject
{
    Q_OBJECT

private slots:
    void dragSize_data();
    void dragSize();
    void shiftAtRelease_makesSquare_data();
    void shiftAtRelease_makesSquare();
    void shiftLine_snapsTo45Degrees_data();
    void shiftLine_snapsTo45Degrees();
    void polygon_firstVertexTopMiddle();
    void rightRelease_isIgnored();
    void toolSwitch_abandonsDrag();

    void textClick_addsFilledUnstrokedTextAndOpensDialog_data();
    void textClick_addsFilledUnstrokedTextAndOpensDialog();
    void textClick_onTextUnderRectangleSelectsIt();
    void textDoubleClick_editsExistingText();
};

void TestShapeTools::dragSize_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPoint>("delta"); // viewport pixels
    QTest::addColumn<bool>("made");
    QTest::newRow("click") << 1.0 << QPoint(0, 0) << false;
    // This row and "0 x 2" have the same Manhattan length of 2 but opposite results, so the limit
    // cannot be the sum of both sides.
    QTest::newRow("1 x 1") << 1.0 << QPoint(1, 1) << false;
    QTest::newRow("10 x 0 flat") << 1.0 << QPoint(10, 0) << true;
    QTest::newRow("0 x 2") << 1.0 << QPoint(0, 2) << true;
    QTest::newRow("1 x 1 at 400 %") << 4.0 << QPoint(1, 1) << false;
    // Three pixels at 400 % are 0.75 scene units, less than the 1 unit refused at 100 %. The limit
    // therefore counts viewport pixels, not scene units.
    QTest::newRow("3 x 0 at 400 %") << 4.0 << QPoint(3, 0) << true;
}

void TestShapeTools::dragSize()
{
    QFETCH(double, scale);
    QFETCH(QPoint, delta);
    QFETCH(bool, made);

    CanvasFixture f;
    // Set before f.at() is called, because the viewport position of a scene point depends on the
    // zoom.
    f.setScale(scale);
    f.canvas->setActiveTool(Tool::Rectangle);
    const QPoint press = f.at(200, 200);
    testsupport::drag(f.viewport(), press, press + delta);

    if (!made) {
        // A refused drag must leave no trace: neither a shape nor an edit.
        QCOMPARE(f.document->shapes().size(), 0);
        QCOMPARE(f.edits->count(), 0);
        return;
    }
    PathShape* path = onlyPath(f);
    QVERIFY(path);
    QCOMPARE(path->anchors.size(), 4);
    // Both corners are mapped back from whole viewport pixels, so rounding in f.at() cannot upset
    // the comparison.
    QCOMPARE(anchorBounds(path), QRectF(f.sceneAt(press), f.sceneAt(press + delta)).normalized());
    QVERIFY(path->isSelected());
    QCOMPARE(f.edits->count(), 1);
}

void TestShapeTools::shiftAtRelease_makesSquare_data()
{
    // The enum travels as an int and is cast back in the test, so the table needs no metatype for
    // Tool.
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("shiftOnMoves");
    QTest::newRow("rectangle, Shift only at release") << int(Tool::Rectangle) << false;
    QTest::newRow("rectangle, Shift throughout") << int(Tool::Rectangle) << true;
    QTest::newRow("ellipse becomes a circle") << int(Tool::Ellipse) << false;
}

void TestShapeTools::shiftAtRelease_makesSquare()
{
    QFETCH(int, tool);
    QFETCH(bool, shiftOnMoves);

    CanvasFixture f;
    f.canvas->setActiveTool(Tool(tool));
    const QPoint press = f.at(200, 200);
    // Only the moves vary between rows. The release carries Shift in each of them, and its
    // modifiers decide the final shape.
    const Qt::KeyboardModifiers moves = shiftOnMoves ? Qt::ShiftModifier : Qt::NoModifier;
    testsupport::mousePress(f.viewport(), press);
    testsupport::mouseMove(f.viewport(), press + QPoint(15, -5), Qt::LeftButton, moves);
    testsupport::mouseMove(f.viewport(), press + QPoint(30, -10), Qt::LeftButton, moves);
    testsupport::mouseRelease(f.viewport(), press + QPoint(30, -10), Qt::LeftButton,
                              Qt::ShiftModifier);

    PathShape* path = onlyPath(f);
    QVERIFY(path);
    // The drag is 30 right and 10 up. The longer side, 30, is used for both axes and each axis
    // keeps its direction, so y runs from 200 up to 170.
    QCOMPARE(anchorBounds(path), QRectF(200, 170, 30, 30));
}

void TestShapeTools::shiftLine_snapsTo45Degrees_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<double>("snapped");
    // The nearest multiple of 45 wins: 30 / 45 is 0.67 and rounds to 1, 20 / 45 is 0.44 and rounds
    // to 0, -70 / 45 is -1.56 and rounds to -2.
    QTest::newRow("30 -> 45") << 30.0 << 45.0;
    QTest::newRow("20 -> 0") << 20.0 << 0.0;
    QTest::newRow("-70 -> -90") << -70.0 << -90.0;
    // The test does not wrap angles, so a result of -180 would fail although it is the same
    // direction.
    QTest::newRow("160 -> 180") << 160.0 << 180.0;
}

void TestShapeTools::shiftLine_snapsTo45Degrees()
{
    QFETCH(double, degrees);
    QFETCH(double, snapped);

    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Line);
    // Fetched after setActiveTool, and the cast is unchecked: it relies on Tool::Line being served
    // by a ShapeTool.
    auto* tool = static_cast<ShapeTool*>(f.canvas->currentTool());
    const QPoint press = f.at(300, 300);
    const double a = degrees * M_PI / 180.0;
    // Whole pixels shift the angle slightly: 30 degrees becomes (87, 50), about 29.9 degrees,
    // still well inside the same 45 degree step.
    const QPoint end = press + QPoint(int(std::lround(100 * std::cos(a))), int(std::lround(100 * std::sin(a))));
    testsupport::mousePress(f.viewport(), press);
    testsupport::mouseMove(f.viewport(), end, Qt::LeftButton, Qt::ShiftModifier);
    // The preview uses the same constrained end.
    const QPointF preview = tool->constrainedCursor();
    testsupport::mouseRelease(f.viewport(), end, Qt::LeftButton, Qt::ShiftModifier);

    PathShape* path = onlyPath(f);
    QVERIFY(path);
    QCOMPARE(path->anchors.size(), 2);
    const QPointF start = path->anchors.at(0).pos;
    const QPointF d = path->anchors.at(1).pos - start;
    QCOMPARE(start, f.sceneAt(press));
    const QPointF dragged = f.sceneAt(end) - f.sceneAt(press);
    // Snapping turns the line but keeps its dragged length, about 100.3 for (87, 50), rather than
    // projecting the cursor onto the snapped direction.
    QCOMPARE(std::hypot(d.x(), d.y()), std::hypot(dragged.x(), dragged.y()));
    // An absolute tolerance, because a relative comparison is of no use when the snapped angle is
    // 0.
    QCOMPARE_LE(std::abs(std::atan2(d.y(), d.x()) * 180.0 / M_PI - snapped), 1e-9);
    // The release must commit the very end that the preview showed before it.
    QCOMPARE(path->anchors.at(1).pos, preview);
}

void TestShapeTools::polygon_firstVertexTopMiddle()
{
    CanvasFixture f;
    f.canvas->setPolygonSides(5);
    f.canvas->setActiveTool(Tool::Polygon);
    auto* tool = static_cast<ShapeTool*>(f.canvas->currentTool());
    testsupport::mousePress(f.viewport(), f.at(100, 100));
    testsupport::mouseMove(f.viewport(), f.at(200, 200), Qt::LeftButton);
    // The drag state is read between move and release, while the shape is still only a preview.
    QVERIFY(tool->dragging);
    QCOMPARE(tool->dragRect(), QRectF(100, 100, 100, 100));
    testsupport::mouseRelease(f.viewport(), f.at(200, 200));

    PathShape* path = onlyPath(f);
    QVERIFY(path);
    QCOMPARE(path->anchors.size(), 5);
    // The closing edge comes from this flag, not from a repeated first anchor, hence five anchors
    // for five sides.
    QVERIFY(path->closed);
    // The box spans 100 to 200, so its top middle is (150, 100). The next vertex lies at 72 - 90 =
    // -18 degrees, about (197.55, 134.55).
    QCOMPARE(path->anchors.first().pos, QPointF(150, 100));
    // The next vertex clockwise on screen: 72 degrees on from the top.
    QCOMPARE(path->anchors.at(1).pos,
             QPointF(150 + 50 * std::cos(2 * M_PI / 5 - M_PI / 2), 150 + 50 * std::sin(2 * M_PI / 5 - M_PI / 2)));
}

void TestShapeTools::rightRelease_isIgnored()
{
    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Ellipse);
    auto* tool = static_cast<ShapeTool*>(f.canvas->currentTool());
    testsupport::mousePress(f.viewport(), f.at(100, 100));
    testsupport::mouseMove(f.viewport(), f.at(150, 140), Qt::LeftButton);
    // The left button still holds the drag, so releasing another button must neither commit nor
    // cancel it.
    testsupport::mouseRelease(f.viewport(), f.at(150, 140), Qt::RightButton);
    QVERIFY(tool->dragging);
    QCOMPARE(f.document->shapes().size(), 0);

    testsupport::mouseMove(f.viewport(), f.at(180, 160), Qt::LeftButton);
    testsupport::mouseRelease(f.viewport(), f.at(180, 160));
    PathShape* path = onlyPath(f);
    QVERIFY(path);
    // The box ends at the later left release, (180, 160), not at the ignored one.
    QCOMPARE(anchorBounds(path), QRectF(100, 100, 80, 60));
    QCOMPARE(f.edits->count(), 1);
}

void TestShapeTools::toolSwitch_abandonsDrag()
{
    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Rectangle);
    testsupport::mousePress(f.viewport(), f.at(100, 100));
    testsupport::mouseMove(f.viewport(), f.at(150, 140), Qt::LeftButton);
    // Switching back matters: the release then reaches a rectangle tool again, which would add a
    // shape if the old drag had survived.
    f.canvas->setActiveTool(Tool::Select);
    f.canvas->setActiveTool(Tool::Rectangle);
    testsupport::mouseRelease(f.viewport(), f.at(150, 140));
    QCOMPARE(f.document->shapes().size(), 0);
}

void TestShapeTools::textClick_addsFilledUnstrokedTextAndOpensDialog_data()
{
    QTest::addColumn<QString>("answer"); // null: cancel
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("edits");
    // Cancelling the dialog keeps the new text with its placeholder, so the click alone counts as
    // one edit; an accepted answer adds a second.
    QTest::newRow("cancelled") << QString() << QStringLiteral("Texto") << 1;
    QTest::newRow("typed") << QStringLiteral("Hola") << QStringLiteral("Hola") << 2;
}

void TestShapeTools::textClick_addsFilledUnstrokedTextAndOpensDialog()
{
    QFETCH(QString, answer);
    QFETCH(QString, text);
    QFETCH(int, edits);

    // Given a current style with no fill and a thick stroke
    CanvasFixture f;
    // No fill and a thick stroke must not carry over to the new text, while the fill colour and
    // the shadow must.
    f.canvas->currentStyle.fillMode = FillNone;
    f.canvas->currentStyle.strokeWidth = 5.0f;
    f.canvas->currentStyle.fillColor = QColor(200, 30, 40);
    f.canvas->currentStyle.shadow.enabled = true;
    f.canvas->setActiveTool(Tool::Text);
    bool shown = false;
    QString initial;
    answerTextDialog(answer, &shown, &initial);

    // When clicking an empty spot
    testsupport::click(f.viewport(), f.at(120, 80));

    // Then a text sits there, selected, filled and unstroked, and the dialog opened on it
    QVERIFY(shown);
    QCOMPARE(initial, QStringLiteral("Texto"));
    const QList<VectorShape*> shapes = f.document->shapes();
    QCOMPARE(shapes.size(), 1);
    auto* shape = dynamic_cast<TextShape*>(shapes.first());
    QVERIFY(shape);
    QCOMPARE(shape->text(), text);
    QCOMPARE(shape->transform(), QTransform::fromTranslate(120, 80));
    QCOMPARE(shape->style().fillMode, int(FillSolid));
    QCOMPARE(shape->style().fillColor, QColor(200, 30, 40));
    QCOMPARE(shape->style().strokeWidth, 0.0f);
    QVERIFY(shape->style().shadow.enabled);
    QVERIFY(shape->isSelected());
    QCOMPARE(f.edits->count(), edits);
}

void TestShapeTools::textClick_onTextUnderRectangleSelectsIt()
{
    CanvasFixture f;
    TextShape* text = f.addText({100, 100}, QStringLiteral("Debajo"));
    // Added after the text and 20 units larger on each side, so the rectangle lies over the whole
    // text.
    PathShape* cover = f.addRectangle(text->sceneBoundingRect().adjusted(-20, -20, 20, 20));
    // Selected beforehand, so the test shows the selection moving to the text and not merely
    // growing.
    cover->setSelected(true);
    f.canvas->setActiveTool(Tool::Text);

    // A point on a glyph of the text, which the rectangle covers
    const QRectF glyphs = text->outlinePath().boundingRect();
    QPointF onGlyph;
    // Walks the middle line of the text in steps of one unit, since the centre may fall in a gap
    // between strokes. The test point is local and the stored one is in the scene; a null point
    // means nothing was found yet.
    for (double x = glyphs.left(); x < glyphs.right() && onGlyph.isNull(); x += 1.0) {
        const QPointF p(x, glyphs.center().y());
        if (text->shape().contains(p))
            onGlyph = text->sceneTransform().map(p);
    }
    QVERIFY(!onGlyph.isNull());
    // No driver: a dialog opened by mistake fails the test.
    testsupport::click(f.viewport(), f.at(onGlyph));

    QVERIFY(text->isSelected());
    QVERIFY(!cover->isSelected());
    QCOMPARE(f.document->shapes().size(), 2);
    // Selecting is not an edit.
    QCOMPARE(f.edits->count(), 0);
}

void TestShapeTools::textDoubleClick_editsExistingText()
{
    CanvasFixture f;
    TextShape* text = f.addText({100, 100}, QStringLiteral("Antes"));
    f.canvas->setActiveTool(Tool::Text);
    const QPointF centre = text->sceneBoundingRect().center();
    // The centre is the fallback if the scan below meets no glyph.
    QPointF onGlyph = centre;
    const QRectF glyphs = text->outlinePath().boundingRect();
    for (double x = glyphs.left(); x < glyphs.right(); x += 1.0) {
        const QPointF p(x, glyphs.center().y());
        if (text->shape().contains(p)) {
            onGlyph = text->sceneTransform().map(p);
            break;
        }
    }
    bool shown = false;
    QString initial;
    answerTextDialog(QStringLiteral("Después"), &shown, &initial);
    testsupport::doubleClick(f.viewport(), f.at(onGlyph));

    QVERIFY(shown);
    QCOMPARE(initial, QStringLiteral("Antes"));
    // Read through the pointer from before the double click: the text is changed in place, not
    // replaced.
    QCOMPARE(text->text(), QStringLiteral("Después"));
    QCOMPARE(f.document->shapes().size(), 1);
    // The first click of the pair must not count, so only the accepted text makes an edit.
    QCOMPARE(f.edits->count(), 1);
}

// Gives the suite a plain function as its entry point, so this file needs no main() of its own.
int runShapeToolTests(int argc, char** argv)
{
    TestShapeTools suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_shapetools.moc"
