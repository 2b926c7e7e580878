#pragma once

#include "fendra/editor/canvastool.h"
#include "fendra/editor/tool.h"

#include <QRectF>

// Rectangle, ellipse, line or regular polygon, dragged from corner to corner. Shift makes
// a square, or snaps a line to 45-degree steps.
class ShapeTool : public CanvasTool
{
public:
    ShapeTool(const ToolContext& context, Tool kind);

    void deactivate() override;
    void mousePress(QMouseEvent* event, const QPointF& scenePos) override;
    void mouseMove(QMouseEvent* event, const QPointF& scenePos) override;
    void mouseRelease(QMouseEvent* event, const QPointF& scenePos) override;
    void drawOverlay(QPainter* painter) override;

    // The drag end, constrained when Shift was held at the last event.
    QPointF constrainedCursor() const;
    QRectF dragRect() const;

    int kind; // a Tool value: Rectangle, Ellipse, Line or Polygon
    bool dragging = false;
    bool constrain = false;
    QPointF startPos;
    QPointF currentPos;
};
