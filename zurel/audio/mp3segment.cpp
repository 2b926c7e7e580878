/*
 * Encodes one piece into memory, then walks the frame headers to cut the output into the first
 * piece's tag frame, the warm-up frames to drop and the frames to keep. A walk that fails gives
 * -1, which passes through the later steps to a single check.
 */
#include "mp3segment.h"

#include "audioformat.h"
#include "mp3encoder.h"
#include "mp3frames.h"

#include <QBuffer>

namespace {

// The offset past `count` frames from `at`; -1 when the bytes end before.
qint64 skipFrames(const QByteArray& bytes, qint64 at, qint64 count)
{
    for (qint64 i = 0; i < count; ++i) {
        const int size = mp3frames::frameBytes(bytes.constData() + at, bytes.size() - at);
        if (size == 0 || at + size > bytes.size())
            return -1;
        at += size;
    }
    return at;
}

} // namespace

bool Mp3Segment::encode()
{
    const bool first = index == 0;
    Mp3Encoder encoder(first ? Mp3Encoder::Stream::FirstPiece : Mp3Encoder::Stream::Piece);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::ReadWrite);
    ok = encoder.encode(pcm.data(), qint64(pcm.size()) / audioformat::kChannels, buffer, &error)
         && encoder.finish(buffer, &error);
    // Swapping with an empty vector releases the memory now, which clear() need not do.
    std::vector<short>().swap(pcm);
    if (!ok)
        return false;

    const qint64 tagEnd = first ? skipFrames(out, 0, 1) : 0;
    const qint64 start = tagEnd < 0 ? -1 : skipFrames(out, tagEnd, warmUpFrames);
    qint64 end = start;
    qint64 count = 0;
    // With keptFrames at 128 this stops after 128 frames, leaving out those of the look-ahead; at
    // -1 it runs to the last byte.
    while (end >= 0 && end < out.size() && (keptFrames < 0 || count < keptFrames)) {
        end = skipFrames(out, end, 1);
        ++count;
    }
    if (end < 0 || (keptFrames >= 0 && count < keptFrames)) {
        ok = false;
        error = Mp3Encoder::tr("No pude codificar el MP3: %1.")
                    .arg(Mp3Encoder::tr("el codificador dio menos cuadros de los esperados"));
        return false;
    }
    tag = out.left(tagEnd);
    frames = out.mid(start, end - start);
    frameCount = count;
    return true;
}
