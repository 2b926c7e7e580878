#include "mp3writer.h"

#include "audioformat.h"
#include "mp3encoder.h"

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
    Mp3Encoder encoder;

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
    finished = true;
    changed.notify_all();
}

Mp3Writer::Mp3Writer(QIODevice& device)
    : d(std::make_unique<Private>())
{
    d->device = &device;
    if (d->encoder.isReady())
        d->thread = std::thread([this] { d->encode(); });
}

Mp3Writer::~Mp3Writer()
{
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
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->closing = true;
    }
    d->changed.notify_all();
    if (d->thread.joinable())
        d->thread.join();
    if (d->failed && error)
        *error = d->failure;
    return !d->failed;
}
