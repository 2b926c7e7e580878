#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

class QWidget;

namespace testsupport {

// WCAG contrast ratio of two opaque colours (alpha is ignored): 1 to 21.
double contrast(const QColor& a, const QColor& b);

// `top` painted over the opaque `below` with top's alpha, as a style sheet's rgba() shows.
QColor over(const QColor& top, const QColor& below);

// What the X server shows of a widget, its own rectangle grown by `margin` on every side.
QImage grabOnScreen(const QWidget* widget, int margin = 0);

// The pixels that differ between two grabs of one area by at least `ratio` in contrast.
int pixelsChangedBy(const QImage& before, const QImage& after, double ratio);

// The area of a 2-pixel ring along the edge of a control of this size: the least change a
// focus mark must make, each changed pixel by 3:1 (WCAG 2.4.13's "focus appearance").
int focusRingArea(const QSize& size);

// The strongest contrast of any pixel of `image` against `background`: for text, the
// colour its glyphs' stems reach.
double strongestContrast(const QImage& image, const QColor& background);

} // namespace testsupport
