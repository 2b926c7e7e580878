#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QIODevice;

// An MP3 encoded while later blocks of the mix are made. On one thread a single LAME
// stream (Mp3Encoder at its defaults) on a thread of its own; on several, a song longer
// than one piece is encoded in pieces on all of them (Mp3Segments), without the bit
// reservoir, and the same file for any number of threads. Blocks are copied; the device
// belongs to the writer's threads until `finish` returns.
class Mp3Writer
{
public:
    // About 3.3 seconds: the last piece is encoded after the render ends, so a short one
    // keeps that wait short; encoding in pieces costs about a fifth more CPU time.
    static constexpr qint64 kSegmentFrames = 128 * 1152;

    // `threads`: encoders at once, 0 for one per core; 1 encodes a single stream.
    // `segmentFrames` (a multiple of 1152) is there for tests to make many cuts.
    explicit Mp3Writer(QIODevice& device, int threads = 0, qint64 segmentFrames = kSegmentFrames);
    // Stops the threads; what was not finished is dropped.
    ~Mp3Writer();
    Mp3Writer(const Mp3Writer&) = delete;
    Mp3Writer& operator=(const Mp3Writer&) = delete;

    // False when LAME refuses its parameters.
    bool isReady() const;
    // Queues interleaved stereo frames, waiting while the queue is full. False once the
    // encoding has failed.
    bool write(const float* stereo, qint64 frames);
    // Encodes what is queued and completes the file. False with the reason of the first
    // encoder or write failure in `error`.
    bool finish(QString* error);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
