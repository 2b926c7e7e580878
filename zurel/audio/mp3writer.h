#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QIODevice;

// An MP3 (Mp3Encoder) encoded and written on a thread of its own, so that later blocks of
// the mix are made meanwhile. Blocks are copied into a short queue; the device belongs to
// the thread until `finish` returns.
class Mp3Writer
{
public:
    explicit Mp3Writer(QIODevice& device);
    // Stops the thread; what was not finished is dropped.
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
