#pragma once

#include "fendra/document/shapestyle.h"

class DrawingSession;
class ToolView;
class VectorDocument;

// What every canvas tool works with, handed to it by the canvas that owns the tools: the
// drawing (a finished gesture is recorded through its session), the settings that shapes
// yet to be drawn take (the canvas's currentStyle, polygonSides and pencilTolerance), and
// the view.
struct ToolContext
{
    DrawingSession* session = nullptr; // not owned
    VectorDocument* document = nullptr; // the session's
    ToolView* view = nullptr;          // not owned
    ShapeStyle currentStyle;           // given to every new shape
    int polygonSides = 5;
    double pencilTolerance = 4.0; // screen pixels

    // Screen pixels in scene units at the view's current zoom.
    double sceneUnits(double screenPixels) const;
};
