/*
 * Converts float blocks to 16-bit samples and sends them to the device by one of three routes.
 * With one thread, blocks pass through a bounded queue to a single encoder on its own thread. With
 * more, samples gather until they exceed one segment and then move to Mp3Segments; a song that
 * never gets that long is encoded whole inside finish. Calls to write come first, then finish.
 */
#include "mp3writer.h"

#include "audioformat.h"
#include "mp3encoder.h"
#include "mp3frames.h"
#include "mp3segments.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Blocks waiting for the encoder: a little slack for an uneven encoder, little memory.
constexpr size_t kQueuedBlocks = 4;

} // namespace

struct Mp3Writer::Private
{
    QIODevice* device = nullptr;
    int threads = 1;
    qint64 segmentFrames = 0;
    // Constructed on every route, since its isReady answers for the whole writer, but given no
    // samples once segments exists.
    Mp3Encoder encoder;

    // On several threads: the first samples, until the song proves longer than one piece
    // (then `segments` takes them) or ends (then `encoder` takes them, as on one thread).
    std::vector<short> firstPiece;
    std::unique_ptr<Mp3Segments> segments;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<short>> queue; // 16-bit interleaved stereo
    bool closing = false;   // no more blocks: finish the file
    bool quitting = false;  // drop everything
    bool failed = false;
    bool finished = false;  // the thread is done
    QString failure;
    std::thread thread;

    void encode();
};

void Mp3Writer::Private::encode()
{
    std::unique_lock<std::mutex> lock(mutex);
    bool ok = true;
    for (;;) {
        changed.wait(lock, [this] { return quitting || closing || !queue.empty(); });
        // Tested before the queue, so destruction drops waiting blocks, while closing takes effect
        // only once the queue is empty and so loses none.
        if (quitting)
            break;
        if (queue.empty()) { // closing
            lock.unlock();
            QString reason;
            ok = encoder.finish(*device, &reason);
            lock.lock();
            if (!ok) {
                failed = true;
                failure = reason;
            }
            break;
        }
        std::vector<short> block = std::move(queue.front());
        queue.pop_front();
        changed.notify_all();
        // Encoding runs without the lock, so write can queue more blocks meanwhile.
        lock.unlock();
        QString reason;
        ok = encoder.encode(block.data(), qint64(block.size()) / audioformat::kChannels,
                            *device, &reason);
        lock.lock();
        if (!ok) {
            failed = true;
            failure = reason;
            break;
        }
    }
    // Set on every way out of the loop: a write waiting for room in a full queue would otherwise
    // never wake, as nothing empties it any more.
    finished = true;
    changed.notify_all();
}

Mp3Writer::Mp3Writer(QIODevice& device, int threads, qint64 segmentFrames)
    : d(std::make_unique<Private>())
{
    d->device = &device;
    d->threads = std::max(1, threads > 0 ? threads : QThread::idealThreadCount());
    // Rounds down to whole MP3 frames, with one as the minimum: 3000 gives 2304, 500 gives 1152.
    d->segmentFrames = std::max<qint64>(mp3frames::kFrameSamples, segmentFrames
                                        / mp3frames::kFrameSamples * mp3frames::kFrameSamples);
    if (d->encoder.isReady() && d->threads == 1)
        d->thread = std::thread([this] { d->encode(); });
}

Mp3Writer::~Mp3Writer()
{
    // Joins the workers of the pieces, so none of them uses the device after this.
    d->segments.reset();
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->quitting = true;
    }
    d->changed.notify_all();
    if (d->thread.joinable())
        d->thread.join();
}

bool Mp3Writer::isReady() const
{
    return d->encoder.isReady();
}

bool Mp3Writer::write(const float* stereo, qint64 frames)
{
    if (!isReady())
        return false;
    // Converted here, so that the encoder's thread does nothing but encode.
    std::vector<short> block(size_t(frames * audioformat::kChannels));
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = Mp3Encoder::toPcm16(stereo[i]);
    if (d->threads > 1) {
        if (d->segments)
            return d->segments->write(block.data(), frames);
        d->firstPiece.insert(d->firstPiece.end(), block.begin(), block.end());
        // Exactly one segment still stays here: at 147456 frames the samples wait, and one frame
        // more starts the pieces.
        if (qint64(d->firstPiece.size()) <= d->segmentFrames * audioformat::kChannels)
            return true;
        d->segments = std::make_unique<Mp3Segments>(*d->device, d->threads, d->segmentFrames);
        const bool written = d->segments->write(
            d->firstPiece.data(), qint64(d->firstPiece.size()) / audioformat::kChannels);
        // Mp3Segments has copied the samples into its own input, so this buffer can go.
        std::vector<short>().swap(d->firstPiece);
        return written;
    }
    std::unique_lock<std::mutex> lock(d->mutex);
    d->changed.wait(lock, [this] { return d->finished || d->queue.size() < kQueuedBlocks; });
    if (d->finished || d->failed)
        return false;
    d->queue.push_back(std::move(block));
    d->changed.notify_all();
    return true;
}

bool Mp3Writer::finish(QString* error)
{
    if (!isReady()) {
        if (error)
            *error = Mp3Encoder::tr("No pude inicializar LAME.");
        return false;
    }
    if (d->segments)
        return d->segments->finish(error);
    if (d->threads > 1) {
        // A song of one piece: the single stream, as on one thread.
        return d->encoder.encode(d->firstPiece.data(),
                                 qint64(d->firstPiece.size()) / audioformat::kChannels,
                                 *d->device, error)
               && d->encoder.finish(*d->device, error);
    }
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->closing = true;
    }
    d->changed.notify_all();
    if (d->thread.joinable())
        d->thread.join();
    // Read without the lock: the thread that sets these has been joined.
    if (d->failed && error)
        *error = d->failure;
    return !d->failed;
}
