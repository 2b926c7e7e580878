#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>

// What the canvas paints around the shapes, as plain values so it can be checked without
// a view.
namespace canvaspainting {

struct CanvasColors
{
    QColor background; // outside the artboard
    QColor artboard;
    QColor grid;
    QColor outline; // artboard outline
    QColor focus;   // frame inside the view's edge while it has the keyboard focus, 3:1
                    // against the background and the artboard
};

CanvasColors canvasColors(bool darkTheme);

// Grid spacing in scene units.
constexpr double kGridStep = 20.0;

// Vertical lines first, then horizontal ones, covering the artboard only.
QList<QLineF> gridLines(const QRectF& artboard);

// Where the reference image goes: its size fitted into the artboard keeping the aspect
// ratio, centred.
QRectF referenceTarget(const QSizeF& imageSize, const QRectF& artboard);

} // namespace canvaspainting
