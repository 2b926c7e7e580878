#pragma once

#include <QSizeF>

class VectorDocument;

// A generated drawing for the benchmarks: rectangles, ellipses, polygons, lines and texts
// in turn, most of them rotated, with solid and gradient fills and some drop shadows.
struct BenchDrawingOptions
{
    int shapes = 1000;
    QSizeF artboard {1200, 900};
    QSizeF spread {1100, 820};   // where the boxes' corners fall, wrapping around
    QSizeF minSize {40, 30};
    QSizeF sizeRange {90, 70};
    int shadowed = 100;          // shapes with a shadow, spread evenly
    bool gradientStops = false;  // gradients with their own stops instead of the defaults
};

void fillBenchDrawing(VectorDocument& document, const BenchDrawingOptions& options);
