#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

// One piece of an MP3 stream cut at frame boundaries, encoded on its own (Mp3Encoder
// without the bit reservoir). LAME starts on the frame grid of the whole stream, a few
// frames before the piece so that its psychoacoustic model and filter bank are warm, and
// is fed a few frames past it; only the piece's own frames are kept.
struct Mp3Segment
{
    qint64 index = 0;        // the first piece also makes the info tag
    std::vector<short> pcm;  // interleaved stereo, from the encoder's start
    int warmUpFrames = 0;    // MP3 frames before the piece's first
    qint64 keptFrames = -1;  // the piece's frames; -1 for every one to the end

    // What `encode` made: the first piece's info tag frame (for that piece alone), then the
    // piece's frames.
    QByteArray tag;
    QByteArray frames;
    qint64 frameCount = 0;
    bool ok = false;
    QString error;

    // Encodes `pcm` (released afterwards) into `tag` and `frames`; false with the reason.
    bool encode();
};
