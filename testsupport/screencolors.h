#pragma once

#include <QColor>

#include <functional>

class QAbstractSpinBox;
class QImage;
class QRect;

namespace testsupport {

// WCAG 2 contrast ratio of two opaque colours: 1 (same luminance) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// The highest contrast against `background` of any pixel of `image` inside `area`; 1 when
// the area holds no pixel of the image.
double highestContrast(const QImage& image, const QRect& area, const QColor& background);

// How many pixels inside `area` are within `tolerance` of `color` on every channel.
int pixelsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 8);

// A pixel of a colour, not of a grey: its channels spread by more than 60 (an opaque one).
bool isColourful(const QColor& pixel);
// How many colourful pixels `area` holds.
int colourfulPixels(const QImage& image, const QRect& area);
// How many different colours (alpha aside) the image holds, counted up to `atMost`: a window not
// yet painted, or a blank export, shows one or two.
int distinctColours(const QImage& image, int atMost = 256);
// The smallest rectangle holding every pixel of `area` that `which` picks; null for none.
QRect pixelBounds(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& which);

// Where a spin box draws its up (or down) arrow: the upper (or lower) half of the 18 pixels
// at its right end, in the spin box's own coordinates.
QRect spinBoxArrowArea(const QAbstractSpinBox* spinBox, bool up);

} // namespace testsupport
