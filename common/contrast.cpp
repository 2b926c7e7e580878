#include "common/contrast.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// WCAG 2.0 writes the sRGB knee as 0.03928 (the sRGB standard has 0.04045); no 8-bit
// value lies between the two.
double linear(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(double red, double green, double blue)
{
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double contrastRatio(double luminanceA, double luminanceB)
{
    const auto [darker, lighter] = std::minmax(luminanceA, luminanceB);
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace orvane
