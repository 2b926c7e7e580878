#pragma once

#include <QByteArray>
#include <QtGlobal>

// The info tag LAME writes into the first frame of a CBR stream ("Info", Xing's layout,
// then LAME's extension): what a decoder reads to give back exactly the samples encoded.
namespace mp3infotag {

// What the tag says about the stream it heads.
struct Stream
{
    qint64 musicFrames = 0; // the frames after the tag's
    qint64 fileBytes = 0;   // the tag's frame included
    qint64 samples = 0;     // of each channel, as encoded
    quint16 musicCrc = 0;   // mp3frames::crc16 of the bytes after the tag's frame
};

// Rewrites LAME's tag frame `tag` (MPEG-1 stereo) to describe `stream`: frame and byte
// counts, seek table, padding, music length and the two CRCs; the encoder's delay and
// settings stay as LAME wrote them. False when `tag` is no such frame or the stream does
// not fit its fields.
bool describe(QByteArray* tag, const Stream& stream);

// The seek table LAME writes for a CBR stream of `frames` frames: 100 bytes, each the
// share of the bytes (in 256ths) before that percentage of the frames.
QByteArray cbrTableOfContents(qint64 frames);

} // namespace mp3infotag
