/*
 * Feeds synthetic mouse and key input to VectorCanvas views shown on a real X server, saves a
 * picture of the screen and compares chosen pixels with the expected colours. One test draws seven
 * shapes in the left of two views that share a session, then leaves a selection in the left view
 * and anchor editing in the right before the picture is taken. The other photographs the text
 * dialog while it is open over a canvas. Drawing points are given in scene coordinates and mapped
 * to the viewport, so zoom and position must be set before any input. A dialog handler must be
 * registered before the click that opens the dialog.
 */
#include "testsupport/testselect.h"

#include "fendra/editor/canvaspainting.h"
#include "fendra/editor/drawingsession.h"
#include "fendra/editor/selectiontool.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/pathshape.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include "testsupport/modaldriver.h"
#include "testsupport/mouseinput.h"
#include "testsupport/screenshot.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

constexpr const char* kNeedsX =
    "needs a real X server; the editor_x_screenshots test runs it under xvfb-run";

// Colour distance, largest channel difference.
int distance(const QColor& a, const QColor& b)
{
    // Alpha is ignored. For example (255, 193, 7) against (250, 193, 17) differs by 5, 0 and 10,
    // so the distance is 10.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Reads the pixel at the widget point's global position, so the image must start at global (0, 0)
// and hold one pixel per logical unit.
QColor screenPixel(const QImage& screen, const QWidget* widget, const QPoint& local)
{
    return screen.pixelColor(widget->mapToGlobal(local));
}

// Answers the next text dialog with `text`.
void typeIntoTextDialog(const QString& text)
{
    // The text is captured by value because the handler runs after this function has returned,
    // once a later click opens the dialog.
    testsupport::whenModalShown([text](QWidget* dialog) {
        if (auto* editor = dialog->findChild<QPlainTextEdit*>())
            editor->setPlainText(text);
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            buttons->button(QDialogButtonBox::Ok)->click();
    });
}

// Two views of one drawing: the left one selects, the right one edits a path's anchors.
struct TwoCanvasWindow
{
    // Adding the views to the layout makes them children of the window, which deletes them; left
    // and right are plain pointers to them.
    TwoCanvasWindow()
    {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        left = new VectorCanvas(&session);
        right = new VectorCanvas(&session);
        layout->addWidget(left);
        layout->addWidget(right);
        window.setWindowTitle(QStringLiteral("Fendra"));
        window.setGeometry(20, 20, 1560, 900);
    }

    // The session is declared before the window, so it is destroyed after the window and the views
    // that were built on it. The document reference also needs it constructed first.
    DrawingSession session;
    VectorDocument& document = *session.document();
    QWidget window;
    VectorCanvas* left = nullptr;
    VectorCanvas* right = nullptr;
};

// The scene points are rounded to whole viewport pixels. At 75 % a pixel is about 1.33 scene
// units, so drawn shapes land near the given numbers, not exactly on them.
void dragWith(VectorCanvas* canvas, const QPointF& from, const QPointF& to,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    testsupport::drag(canvas->viewport(), canvas->mapFromScene(from), canvas->mapFromScene(to),
                      Qt::LeftButton, modifiers, 8);
}

void clickAt(VectorCanvas* canvas, const QPointF& p,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    testsupport::click(canvas->viewport(), canvas->mapFromScene(p), Qt::LeftButton, modifiers);
}

} // namespace

// Qt Test runs each private slot as a test, and each builds its own session and window, so neither
// depends on the other. Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class TestCanvasScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void canvasScreenshot();
    void textDialogScreenshot();
};

void TestCanvasScreenshots::canvasScreenshot()
{
    if (!testsupport::onRealXServer())
        QSKIP(kNeedsX);

    TwoCanvasWindow w;
    w.window.show();
    // Screen positions and the picture mean something only once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    VectorCanvas* c = w.left;
    // Zoom first, then centre, so that (400, 300) is in the middle at the final scale.
    c->setZoomPercent(75);
    c->centerOn(400, 300);
    w.right->setZoomPercent(75);
    w.right->centerOn(400, 300);
    // Only the right view gets the grid. The left view's artboard check reads (300, 580), which
    // would lie on grid lines, both numbers being multiples of 20.
    w.right->setGridVisible(true);

    // A pen path: a corner, a dragged smooth anchor, a corner, Return
    c->currentStyle.fillMode = FillNone;
    c->currentStyle.strokeColor = QColor(40, 60, 160);
    c->currentStyle.strokeWidth = 4.0f;
    c->setActiveTool(Tool::Pen);
    clickAt(c, {80, 420});
    dragWith(c, {220, 300}, {300, 300});
    clickAt(c, {380, 520});
    QTest::keyClick(c, Qt::Key_Return);
    // The newest shape is last in the list. The check that follows stops the test before penPath
    // is dereferenced further down.
    auto* penPath = dynamic_cast<PathShape*>(w.document.shapes().last());
    QVERIFY(penPath);

    // A pencil stroke
    c->currentStyle.strokeColor = QColor(200, 70, 30);
    c->currentStyle.strokeWidth = 3.0f;
    c->setActiveTool(Tool::Pencil);
    testsupport::mousePress(c->viewport(), c->mapFromScene(QPointF(460, 480)));
    for (int i = 1; i <= 120; ++i) {
        // At i = 120 this gives x = 760 and y = 480 + 40 * sin(10), about 458, so the release at
        // (760, 480) adds a short drop at the end.
        const QPointF p(460 + 2.5 * i, 480 + 40 * std::sin(i / 12.0));
        testsupport::mouseMove(c->viewport(), c->mapFromScene(p), Qt::LeftButton);
    }
    testsupport::mouseRelease(c->viewport(), c->mapFromScene(QPointF(760, 480)));

    // Shapes: a filled rectangle with a shadow, a gradient ellipse, a polygon, a line
    c->currentStyle.fillMode = FillSolid;
    c->currentStyle.fillColor = QColor(255, 193, 7);
    c->currentStyle.strokeColor = QColor(60, 40, 20);
    c->currentStyle.strokeWidth = 2.0f;
    // The style carries over from shape to shape, so the shadow has to be switched off again
    // before the ellipse, while stroke colour and width stay as set here.
    c->currentStyle.shadow.enabled = true;
    c->setActiveTool(Tool::Rectangle);
    dragWith(c, {80, 60}, {260, 180});
    c->currentStyle.shadow.enabled = false;
    c->currentStyle.fillMode = FillRadialGradient;
    c->currentStyle.gradientStops = {{0.0f, QColor(255, 255, 255)}, {1.0f, QColor(0, 150, 136)}};
    c->setActiveTool(Tool::Ellipse);
    dragWith(c, {320, 60}, {440, 180}, Qt::ShiftModifier);
    c->currentStyle.fillMode = FillSolid;
    c->currentStyle.fillColor = QColor(156, 39, 176);
    c->setPolygonSides(6);
    c->setActiveTool(Tool::Polygon);
    dragWith(c, {520, 60}, {660, 190});
    c->setActiveTool(Tool::Line);
    dragWith(c, {480, 400}, {760, 430}, Qt::ShiftModifier);

    // A text through the dialog
    c->currentStyle.fillColor = QColor(33, 33, 33);
    c->setActiveTool(Tool::Text);
    // Must come before the click: the modal dialog holds that call until something answers it.
    typeIntoTextDialog(QStringLiteral("Hola, Fendra"));
    clickAt(c, {340, 230});
    auto* text = dynamic_cast<TextShape*>(w.document.shapes().last());
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Hola, Fendra"));
    // Pen path, pencil stroke, rectangle, ellipse, polygon, line and text make seven.
    QCOMPARE(w.document.shapes().size(), 7);

    // The right view edits the pen path's anchors, its smooth anchor active
    w.right->setActiveTool(Tool::Select);
    // The path was drawn without a fill, so the double click aims at a point on its outline, a
    // quarter of the way along.
    const QPoint onPath = w.right->mapFromScene(penPath->outlinePath().pointAtPercent(0.25));
    testsupport::doubleClick(w.right->viewport(), onPath);
    SelectionTool* anchors = w.right->selectionTool();
    QCOMPARE(anchors->editPath, penPath);
    clickAt(w.right, penPath->anchors.at(1).pos);
    QCOMPARE(anchors->activeAnchor, 1);

    // The left view selects the rectangle and the ellipse
    c->setActiveTool(Tool::Select);
    // These are the centres of the two drag boxes: (80 + 260) / 2 = 170 and (320 + 440) / 2 = 380,
    // both at y = 120. The second click uses Shift to add to the selection.
    clickAt(c, {170, 120});
    clickAt(c, {380, 120}, Qt::ShiftModifier);
    QCOMPARE(w.document.selectedShapes().size(), 2);
    QVERIFY(testsupport::paintForScreenshot(&w.window));

    const QImage screen = testsupport::saveScreenshot(QStringLiteral("fendra-canvas.png"));
    QVERIFY(!screen.isNull());

    // The artboard, the background beyond it, and the accent handles as a user sees them
    const canvaspainting::CanvasColors dark = canvaspainting::canvasColors(true);
    // (300, 580) lies below everything drawn, so the plain artboard shows. Flat areas get a
    // tolerance of 2, the small handles below get 12.
    QCOMPARE_LE(distance(screenPixel(screen, c->viewport(), c->mapFromScene(QPointF(300, 580))),
                         dark.artboard), 2);
    // At 75 % this point is 460 * 0.75 = 345 pixels left of the view's centre, still inside a view
    // about 778 pixels wide.
    QCOMPARE_LE(distance(screenPixel(screen, c->viewport(), c->mapFromScene(QPointF(-60, 300))),
                         dark.background), 2);
    SelectionTool* select = c->selectionTool();
    const QRectF r = select->selectionRect();
    QCOMPARE_LE(distance(screenPixel(screen, c->viewport(), c->mapFromScene(select->rotateHandle(r))),
                         kAccentColor), 12);
    QCOMPARE_LE(distance(screenPixel(screen, c->viewport(),
                                     c->mapFromScene(select->scaleHandles(r).at(0))),
                         QColor(Qt::white)), 12);
    // Anchor 1 is the active one and is filled with the accent colour; anchor 0, checked next, is
    // inactive and white.
    QCOMPARE_LE(distance(screenPixel(screen, w.right->viewport(),
                                     w.right->mapFromScene(anchors->anchorScenePos(1))),
                         kAccentColor), 12);
    QCOMPARE_LE(distance(screenPixel(screen, w.right->viewport(),
                                     w.right->mapFromScene(anchors->anchorScenePos(0))),
                         QColor(Qt::white)), 12);
}

void TestCanvasScreenshots::textDialogScreenshot()
{
    if (!testsupport::onRealXServer())
        QSKIP(kNeedsX);

    DrawingSession session;
    VectorDocument& document = *session.document();
    VectorCanvas canvas(&session);
    canvas.setGeometry(20, 20, 1200, 800);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    canvas.setActiveTool(Tool::Text);

    // The handler copies these shared pointers and writes through them, so its results can be read
    // here after the dialog has closed.
    auto shot = std::make_shared<QImage>();
    auto title = std::make_shared<QString>();
    auto dialogRect = std::make_shared<QRect>();
    testsupport::whenModalShown([=](QWidget* dialog) {
        *title = dialog->windowTitle();
        if (auto* editor = dialog->findChild<QPlainTextEdit*>())
            editor->setPlainText(QStringLiteral("Hola,\nmundo"));
        if (!testsupport::paintForScreenshot(dialog))
            return;
        *dialogRect = QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
        *shot = testsupport::saveScreenshot(QStringLiteral("fendra-texto.png"));
        // The dialog is accepted only after the picture is saved, since OK closes it.
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            buttons->button(QDialogButtonBox::Ok)->click();
    });
    testsupport::click(canvas.viewport(), canvas.mapFromScene(QPointF(300, 250)));

    QCOMPARE(*title, QStringLiteral("Editar texto"));
    QVERIFY(!shot->isNull());
    // value(0) gives a null pointer for an empty list, so a missing shape fails the next check
    // instead of reading out of range.
    auto* text = dynamic_cast<TextShape*>(document.shapes().value(0));
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Hola,\nmundo"));
    // The dialog lies over the canvas: its centre is not the artboard's colour.
    const QColor centre = shot->pixelColor(dialogRect->center());
    QVERIFY(distance(centre, canvaspainting::canvasColors(true).artboard) > 2
            || distance(centre, canvaspainting::canvasColors(true).background) > 2);
}

int runCanvasScreenshotTests(int argc, char** argv)
{
    TestCanvasScreenshots suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_canvasscreenshots.moc"
