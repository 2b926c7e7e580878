#pragma once

#include "fendra/editor/canvastool.h"

#include <QList>

// Freehand strokes: samples the pointer while the left button is held, then simplifies
// the polyline and fits a smooth path through what remains. Ends that meet close it.
class PencilTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;

    void deactivate() override;
    void mousePress(QMouseEvent* event, const QPointF& scenePos) override;
    void mouseMove(QMouseEvent* event, const QPointF& scenePos) override;
    void mouseRelease(QMouseEvent* event, const QPointF& scenePos) override;
    void drawOverlay(QPainter* painter) override;

    void commitStroke();

    QList<QPointF> points; // scene units
    bool drawing = false;
};
