#include "mp3infotag.h"

#include "mp3encoder.h"
#include "mp3frames.h"

#include <cmath>
#include <vector>

namespace {

// Offsets in the frame of MPEG-1 stereo: a 4-byte header and 32 bytes of side information
// come before the tag.
constexpr int kInfo = 36;
constexpr int kFrames = kInfo + 8;
constexpr int kBytes = kInfo + 12;
constexpr int kToc = kInfo + 16;
constexpr int kTocBytes = 100;
constexpr int kLame = kToc + kTocBytes + 4;
constexpr int kDelayPadding = kLame + 21;
constexpr int kMusicLength = kLame + 28;
constexpr int kMusicCrc = kLame + 32;
constexpr int kTagCrc = kLame + 34;
constexpr int kTagEnd = kLame + 36;

void putBigEndian(QByteArray* bytes, int at, quint64 value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        (*bytes)[at + i] = char(value & 0xff);
        value >>= 8;
    }
}

} // namespace

namespace mp3infotag {

QByteArray cbrTableOfContents(qint64 frames)
{
    // LAME samples the running sum of the frames' bit rates into a bag of 400 entries,
    // halving it whenever it fills, and reads the table off the bag; for CBR every frame
    // adds the same rate.
    constexpr int kBag = 400;
    std::vector<qint64> bag(kBag);
    int pos = 0;
    qint64 want = 1;
    qint64 seen = 0;
    qint64 sum = 0;
    for (qint64 f = 0; f < frames; ++f) {
        sum += Mp3Encoder::kKbps;
        if (++seen < want)
            continue;
        if (pos < kBag) {
            bag[size_t(pos++)] = sum;
            seen = 0;
        }
        if (pos == kBag) {
            for (int i = 1; i < kBag; i += 2)
                bag[size_t(i / 2)] = bag[size_t(i)];
            want *= 2;
            pos /= 2;
        }
    }
    QByteArray toc(kTocBytes, '\0');
    if (pos <= 0)
        return toc;
    for (int i = 1; i < kTocBytes; ++i) {
        // In float, as LAME computes it, so that the table is the one it would write.
        const float share = float(i) / float(kTocBytes);
        int index = int(std::floor(share * float(pos)));
        if (index > pos - 1)
            index = pos - 1;
        const int point = int(256.0 * double(bag[size_t(index)]) / double(sum));
        toc[i] = char(point > 255 ? 255 : point);
    }
    return toc;
}

bool describe(QByteArray* tag, const Stream& stream)
{
    if (tag->size() < kTagEnd || tag->mid(kInfo, 4) != "Info" || tag->mid(kLame, 4) != "LAME")
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(tag->constData());
    const int delay = (b[kDelayPadding] << 4) | (b[kDelayPadding + 1] >> 4);
    const qint64 padding = stream.musicFrames * mp3frames::kFrameSamples - delay - stream.samples;
    if (padding < 0 || padding > 0xfff || stream.fileBytes > 0xffffffffLL
        || stream.musicFrames > 0xffffffffLL)
        return false;
    putBigEndian(tag, kFrames, quint64(stream.musicFrames), 4);
    putBigEndian(tag, kBytes, quint64(stream.fileBytes), 4);
    tag->replace(kToc, kTocBytes, cbrTableOfContents(stream.musicFrames));
    putBigEndian(tag, kDelayPadding, (quint64(delay) << 12) | quint64(padding), 3);
    putBigEndian(tag, kMusicLength, quint64(stream.fileBytes), 4);
    putBigEndian(tag, kMusicCrc, stream.musicCrc, 2);
    putBigEndian(tag, kTagCrc, mp3frames::crc16(tag->constData(), kTagCrc), 2);
    return true;
}

} // namespace mp3infotag
