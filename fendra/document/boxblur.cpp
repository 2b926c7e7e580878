/*
 * Blurs the image in place, line by line. Each line is first copied aside, because the running sum
 * must later subtract original pixels that the output has already overwritten.
 */
#include "fendra/document/boxblur.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace boxblur {

void blurPass(QImage& image, int k, bool horizontal)
{
    if (image.isNull() || k < 0 || image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const int width = image.width();
    const int height = image.height();
    const int length = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    // Counted in pixels, as is step, so that rows and columns can share one loop.
    const qsizetype stride = image.bytesPerLine() / 4;
    quint32* bits = reinterpret_cast<quint32*>(image.bits());
    const qsizetype step = horizontal ? 1 : stride;
    const quint32 divisor = quint32(2 * k + 1);

    std::vector<quint32> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        quint32* start = horizontal ? bits + qsizetype(l) * stride : bits + l;
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = start[qsizetype(i) * step];

        auto sample = [&](int i) { return line[size_t(std::clamp(i, 0, length - 1))]; };
        quint32 sum[4] = {0, 0, 0, 0};
        for (int i = -k; i <= k; ++i) {
            const quint32 p = sample(i);
            for (int c = 0; c < 4; ++c)
                sum[c] += (p >> (8 * c)) & 0xff;
        }
        // Writes the average, then slides the window by one pixel. With k = 1 and values 0, 30,
        // 60, the sums are 30, 90 and 150, which gives 10, 30 and 50.
        for (int x = 0; x < length; ++x) {
            quint32 out = 0;
            for (int c = 0; c < 4; ++c)
                out |= (sum[c] / divisor) << (8 * c);
            start[qsizetype(x) * step] = out;
            const quint32 in = sample(x + k + 1);
            const quint32 gone = sample(x - k);
            // The unsigned difference may wrap around, but the sum comes out right because the
            // true total is never negative.
            for (int c = 0; c < 4; ++c)
                sum[c] += ((in >> (8 * c)) & 0xff) - ((gone >> (8 * c)) & 0xff);
        }
    }
}

} // namespace boxblur
