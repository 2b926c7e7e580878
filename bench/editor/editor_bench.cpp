// Times what the canvas does on every pointer event over a drawing of 1,000 shapes in a
// 1280 x 820 view: a full repaint at 100 % and 400 %, a hover move, a step of a Move drag
// with 1 and 100 shapes selected, and pencil commits of 5k and 20k sampled points. Then,
// over 1,000 and 10,000 shapes, a zoom step (the shapes' last pictures drawn scaled) and the
// rendering at the new scale once the zoom has paused.
#include "bench/timing/timing.h"
#include "bench/drawing/benchdrawing.h"
#include "fendra/editor/drawingsession.h"
#include "fendra/editor/penciltool.h"
#include "fendra/editor/selectiontool.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/pathshape.h"
#include "fendra/document/vectordocument.h"

#include "testsupport/mouseinput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kShapes = 1000;
constexpr int kShadowed = 12;
constexpr double kZoomStepTargetMs[] = {33.0, 150.0}; // at 1,000 and 10,000 shapes


using benchtiming::Figures;
using benchtiming::measure;
using benchtiming::print;

// One pointer event and the repaint it asks for.
void settle()
{
    QCoreApplication::processEvents();
}

QList<QPointF> wavyStroke(int n)
{
    QList<QPointF> points;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double t = i * 1.5;
        points.append(QPointF(100 + std::fmod(t, 1000.0), 100 + 60 * std::sin(t / 40.0)
                                                              + 300 * std::floor(t / 1000.0) / 30.0));
    }
    return points;
}

void fillDrawing(VectorDocument& document, int shapes)
{
    BenchDrawingOptions options;
    options.shapes = shapes;
    options.artboard = QSizeF(1200, 780);
    options.spread = QSizeF(1120, 720);
    options.minSize = QSizeF(30, 24);
    options.sizeRange = QSizeF(70, 50);
    options.shadowed = kShadowed * shapes / kShapes;
    options.gradientStops = true;
    fillBenchDrawing(document, options);
}

// Waits for the end of the zoom and returns how long the picture at the new scale took
// from there.
double settleMs(VectorCanvas& canvas)
{
    QElapsedTimer clock;
    const QMetaObject::Connection started =
        QObject::connect(&canvas, &VectorCanvas::zoomSettled, [&clock] { clock.start(); });
    if (canvas.isZoomSettling()) {
        QSignalSpy settled(&canvas, &VectorCanvas::zoomSettled);
        settled.wait(5000);
    } else {
        clock.start();
    }
    QObject::disconnect(started);
    canvas.viewport()->repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Zoom steps between 100 % and 125 % about the artboard's centre, each from a settled view
// whose shapes were all rendered at its scale.
void zoomFigures(VectorCanvas& canvas, int shapes, double targetMs)
{
    const auto zoomTo = [&canvas](int percent) {
        canvas.setZoomPercent(percent);
        canvas.centerOn(600, 390);
    };
    zoomTo(100);
    settleMs(canvas);
    char label[80];
    std::snprintf(label, sizeof label, "%d shapes: zoom step (100 / 125 %%)", shapes);
    print(label, measure(10, [&](int r) {
        zoomTo(r % 2 ? 100 : 125);
        canvas.viewport()->repaint();
    }, [&] { settleMs(canvas); }), targetMs);
    std::vector<double> settles;
    for (int r = 0; r < 6; ++r) {
        zoomTo(r % 2 ? 100 : 125);
        canvas.viewport()->repaint();
        settles.push_back(settleMs(canvas));
    }
    std::sort(settles.begin(), settles.end());
    std::snprintf(label, sizeof label, "%d shapes: rendering once the zoom paused", shapes);
    std::printf("%-52s median %8.3f ms\n", label, settles[settles.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DrawingSession session;
    VectorDocument& document = *session.document();
    fillDrawing(document, kShapes);
    VectorCanvas canvas(&session);
    canvas.resize(1280, 820);
    canvas.show();
    QCoreApplication::processEvents();
    canvas.centerOn(600, 390);
    QWidget* viewport = canvas.viewport();

    std::printf("drawing: %d shapes (%d with shadows, gradients on about a third), view %d x %d\n",
                kShapes, kShadowed, viewport->width(), viewport->height());

    print("full repaint at 100 %", measure(30, [&](int) { viewport->repaint(); }));
    // Shapes keep their outlines between paints; these are what asking for all of them
    // costs once they are built, texts (glyph outlines) apart.
    const QList<VectorShape*> shapes = document.shapes();
    print("  of which: every text outline once", measure(10, [&](int) {
        for (const VectorShape* shape : shapes) {
            if (shape->kind() == TextKind)
                shape->outlinePath();
        }
    }));
    print("  of which: every path outline once", measure(10, [&](int) {
        for (const VectorShape* shape : shapes) {
            if (shape->kind() == PathKind)
                shape->outlinePath();
        }
    }));
    canvas.setZoomPercent(400);
    canvas.centerOn(600, 390);
    settleMs(canvas);
    print("full repaint at 400 %", measure(30, [&](int) { viewport->repaint(); }));
    {
        // What the canvas itself paints: background, artboard, outline, no shapes.
        DrawingSession empty;
        VectorCanvas bare(&empty);
        bare.resize(1280, 820);
        bare.show();
        QCoreApplication::processEvents();
        print("full repaint of an empty drawing", measure(30, [&](int) { bare.viewport()->repaint(); }));
    }
    canvas.zoomReset();
    canvas.centerOn(600, 390);
    settleMs(canvas);

    print("hover move (selection tool, nothing selected)", measure(100, [&](int r) {
        testsupport::mouseMove(viewport, QPoint(300 + r % 200, 300 + r % 50));
        settle();
    }));

    // Move drags: press inside the topmost rectangle, selected with the shapes below it,
    // then time each move step.
    const QList<VectorShape*> all = document.shapes();
    VectorShape* grip = all.at(995); // a filled rectangle near the top of the stack
    for (int count : {1, 100}) {
        document.scene()->clearSelection();
        for (int i = 0; i < count; ++i)
            all.at(995 - i)->setSelected(true);
        // A point of the rectangle that no shape above it covers.
        QPoint press;
        const QRectF box = grip->outlinePath().boundingRect();
        for (double f = 0.1; f < 1.0 && press.isNull(); f += 0.1) {
            const QPoint p = canvas.mapFromScene(grip->sceneTransform().map(
                QPointF(box.left() + f * box.width(), box.top() + f * box.height())));
            const QList<QGraphicsItem*> hit = document.scene()->items(
                canvas.mapToScene(p), Qt::IntersectsItemShape, Qt::DescendingOrder);
            if (!hit.isEmpty() && hit.first() == grip)
                press = p;
        }
        testsupport::mousePress(viewport, press);
        if (canvas.selectionTool()->mode != SelectionTool::Move
            || document.selectedShapes().size() != count)
            std::printf("(the press did not start a move of the selection)\n");
        const Figures f = measure(60, [&](int r) {
            testsupport::mouseMove(viewport, press + QPoint(1 + r % 40, r % 20), Qt::LeftButton);
            settle();
        });
        testsupport::mouseRelease(viewport, press);
        print(count == 1 ? "Move step, 1 shape selected" : "Move step, 100 shapes selected", f);
    }
    // The overlay asks for the selection bounds on every paint; outlines come from a cache.
    print("selectionRect, 100 shapes (texts among them)", measure(100, [&](int) {
        canvas.selectionTool()->selectionRect();
    }));
    document.scene()->clearSelection();
    settle();

    canvas.setActiveTool(Tool::Pencil);
    auto* pencil = static_cast<PencilTool*>(canvas.currentTool());
    for (int n : {5000, 20000}) {
        const QList<QPointF> stroke = wavyStroke(n);
        int anchors = 0;
        const Figures f = measure(10, [&](int) {
            pencil->points = stroke;
            pencil->commitStroke();
            VectorShape* added = document.shapes().last();
            anchors = int(static_cast<PathShape*>(added)->anchors.size());
            document.removeShape(added);
        });
        char label[64];
        std::snprintf(label, sizeof label, "pencil commit, %dk points (%d anchors)", n / 1000, anchors);
        print(label, f);
    }
    canvas.setActiveTool(Tool::Select);

    zoomFigures(canvas, kShapes, kZoomStepTargetMs[0]);
    {
        DrawingSession denseSession;
        fillDrawing(*denseSession.document(), 10 * kShapes);
        VectorCanvas denseCanvas(&denseSession);
        denseCanvas.resize(1280, 820);
        denseCanvas.show();
        QCoreApplication::processEvents();
        denseCanvas.centerOn(600, 390);
        print("10000 shapes: full repaint at 100 %", measure(10, [&](int) {
            denseCanvas.viewport()->repaint();
        }));
        zoomFigures(denseCanvas, 10 * kShapes, kZoomStepTargetMs[1]);
    }
    return 0;
}
