#pragma once

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>

// Where the canvas paints around the shapes, as plain values so it can be checked without
// a view (the colours are the theme's, drawingtheme.h).
namespace canvaspainting {

// Grid spacing in scene units.
constexpr double kGridStep = 20.0;

// Vertical lines first, then horizontal ones, covering the artboard only.
QList<QLineF> gridLines(const QRectF& artboard);

// Where the reference image goes: its size fitted into the artboard keeping the aspect
// ratio, centred.
QRectF referenceTarget(const QSizeF& imageSize, const QRectF& artboard);

} // namespace canvaspainting
