#pragma once

#include "fendra/editor/drawingsession.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/vectordocument.h"

#include <QPoint>
#include <QPointF>
#include <QSignalSpy>

#include <memory>

class PathShape;
class TextShape;

// A real, shown canvas over a session's 800 x 600 artboard, with a spy on its edits. Events
// go to the viewport at the points mapFromScene gives.
struct CanvasFixture
{
    CanvasFixture();
    ~CanvasFixture();

    QWidget* viewport() const { return canvas->viewport(); }
    QPoint at(const QPointF& scenePos) const { return canvas->mapFromScene(scenePos); }
    QPoint at(double x, double y) const { return at(QPointF(x, y)); }
    // The scene point the canvas hands its tools for a viewport point.
    QPointF sceneAt(const QPoint& viewportPos) const { return canvas->mapToScene(viewportPos); }
    // Sets the view scale, keeping the artboard centre in the middle of the view.
    void setScale(double scale);

    PathShape* addRectangle(const QRectF& r, bool filled = true);
    PathShape* addLine(const QPointF& a, const QPointF& b);
    TextShape* addText(const QPointF& topLeft, const QString& text);

    std::unique_ptr<DrawingSession> session;
    VectorDocument* document; // the session's
    std::unique_ptr<VectorCanvas> canvas;
    std::unique_ptr<QSignalSpy> edits;
};
