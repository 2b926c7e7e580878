/*
 * Checks VectorCanvas as a view: zooming by command and wheel, panning, key handling, painting and
 * the text dialog, along with the grid and reference geometry of canvaspainting. Each canvas test
 * builds its own CanvasFixture, sends input to the canvas or its viewport, and then looks at the
 * scale, scroll bars, signals, recorded edits or grabbed pixels. Zoom cases come from data tables
 * that carry a ZoomOp as an int, which zoomOnce turns back into a step. Pictures shown during a
 * zoom are judged against fullRedraw, which renders the same view from scratch.
 */
#include "canvasfixture.h"
#include "testsupport/testselect.h"

#include "fendra/editor/canvaspainting.h"
#include "fendra/editor/drawingtheme.h"
#include "fendra/editor/pentool.h"
#include "fendra/editor/selectiontool.h"

#include "fendra/document/basicshape.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/textshape.h"

#include "testsupport/imagecompare.h"
#include "testsupport/modaldriver.h"
#include "testsupport/mouseinput.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

// Stored as int in the test tables, which saves registering the enum as a metatype, and cast back
// before use.
enum class ZoomOp { In, Out, WheelUp, WheelDown, WheelSideways };

// Goes through the widget's ordinary painting, so it shows what the canvas would put on screen,
// scaled pictures included. fullRedraw is its counterpart.
QImage grabViewport(VectorCanvas* canvas)
{
    return canvas->viewport()->grab().toImage();
}

// One zoom step by command, or by Ctrl+wheel at `pos`; false when the wheel was refused.
bool zoomOnce(CanvasFixture& f, ZoomOp op, const QPoint& pos)
{
    // The commands report nothing, so they count as done; only the wheel cases can return false.
    // `pos` matters to the wheel cases alone.
    switch (op) {
    case ZoomOp::In: f.canvas->zoomIn(); return true;
    case ZoomOp::Out: f.canvas->zoomOut(); return true;
    case ZoomOp::WheelUp: return testsupport::ctrlWheel(f.viewport(), pos, {0, 120});
    case ZoomOp::WheelDown: return testsupport::ctrlWheel(f.viewport(), pos, {0, -120});
    // A purely horizontal turn: the vertical part of the delta is 0.
    case ZoomOp::WheelSideways: return testsupport::ctrlWheel(f.viewport(), pos, {120, 0});
    }
    // Reached only if an int that names no enumerator was cast to ZoomOp.
    return false;
}

// The view as every shape renders it afresh, none from its last picture.
QImage fullRedraw(VectorCanvas* canvas)
{
    QImage image(canvas->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(canvas->renderHints()); // render() leaves the painter's own
    // Source and target have the same size, so the view is drawn one to one and can be compared
    // pixel by pixel with a grab of the viewport.
    canvas->render(&painter, QRectF(image.rect()), canvas->viewport()->rect());
    return image;
}

// Shapes that show a scaled picture: gradients, a stroke, a shadow, a turned one, text.
void addZoomShapes(CanvasFixture& f)
{
    PathShape* rectangle = f.addRectangle(QRectF(120, 100, 260, 160));
    // style is a copy, so the changes take effect only through setStyle.
    ShapeStyle style = rectangle->style();
    style.fillMode = FillLinearGradient;
    style.gradientStops = {{0.0f, QColor(250, 240, 60)}, {1.0f, QColor(20, 90, 200)}};
    style.strokeWidth = 5;
    style.shadow.enabled = true;
    style.shadow.blurRadius = 6;
    rectangle->setStyle(style);
    PathShape* ellipse = BasicShape::ellipse(QRectF(300, 220, 220, 140));
    // The same copy is reused: the ellipse keeps the gradient stops and the stroke width of 5, but
    // has a radial fill and no shadow.
    style.fillMode = FillRadialGradient;
    style.shadow.enabled = false;
    ellipse->setStyle(style);
    QTransform turned;
    // Turns the ellipse about its own centre, (300 + 110, 220 + 70) = (410, 290). QTransform
    // applies the last call first: the centre moves to the origin, the shape turns 25 degrees,
    // then moves back.
    turned.translate(410, 290).rotate(25).translate(-410, -290);
    ellipse->setTransform(turned);
    f.document->addShape(ellipse);
    f.addText(QPointF(160, 380), QStringLiteral("Zoom"));
}

} // namespace

// Slots ending in _data fill the table for the test of the same name, which then runs once per
// row.
class TestCanvasView : public QObject
{
    Q_OBJECT

private slots:
    void zoomStep_data();
    void zoomStep();
    void setZoomPercent_data();
    void setZoomPercent();
    void zoomKeepsPointUnderPointer_data();
    void zoomKeepsPointUnderPointer();
    void zoomReset_returnsToIdentity();
    void wheelWithoutCtrl_scrolls();
    void zoom_showsScaledPicturesUntilItSettles_data();
    void zoom_showsScaledPicturesUntilItSettles();

    void middleDrag_pansByDeltaAndToolSeesNothing();
    void setActiveTool_sameToolKeepsPendingPath();
    void keys_penConsumesEscapeAndArrowsScroll();

    void gridLines_coverArtboardEvery20Units();
    void painting_backgroundArtboardGridAndReference();
    void referenceTarget_fitsAndCentres();

    void editTextShape_data();
    void editTextShape();
};

void TestCanvasView::zoomStep_data()
{
    QTest::addColumn<double>("startScale");
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<double>("expectedScale");
    QTest::addColumn<int>("expectedPercent");

    // The limit is tested against the scale before the step, not after it. At 16 nothing changes,
    // but from 15 a full step of 1.25 is taken and ends at 18.75, beyond 16.
    QTest::newRow("at 16 wheel up stays") << 16.0 << int(ZoomOp::WheelUp) << 1 << 16.0 << 1600;
    QTest::newRow("at 16 zoomIn stays") << 16.0 << int(ZoomOp::In) << 1 << 16.0 << 1600;
    QTest::newRow("from 15 zoomIn passes the limit") << 15.0 << int(ZoomOp::In) << 1 << 18.75 << 1875;
    QTest::newRow("from 15 wheel up") << 15.0 << int(ZoomOp::WheelUp) << 1 << 18.75 << 1875;
    QTest::newRow("at 0.08 zoomOut stays") << 0.08 << int(ZoomOp::Out) << 1 << 0.08 << 8;
    QTest::newRow("at 0.08 wheel down stays") << 0.08 << int(ZoomOp::WheelDown) << 1 << 0.08 << 8;
    // Each step out multiplies by 0.8: 0.8 * 0.8 * 0.8 = 0.512, reported as 51 percent.
    QTest::newRow("three zoom-outs") << 1.0 << int(ZoomOp::Out) << 3 << 0.512 << 51;
    // With no vertical movement the wheel counts as a step out, so 1.0 becomes 0.8.
    QTest::newRow("ctrl sideways wheel zooms out") << 1.0 << int(ZoomOp::WheelSideways) << 1 << 0.8 << 80;
}

void TestCanvasView::zoomStep()
{
    QFETCH(double, startScale);
    QFETCH(int, op);
    QFETCH(int, repeat);
    QFETCH(double, expectedScale);
    QFETCH(int, expectedPercent);

    CanvasFixture f;
    f.setScale(startScale);
    // Created after setScale, so that only the steps under test are counted.
    QSignalSpy zooms(f.canvas.get(), &VectorCanvas::zoomChanged);
    const QPoint centre = f.viewport()->rect().center();
    for (int i = 0; i < repeat; ++i)
        QVERIFY(zoomOnce(f, ZoomOp(op), centre));
    QCOMPARE_LE(std::abs(f.canvas->viewScale() - expectedScale), 1e-9);
    // One signal per step is expected even in the rows where the scale stays at its limit.
    QCOMPARE(zooms.count(), repeat);
    QCOMPARE(zooms.last().at(0).toInt(), expectedPercent);
}

void TestCanvasView::setZoomPercent_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QPointF>("centre");
    // At 10 % the whole scene fits and sits centred, so start from its centre there.
    QTest::newRow("below the range") << 5 << 10 << QPointF(400, 300);
    QTest::newRow("above the range") << 1000 << 400 << QPointF(300, 250);
    QTest::newRow("inside") << 150 << 150 << QPointF(300, 250);
}

void TestCanvasView::setZoomPercent()
{
    QFETCH(int, percent);
    QFETCH(int, shown);
    QFETCH(QPointF, centre);

    CanvasFixture f;
    f.canvas->centerOn(centre);
    // Maps the whole viewport to the scene and takes the middle of the result, so it follows the
    // viewport when scroll bars change its size.
    auto viewCentre = [&f]() {
        return f.canvas->mapToScene(f.viewport()->rect()).boundingRect().center();
    };
    const QPointF before = viewCentre();
    QSignalSpy zooms(f.canvas.get(), &VectorCanvas::zoomChanged);

    f.canvas->setZoomPercent(percent);

    // A single signal, carrying the percentage after clamping rather than the one asked for.
    QCOMPARE(zooms.count(), 1);
    QCOMPARE(zooms.last().at(0).toInt(), shown);
    QCOMPARE_LE(std::abs(f.canvas->viewScale() - shown / 100.0), 1e-9);
    // This zoom holds the view's centre, but afterwards the anchor must again be the pointer,
    // which later wheel and command zooms rely on.
    QCOMPARE(f.canvas->transformationAnchor(), QGraphicsView::AnchorUnderMouse);
    // Centred: the scene point at the view centre stays there (within a pixel), once the
    // scroll bars have come or gone.
    QCoreApplication::processEvents();
    // Multiplying by the scale turns scene units into screen pixels: at 400 % a shift of 0.2 units
    // counts as 0.8 pixels and passes.
    QCOMPARE_LE(QLineF(before, viewCentre()).length() * f.canvas->viewScale(), 1.0);
}

void TestCanvasView::zoomKeepsPointUnderPointer_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<double>("scale");
    // The test starts at scale 2.0, so a step in gives 2.0 * 1.25 = 2.5 and a step out 2.0 * 0.8 =
    // 1.6.
    QTest::newRow("ctrl+wheel in") << QStringLiteral("wheel in") << 2.5;
    QTest::newRow("ctrl+wheel out") << QStringLiteral("wheel out") << 1.6;
    QTest::newRow("zoomIn with the pointer over the canvas") << QStringLiteral("in") << 2.5;
    QTest::newRow("zoomOut with the pointer over the canvas") << QStringLiteral("out") << 1.6;
    QTest::newRow("zoomReset with the pointer over the canvas") << QStringLiteral("reset") << 1.0;
}

void TestCanvasView::zoomKeepsPointUnderPointer()
{
    QFETCH(QString, op);
    QFETCH(double, scale);

    // Given a zoomed-in view, so the scene can scroll both ways, and an off-centre pointer
    CanvasFixture f;
    f.setScale(2.0);
    const QPoint pointer(180, 140);
    // Taken before the zoom; the test ends by asking where this same scene point has gone.
    const QPointF under = f.canvas->mapToScene(pointer);

    // When zooming
    if (op.startsWith(QLatin1String("wheel"))) {
        QVERIFY(testsupport::ctrlWheel(f.viewport(), pointer, {0, op.endsWith("in") ? 120 : -120}));
    } else {
        // The commands take no position, so the real pointer has to be moved over the canvas. Some
        // platforms ignore setPos, hence the comparison and the skip.
        QCursor::setPos(f.viewport()->mapToGlobal(pointer));
        if (QCursor::pos() != f.viewport()->mapToGlobal(pointer))
            QSKIP("this platform cannot place the pointer");
        if (op == QLatin1String("in"))
            f.canvas->zoomIn();
        else if (op == QLatin1String("out"))
            f.canvas->zoomOut();
        else
            f.canvas->zoomReset();
    }

    // Then the scene point under the pointer stays under it
    QCOMPARE_LE(std::abs(f.canvas->viewScale() - scale), 1e-9);
    // mapFromScene and the scroll bars work in whole pixels, so one pixel of drift is allowed on
    // each axis.
    const QPoint now = f.canvas->mapFromScene(under);
    QCOMPARE_LE(std::abs(now.x() - pointer.x()), 1);
    QCOMPARE_LE(std::abs(now.y() - pointer.y()), 1);
}

void TestCanvasView::zoomReset_returnsToIdentity()
{
    CanvasFixture f;
    f.setScale(3.0);
    QSignalSpy zooms(f.canvas.get(), &VectorCanvas::zoomChanged);
    f.canvas->zoomReset();
    // Checks the entire matrix, so leftover rotation, shear or translation would fail as well as a
    // wrong scale.
    QVERIFY(f.canvas->transform().isIdentity());
    QCOMPARE(zooms.count(), 1);
    QCOMPARE(zooms.last().at(0).toInt(), 100);
}

void TestCanvasView::wheelWithoutCtrl_scrolls()
{
    CanvasFixture f;
    QSignalSpy zooms(f.canvas.get(), &VectorCanvas::zoomChanged);
    const int before = f.canvas->verticalScrollBar()->value();
    // A negative vertical delta turns the wheel towards the user, which moves the view down and
    // raises the scroll bar's value.
    testsupport::wheel(f.viewport(), {300, 300}, {0, -120});
    QVERIFY(f.canvas->verticalScrollBar()->value() > before);
    QCOMPARE(zooms.count(), 0);
    QCOMPARE(f.canvas->viewScale(), 1.0);
}

void TestCanvasView::zoom_showsScaledPicturesUntilItSettles_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("steps");
    QTest::newRow("wheel up") << int(ZoomOp::WheelUp) << 1;
    QTest::newRow("wheel down") << int(ZoomOp::WheelDown) << 1;
    QTest::newRow("three wheel notches up") << int(ZoomOp::WheelUp) << 3;
    QTest::newRow("zoom in command") << int(ZoomOp::In) << 1;
    QTest::newRow("zoom out command") << int(ZoomOp::Out) << 1;
}

void TestCanvasView::zoom_showsScaledPicturesUntilItSettles()
{
    QFETCH(int, op);
    QFETCH(int, steps);
    // Given a drawing shown at 100 %
    CanvasFixture f;
    addZoomShapes(f);
    // This grab also makes each shape paint once at 100 %, which gives the zoom a last picture to
    // scale.
    const QImage before = grabViewport(f.canvas.get());
    QVERIFY(!f.canvas->isZoomSettling());

    // When the view zooms
    QSignalSpy settled(f.canvas.get(), &VectorCanvas::zoomSettled);
    const QPoint pointer = f.at(330, 240);
    for (int i = 0; i < steps; ++i)
        QVERIFY(zoomOnce(f, ZoomOp(op), pointer));
    // No event has been processed since, so the pause that ends the zoom cannot have come.
    QVERIFY(f.canvas->isZoomSettling());
    const QImage preview = grabViewport(f.canvas.get());

    // Then the shapes show their last pictures scaled: near a full redraw, not one
    const QImage exact = fullRedraw(f.canvas.get());
    // (a picture rendered afresh agrees within 3 per channel everywhere)
    QVERIFY2(testsupport::agreement(preview, exact, 3) < 1.0, "the zoom step rendered the shapes");
    // The wide tolerance of 64 per channel forgives the blur of a scaled picture but not one in
    // the wrong place or at the wrong size; 97 % of the pixels must meet it. The figure for the
    // picture before the zoom is only there for the failure message.
    const double near = testsupport::agreement(preview, exact, 64);
    QVERIFY2(near >= 0.97, qPrintable(QStringLiteral("%1 of the preview near a full redraw, %2 "
                                                      "before the zoom")
                                          .arg(near)
                                          .arg(testsupport::agreement(before, exact, 64))));

    // And once the steps pause, the view shows what a full redraw shows
    QVERIFY(settled.wait());
    // A run of steps settles once: three wheel notches still give a single signal.
    QCOMPARE(settled.count(), 1);
    QVERIFY(!f.canvas->isZoomSettling());
    // (the scroll bars may have come or gone meanwhile)
    const QImage after = grabViewport(f.canvas.get());
    // Rendered again instead of reusing `exact`, whose size and scroll position may no longer
    // match the viewport.
    const QImage redrawn = fullRedraw(f.canvas.get());
    // Now every pixel must be within 3 per channel, the level the preview had to miss.
    QVERIFY2(testsupport::agreement(after, redrawn, 3) == 1.0,
             qPrintable(testsupport::worstDifference(after, redrawn)));
}

void TestCanvasView::middleDrag_pansByDeltaAndToolSeesNothing()
{
    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Pen);
    // The cast relies on the pen having just been made the active tool.
    auto* pen = static_cast<PenTool*>(f.canvas->currentTool());
    QScrollBar* h = f.canvas->horizontalScrollBar();
    QScrollBar* v = f.canvas->verticalScrollBar();
    const int h0 = h->value();
    const int v0 = v->value();

    testsupport::mousePress(f.viewport(), {300, 300}, Qt::MiddleButton);
    QVERIFY(f.canvas->isPanning());
    QCOMPARE(f.canvas->cursor().shape(), Qt::ClosedHandCursor);
    testsupport::mouseMove(f.viewport(), {330, 310}, Qt::MiddleButton);
    testsupport::mouseMove(f.viewport(), {345, 290}, Qt::MiddleButton);
    // The drag goes from (300, 300) to (345, 290), that is 45 right and 10 up. The content follows
    // the pointer, so the horizontal value drops by 45 and the vertical one rises by 10, whatever
    // the stop in between.
    QCOMPARE(h->value(), h0 - 45);
    QCOMPARE(v->value(), v0 + 10);
    QCOMPARE(f.canvas->cursor().shape(), Qt::ClosedHandCursor);
    testsupport::mouseRelease(f.viewport(), {345, 290}, Qt::MiddleButton);

    QVERIFY(!f.canvas->isPanning());
    QCOMPARE(f.canvas->cursor().shape(), Qt::ArrowCursor);
    // No anchor means the pen got no press, and no hover means it got no moves either.
    QVERIFY(pen->pendingAnchors.isEmpty());
    QVERIFY(!pen->hasHover);
    QCOMPARE(f.edits->count(), 0);
}

void TestCanvasView::setActiveTool_sameToolKeepsPendingPath()
{
    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Pen);
    auto* pen = static_cast<PenTool*>(f.canvas->currentTool());
    testsupport::click(f.viewport(), f.at(100, 100));
    testsupport::click(f.viewport(), f.at(200, 100));

    f.canvas->setActiveTool(Tool::Pen);
    // Both anchors are still pending, and nothing has been committed to the document or recorded
    // as an edit. Choosing the active tool again must not finish or drop the path.
    QCOMPARE(pen->pendingAnchors.size(), 2);
    QCOMPARE(f.document->shapes().size(), 0);
    QCOMPARE(f.edits->count(), 0);
}

void TestCanvasView::keys_penConsumesEscapeAndArrowsScroll()
{
    CanvasFixture f;
    f.canvas->setActiveTool(Tool::Pen);

    // Sent as an event object of its own because the test needs to read its accepted flag
    // afterwards, which QTest::keyClick does not offer.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.canvas.get(), &escape);
    QVERIFY(escape.isAccepted());

    const int before = f.canvas->verticalScrollBar()->value();
    // The pen has no use for the arrow key, so it must reach the view and scroll it.
    QTest::keyClick(f.canvas.get(), Qt::Key_Down);
    QVERIFY(f.canvas->verticalScrollBar()->value() > before);

    // The selection tool leaves Escape alone outside anchor editing.
    f.canvas->setActiveTool(Tool::Select);
    // A new event is needed, since the first one still carries its accepted flag.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.canvas.get(), &again);
    QVERIFY(!again.isAccepted());
}

void TestCanvasView::gridLines_coverArtboardEvery20Units()
{
    const QList<QLineF> lines = canvaspainting::gridLines(QRectF(0, 0, 800, 600));
    QList<double> xs;
    QList<double> ys;
    for (const QLineF& line : lines) {
        // Equal x at both ends marks a vertical line, which must span the artboard's full height;
        // the others must span its full width.
        if (line.x1() == line.x2()) {
            xs.append(line.x1());
            QCOMPARE(line.y1(), 0.0);
            QCOMPARE(line.y2(), 600.0);
        } else {
            ys.append(line.y1());
            QCOMPARE(line.x1(), 0.0);
            QCOMPARE(line.x2(), 800.0);
        }
    }
    // Both edges are included: 800 / 20 + 1 = 41 vertical lines and 600 / 20 + 1 = 31 horizontal
    // ones.
    QCOMPARE(xs.size(), 41);
    QCOMPARE(xs.first(), 0.0);
    QCOMPARE(xs.last(), 800.0);
    QCOMPARE(xs.at(1), 20.0);
    QCOMPARE(ys.size(), 31);

    // An artboard not on the grid's step ends with the last whole step inside it.
    const QList<QLineF> odd = canvaspainting::gridLines(QRectF(0, 0, 50, 50));
    // Lines at 0, 20 and 40 in each direction make six; 60 would fall outside, and no extra line
    // is put on the edge at 50.
    QCOMPARE(odd.size(), 6);
}

void TestCanvasView::painting_backgroundArtboardGridAndReference()
{
    CanvasFixture f;
    f.canvas->setDarkTheme(false);
    const drawingtheme::CanvasColors light = drawingtheme::canvasColors(false);

    // Background, artboard, no grid
    QImage image = grabViewport(f.canvas.get());
    // x = -50 is left of the artboard, which begins at 0.
    QCOMPARE(image.pixelColor(f.at(-50, 300)), light.background);
    QCOMPARE(image.pixelColor(f.at(410, 310)), light.artboard);

    // The grid darkens the pixels of its lines only
    f.canvas->setGridVisible(true);
    image = grabViewport(f.canvas.get());
    // (400, 310) lies on the vertical line x = 400, while (410, 310) is midway between lines in
    // both directions and must keep the artboard's colour.
    QVERIFY(image.pixelColor(f.at(400, 310)).lightness() < light.artboard.lightness() - 3);
    QCOMPARE(image.pixelColor(f.at(410, 310)), light.artboard);
    f.canvas->setGridVisible(false);

    // A 400 x 100 reference is painted 800 x 200 at y = 200, and only while shown
    QImage reference(400, 100, QImage::Format_RGB32);
    reference.fill(QColor(255, 0, 0));
    f.document->setReferenceImage(reference);
    // Full opacity lets the checks below expect pure red instead of a blend with the artboard.
    f.document->setReferenceOpacity(1.0);
    image = grabViewport(f.canvas.get());
    // The painted band runs from y = 200 to 400. These two points lie 10 units inside opposite
    // corners; the next two lie 10 units above and below it.
    QCOMPARE(image.pixelColor(f.at(10, 210)), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(f.at(790, 390)), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(f.at(400, 190)), light.artboard);
    QCOMPARE(image.pixelColor(f.at(400, 410)), light.artboard);
    f.document->setReferenceVisible(false);
    image = grabViewport(f.canvas.get());
    // The image is still set, only hidden, and this point is in the middle of where it was
    // painted.
    QCOMPARE(image.pixelColor(f.at(400, 300)), light.artboard);

    // The dark theme changes the background, not the artboard's lightness
    f.canvas->setDarkTheme(true);
    image = grabViewport(f.canvas.get());
    QCOMPARE(image.pixelColor(f.at(-50, 300)), drawingtheme::canvasColors(true).background);
    QCOMPARE(image.pixelColor(f.at(410, 310)), drawingtheme::canvasColors(true).artboard);
}

void TestCanvasView::referenceTarget_fitsAndCentres()
{
    // The smaller of the two ratios sets the scale: 800 / 400 = 2 against 600 / 100 = 6 gives 800
    // x 200, and (600 - 200) / 2 puts it at y = 200.
    QCOMPARE(canvaspainting::referenceTarget(QSizeF(400, 100), QRectF(0, 0, 800, 600)),
             QRectF(0, 200, 800, 200));
    // Here height is the limit: 600 / 300 = 2 gives 200 x 600, centred at x = (800 - 200) / 2 =
    // 300.
    QCOMPARE(canvaspainting::referenceTarget(QSizeF(100, 300), QRectF(0, 0, 800, 600)),
             QRectF(300, 0, 200, 600));
}

void TestCanvasView::editTextShape_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("edits");

    QTest::newRow("changed") << QStringLiteral("Hola\nmundo") << true << QStringLiteral("Hola\nmundo") << 1;
    QTest::newRow("empty becomes Texto") << QString() << true << QStringLiteral("Texto") << 1;
    // Blanks are stored as typed; they do not count as empty text.
    QTest::newRow("blanks kept") << QStringLiteral("   ") << true << QStringLiteral("   ") << 1;
    // Accepting the same text records no edit, just as cancelling does not.
    QTest::newRow("unchanged") << QStringLiteral("Original") << true << QStringLiteral("Original") << 0;
    QTest::newRow("cancelled") << QStringLiteral("Otro") << false << QStringLiteral("Original") << 0;
}

void TestCanvasView::editTextShape()
{
    QFETCH(QString, entered);
    QFETCH(bool, accept);
    QFETCH(QString, stored);
    QFETCH(int, edits);

    CanvasFixture f;
    TextShape* text = f.addText({100, 100}, QStringLiteral("Original"));
    bool shown = false;
    QString initial;
    QString title;
    // Capturing by reference works because the dialog is modal: the handler runs inside
    // editTextShape, while these locals still exist. A QVERIFY in here leaves only the handler,
    // not the test.
    testsupport::whenModalShown([&](QWidget* dialog) {
        shown = true;
        title = dialog->windowTitle();
        auto* editor = dialog->findChild<QPlainTextEdit*>();
        QVERIFY(editor);
        // Read before the new text replaces it, to show that the dialog opened with the shape's
        // current text.
        initial = editor->toPlainText();
        editor->setPlainText(entered);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    f.canvas->editTextShape(text);

    // Without this check, a dialog that never appeared would show up only as a puzzling mismatch
    // in the title.
    QVERIFY(shown);
    QCOMPARE(title, QStringLiteral("Editar texto"));
    QCOMPARE(initial, QStringLiteral("Original"));
    QCOMPARE(text->text(), stored);
    QCOMPARE(f.edits->count(), edits);
}

int runCanvasViewTests(int argc, char** argv)
{
    TestCanvasView suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_canvasview.moc"
