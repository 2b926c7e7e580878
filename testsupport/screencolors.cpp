/*
 * Measures grabbed images pixel by pixel: contrast, nearness to a colour, colourfulness and
 * bounds. The functions that take an area first clip it to the image, so an area partly or wholly
 * outside is allowed and its outer part adds nothing.
 */
#include "screencolors.h"

#include "pixelcontrast.h"

#include <QAbstractSpinBox>
#include <QImage>
#include <QRect>

#include <QSet>

#include <algorithm>
#include <cmath>

namespace testsupport {

double contrastRatio(const QColor& a, const QColor& b)
{
    return contrast(a, b);
}

double highestContrast(const QImage& image, const QRect& area, const QColor& background)
{
    double best = 1.0;
    // With no overlap the intersection is empty, its bottom lies above its top, and the loops do
    // not run.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, contrastRatio(image.pixelColor(x, y), background));
    }
    return best;
}

int pixelsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel is compared alone and alpha is not looked at: with tolerance 8, a red
            // of 100 accepts 92 to 108.
            if (std::abs(pixel.red() - color.red()) <= tolerance
                && std::abs(pixel.green() - color.green()) <= tolerance
                && std::abs(pixel.blue() - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

bool isColourful(const QColor& pixel)
{
    const int high = std::max({pixel.red(), pixel.green(), pixel.blue()});
    const int low = std::min({pixel.red(), pixel.green(), pixel.blue()});
    // The spread must exceed 60: (200, 150, 140) is still a grey here, (201, 150, 140) is not.
    return pixel.alpha() > 128 && high - low > 60;
}

int colourfulPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += isColourful(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

int distinctColours(const QImage& image, int atMost)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Forcing alpha to opaque makes pixels that differ in alpha alone count once.
            seen.insert(image.pixel(x, y) | 0xff000000u);
            if (seen.size() >= atMost)
                return atMost;
        }
    }
    return int(seen.size());
}

QRect pixelBounds(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& which)
{
    QRect bounds;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // Uniting with the null start rectangle gives the pixel itself; (3, 4) and then (7, 5)
            // give 5 by 2 pixels at (3, 4).
            if (which(image.pixelColor(x, y)))
                bounds = bounds.united(QRect(x, y, 1, 1));
        }
    }
    return bounds;
}

QRect spinBoxArrowArea(const QAbstractSpinBox* spinBox, bool up)
{
    const QRect box = spinBox->rect();
    const int half = box.height() / 2;
    // right() is the last column inside: in a box 100 wide it is 99, so the area covers 82 to 99.
    // With an odd height such as 25, each half gets 12 rows and the last row belongs to neither.
    return QRect(box.right() - 17, up ? box.top() : box.top() + half, 18, half);
}

} // namespace testsupport
