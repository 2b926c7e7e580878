#pragma once

namespace orvane {

// WCAG 2.0 relative luminance of an sRGB colour whose components are fractions 0 to 1.
double relativeLuminance(double red, double green, double blue);

// WCAG contrast ratio of two relative luminances, in either order: 1 (none) to 21.
double contrastRatio(double luminanceA, double luminanceB);

} // namespace orvane
