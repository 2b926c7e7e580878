#pragma once

#include <QString>

class QImage;

namespace testsupport {

// The share of pixels whose every channel (premultiplied) differs by at most `tolerance`;
// 0 for images of different sizes.
double agreement(const QImage& a, const QImage& b, int tolerance);

// Where two images differ most: "x,y differs by d: a against b" for failure messages.
QString worstDifference(const QImage& a, const QImage& b);

} // namespace testsupport
