/*
 * Blurs an image in place by sliding a window of 2k + 1 pixels along its rows or columns. blurPass
 * checks the image and picks the direction; blurRows and blurColumns keep one running sum per
 * channel, adding the pixel that enters and subtracting the one that leaves. Both read from a copy
 * of the source pixels, because the output overwrites pixels the window still has to subtract.
 * Divider turns each sum into its average.
 */
#include "fendra/document/boxblur.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace {

// sum / divisor, truncating, as a multiplication: exact for sums up to 255 × divisor
// while divisor² × 255 < 2^32 (Granlund–Montgomery); slower plain division beyond.
class Divider
{
public:
    // The divisor must not be 0. The fast way holds up to a divisor of 4104, which for 2k + 1
    // means k up to 2051. For divisor 3 the factor is 1431655766, and a sum of 765 gives 255 after
    // the shift.
    explicit Divider(quint32 divisor)
        : m_divisor(divisor),
          m_exact(quint64(divisor) * divisor * 255u < (quint64(1) << 32)),
          m_factor((quint64(1) << 32) / divisor + 1)
    {
    }

    quint32 operator()(quint32 sum) const
    {
        return m_exact ? quint32((quint64(sum) * m_factor) >> 32) : sum / m_divisor;
    }

private:
    quint32 m_divisor;
    bool m_exact;
    // Needs 64 bits: for divisor 1 it is 2^32 + 1.
    quint64 m_factor;
};

quint32 channel(quint32 pixel, int c)
{
    return (pixel >> (8 * c)) & 0xff;
}

// `stride` counts pixels, not bytes. With k = 1, a channel holding 10, 40, 70 starts with the sum
// 10 + 10 + 40 = 60 and gives 20; the next sums are 120 and 180, giving 40 and 60.
void blurRows(quint32* bits, qsizetype stride, int width, int height, int k, const Divider& divide)
{
    std::vector<quint32> line(static_cast<size_t>(width));
    // Clamping the index repeats the edge pixel, also when k is larger than the row; it needs a
    // width of at least 1.
    const auto sample = [&](int i) { return line[size_t(std::clamp(i, 0, width - 1))]; };
    for (int y = 0; y < height; ++y) {
        quint32* row = bits + qsizetype(y) * stride;
        std::copy(row, row + width, line.begin());
        quint32 sum[4] = {0, 0, 0, 0};
        for (int i = -k; i <= k; ++i) {
            const quint32 p = sample(i);
            for (int c = 0; c < 4; ++c)
                sum[c] += channel(p, c);
        }
        for (int x = 0; x < width; ++x) {
            quint32 out = 0;
            for (int c = 0; c < 4; ++c)
                out |= divide(sum[c]) << (8 * c);
            row[x] = out;
            const quint32 in = sample(x + k + 1);
            const quint32 gone = sample(x - k);
            // The difference may wrap below zero in unsigned arithmetic, but adding it wraps back,
            // so the sum stays exact.
            for (int c = 0; c < 4; ++c)
                sum[c] += channel(in, c) - channel(gone, c);
        }
    }
}

// The columns all at once, a row at a time, so that memory is read in order.
void blurColumns(quint32* bits, qsizetype stride, int width, int height, int k, const Divider& divide)
{
    std::vector<quint32> source(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy(bits + qsizetype(y) * stride, bits + qsizetype(y) * stride + width,
                  source.begin() + qsizetype(y) * width);
    const auto row = [&](int y) { return source.data() + qsizetype(std::clamp(y, 0, height - 1)) * width; };
    std::vector<quint32> sums(size_t(width) * 4, 0); // four channels per column
    for (int i = -k; i <= k; ++i) {
        const quint32* p = row(i);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c)
                sums[size_t(x) * 4 + size_t(c)] += channel(p[x], c);
        }
    }
    for (int y = 0; y < height; ++y) {
        quint32* out = bits + qsizetype(y) * stride;
        for (int x = 0; x < width; ++x) {
            const quint32* sum = &sums[size_t(x) * 4];
            out[x] = divide(sum[0]) | divide(sum[1]) << 8 | divide(sum[2]) << 16 | divide(sum[3]) << 24;
        }
        // Moves the window on for row y + 1, after row y has been written.
        const quint32* in = row(y + k + 1);
        const quint32* gone = row(y - k);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c)
                sums[size_t(x) * 4 + size_t(c)] += channel(in[x], c) - channel(gone[x], c);
        }
    }
}

} // namespace

namespace boxblur {

void blurPass(QImage& image, int k, bool horizontal)
{
    // A null image, a negative radius or another pixel format leaves the image as it was, with no
    // sign to the caller.
    if (image.isNull() || k < 0 || image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const qsizetype stride = image.bytesPerLine() / 4;
    // bits() detaches the image first, so other QImage copies sharing its pixels keep theirs.
    quint32* bits = reinterpret_cast<quint32*>(image.bits());
    const Divider divide(quint32(2 * k + 1));
    if (horizontal)
        blurRows(bits, stride, image.width(), image.height(), k, divide);
    else
        blurColumns(bits, stride, image.width(), image.height(), k, divide);
}

} // namespace boxblur
