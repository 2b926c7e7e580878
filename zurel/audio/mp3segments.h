#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QIODevice;

// An MP3 encoded in pieces of a fixed length on several threads (Mp3Segment) and joined at
// their frame boundaries, written in order as they complete, with an info tag for the whole
// file. The pieces follow from the length alone, so that the file is the same for any
// number of threads. Only a few pieces are in memory at once: `write` waits for the oldest.
class Mp3Segments
{
public:
    // `segmentFrames` is a multiple of mp3frames::kFrameSamples.
    Mp3Segments(QIODevice& device, int threads, qint64 segmentFrames);
    // Stops the threads; what was not finished is dropped.
    ~Mp3Segments();
    Mp3Segments(const Mp3Segments&) = delete;
    Mp3Segments& operator=(const Mp3Segments&) = delete;

    // Takes interleaved 16-bit stereo frames. False once a piece has failed.
    bool write(const short* stereo, qint64 frames);
    // Encodes the rest, then writes the info tag. False with the first failure's reason.
    bool finish(QString* error);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
