#pragma once

#include "fendra/editor/canvastool.h"

#include "fendra/document/anchorpoint.h"

#include <QList>

// Builds a path anchor by anchor: a click places a corner, a drag pulls symmetric handles
// out of it. A click near the first anchor closes the path; Return, a right click, a
// double-click or switching tools finish it open.
class PenTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;

    void deactivate() override;
    void mousePress(QMouseEvent* event, const QPointF& scenePos) override;
    void mouseMove(QMouseEvent* event, const QPointF& scenePos) override;
    void mouseRelease(QMouseEvent* event, const QPointF& scenePos) override;
    void mouseDoubleClick(QMouseEvent* event, const QPointF& scenePos) override;
    void keyPress(QKeyEvent* event) override;
    void drawOverlay(QPainter* painter) override;

    // Fewer than two pending anchors are dropped without a shape.
    void finish(bool closed);
    void cancel();
    bool nearFirstAnchor(const QPointF& p) const;

    QList<AnchorPoint> pendingAnchors; // scene units
    bool dragging = false;
    QPointF hoverPos;
    bool hasHover = false;
};
