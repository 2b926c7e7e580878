/*
 * Records a left-button drag as raw points and turns them into one path shape on release. The raw
 * points serve the overlay during the drag and decide whether the stroke closes; a simplified copy
 * becomes the anchors. Switching tools in mid-stroke drops the points without a shape.
 */
#include "fendra/editor/penciltool.h"

#include "fendra/editor/freehand.h"
#include "fendra/editor/toolcontext.h"

#include "fendra/document/pathshape.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double kSampleSpacing = 1.0; // scene units, whatever the zoom
constexpr double kCloseDistancePx = 14.0;
constexpr int kMinClosedSamples = 9;

} // namespace

void PencilTool::deactivate()
{
    drawing = false;
    points.clear();
}

void PencilTool::mousePress(QMouseEvent* event, const QPointF& p)
{
    if (event->button() != Qt::LeftButton)
        return;
    points.clear();
    points.append(p);
    drawing = true;
}

void PencilTool::mouseMove(QMouseEvent*, const QPointF& p)
{
    if (!drawing)
        return;
    // Thins dense pointer input: from x = 0, a move to 0.6 is skipped and one to 1.2 is kept.
    if (points.isEmpty() || QLineF(points.last(), p).length() > kSampleSpacing)
        points.append(p);
}

void PencilTool::mouseRelease(QMouseEvent* event, const QPointF&)
{
    if (event->button() != Qt::LeftButton || !drawing)
        return;
    drawing = false;
    commitStroke();
}

void PencilTool::commitStroke()
{
    const int n = int(points.size());
    if (n < 3) {
        points.clear();
        return;
    }
    // Counts raw samples, before simplification: with the ends 13 px apart, 9 samples close the
    // path and 8 leave it open, so a tiny stroke does not become a loop.
    const bool closed =
        QLineF(points.first(), points.last()).length() < context.sceneUnits(kCloseDistancePx)
        && n >= kMinClosedSamples;
    QList<QPointF> kept = freehand::simplify(points, context.sceneUnits(context.pencilTolerance));
    // The last point of a closed stroke lies on top of the first.
    if (closed && kept.size() >= 3)
        kept.removeLast();
    points.clear();
    if (kept.size() < 2)
        return;

    auto* path = new PathShape;
    path->anchors = freehand::catmullRomAnchors(kept, closed);
    path->setClosed(closed);
    addNewShape(path, context.currentStyle);
    recordEdit();
}

void PencilTool::drawOverlay(QPainter* painter)
{
    if (points.size() <= 1)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(accentPen());
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(points.constData(), int(points.size()));
}
