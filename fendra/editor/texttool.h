#pragma once

#include "fendra/editor/canvastool.h"

class TextShape;

// A click selects the text under it or places a new one and opens the text dialog; a
// double-click edits the text under it.
class TextTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;

    void mouseRelease(QMouseEvent* event, const QPointF& scenePos) override;
    void mouseDoubleClick(QMouseEvent* event, const QPointF& scenePos) override;

    // The topmost text whose hit area holds p, looking through shapes that are not text.
    TextShape* textShapeAt(const QPointF& p) const;
};
