/*
 * Compares two images pixel by pixel, as a share of matching pixels or as a description of the
 * worst mismatch. Both functions convert to one pixel format first, so images stored differently
 * can be compared.
 */
#include "testsupport/imagecompare.h"

#include <QImage>
#include <QPoint>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace {

// The largest gap in any one channel counts, not the sum.
int channelDifference(QRgb p, QRgb q)
{
    return std::max({std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                     std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
}

} // namespace

double agreement(const QImage& a, const QImage& b, int tolerance)
{
    // Two null images have equal sizes, so the null check also prevents a division by zero below.
    if (a.size() != b.size() || a.isNull())
        return 0.0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 good = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            good += channelDifference(p[col], q[col]) <= tolerance ? 1 : 0;
    }
    // If one pixel of a 2 by 2 image exceeds the tolerance, the result is 0.75.
    return double(good) / (double(x.width()) * x.height());
}

QString worstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Starting below zero makes the first pixel count even when it matches, so identical images
    // report 0,0 with a difference of 0.
    int worst = -1;
    QPoint at;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const int d = channelDifference(x.pixel(col, row), y.pixel(col, row));
            // On a tie the earlier pixel in row order stays.
            if (d > worst) {
                worst = d;
                at = QPoint(col, row);
            }
        }
    }
    return QStringLiteral("%1,%2 differs by %3: %4 against %5")
        .arg(at.x())
        .arg(at.y())
        .arg(worst)
        .arg(QString::number(x.pixel(at), 16), QString::number(y.pixel(at), 16));
}

} // namespace testsupport
