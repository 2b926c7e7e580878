#pragma once

#include <QPointF>

enum AnchorType : int {
    CornerAnchor = 0,
    SmoothAnchor = 1,
};

// One anchor of a path, in the shape's item coordinates (before its item transform).
struct AnchorPoint
{
    QPointF pos;
    int type = CornerAnchor;
    QPointF handleIn;  // offset from pos; zero means no handle
    QPointF handleOut; // offset from pos
    float radius = 0.0f; // corner rounding, 0 none
};
