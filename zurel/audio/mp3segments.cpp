#include "mp3segments.h"

#include "audioformat.h"
#include "mp3encoder.h"
#include "mp3frames.h"
#include "mp3infotag.h"
#include "mp3segment.h"

#include <QIODevice>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using audioformat::kChannels;
using mp3frames::kFrameSamples;

// Frames encoded before a piece, for the filter bank's overlap and the psychoacoustic
// model's memory: from 4 on, the kept frames came out the same as with more; twice that.
constexpr int kWarmUpFrames = 8;
// Samples fed past a piece, which LAME needs before it writes the piece's last frame: one
// frame was enough; two.
constexpr qint64 kLookAheadSamples = 2 * kFrameSamples;

} // namespace

struct Mp3Segments::Private
{
    QIODevice* device = nullptr;
    qint64 segmentFrames = 0;
    size_t mostInFlight = 0;

    // The producer's side: samples not yet cut into pieces, from frame `inputStart`.
    std::vector<short> input;
    qint64 inputStart = 0;
    qint64 received = 0;
    qint64 nextIndex = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<Mp3Segment>> waiting;      // cut, not yet taken
    std::map<qint64, std::unique_ptr<Mp3Segment>> encoded; // not yet written
    size_t inFlight = 0; // cut and not yet written
    qint64 nextToWrite = 0;
    bool writing = false;
    bool quitting = false;
    bool failed = false;
    QString failure;
    std::vector<std::thread> workers;

    // Of the whole file, as written.
    QByteArray tag;
    qint64 bytes = 0;
    qint64 musicFrames = 0;
    quint16 musicCrc = 0;

    void cut(bool last);
    void work();
    void fail(const QString& reason); // with the lock held
    bool writeEncoded(std::unique_lock<std::mutex>& lock);
    bool writeSegment(const Mp3Segment& segment, QString* reason);
};

void Mp3Segments::Private::fail(const QString& reason)
{
    if (!failed) {
        failed = true;
        failure = reason;
    }
    changed.notify_all();
}

// The next piece from the samples received: a full one while more than its look-ahead
// follows it, else (`last`) everything left.
void Mp3Segments::Private::cut(bool last)
{
    const qint64 start = nextIndex * segmentFrames;
    const qint64 warmUp = std::min<qint64>(start, kWarmUpFrames * kFrameSamples);
    const qint64 from = start - warmUp;
    const qint64 to = last ? received : start + segmentFrames + kLookAheadSamples;
    auto segment = std::make_unique<Mp3Segment>();
    segment->index = nextIndex;
    segment->warmUpFrames = int(warmUp / kFrameSamples);
    segment->keptFrames = last ? -1 : segmentFrames / kFrameSamples;
    segment->pcm.assign(input.begin() + (from - inputStart) * kChannels,
                        input.begin() + (to - inputStart) * kChannels);
    ++nextIndex;
    // Keep what the next piece warms up on and what follows; after the last, nothing.
    const qint64 keepFrom = last ? received
                                 : std::max(inputStart, nextIndex * segmentFrames
                                                            - kWarmUpFrames * kFrameSamples);
    input.erase(input.begin(), input.begin() + (keepFrom - inputStart) * kChannels);
    inputStart = keepFrom;

    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return failed || inFlight < mostInFlight; });
    if (failed)
        return;
    ++inFlight;
    waiting.push_back(std::move(segment));
    changed.notify_all();
}

bool Mp3Segments::Private::writeSegment(const Mp3Segment& segment, QString* reason)
{
    if (segment.index == 0) {
        // LAME's tag for the first piece keeps the place of the file's, written last.
        tag = segment.tag;
        if (!Mp3Encoder::write(*device, tag.constData(), tag.size(), reason))
            return false;
        bytes += tag.size();
    }
    if (!Mp3Encoder::write(*device, segment.frames.constData(), segment.frames.size(), reason))
        return false;
    musicCrc = mp3frames::crc16(segment.frames.constData(), segment.frames.size(), musicCrc);
    bytes += segment.frames.size();
    musicFrames += segment.frameCount;
    return true;
}

// Writes the pieces that are next in order, one thread at a time; with the lock held.
bool Mp3Segments::Private::writeEncoded(std::unique_lock<std::mutex>& lock)
{
    while (!writing && !failed && !quitting && !encoded.empty() && encoded.begin()->first == nextToWrite) {
        std::unique_ptr<Mp3Segment> segment = std::move(encoded.begin()->second);
        encoded.erase(encoded.begin());
        writing = true;
        lock.unlock();
        QString reason;
        const bool ok = writeSegment(*segment, &reason);
        segment.reset();
        lock.lock();
        writing = false;
        if (!ok) {
            fail(reason);
            return false;
        }
        ++nextToWrite;
        --inFlight;
        changed.notify_all();
    }
    return !failed;
}

void Mp3Segments::Private::work()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return quitting || failed || !waiting.empty(); });
        if (quitting || failed)
            return;
        std::unique_ptr<Mp3Segment> segment = std::move(waiting.front());
        waiting.pop_front();
        lock.unlock();
        segment->encode();
        lock.lock();
        if (!segment->ok) {
            fail(segment->error);
            return;
        }
        const qint64 index = segment->index;
        encoded.emplace(index, std::move(segment));
        writeEncoded(lock);
    }
}

Mp3Segments::Mp3Segments(QIODevice& device, int threads, qint64 segmentFrames)
    : d(std::make_unique<Private>())
{
    d->device = &device;
    Q_ASSERT(segmentFrames > 0 && segmentFrames % kFrameSamples == 0);
    d->segmentFrames = segmentFrames;
    const int count = std::max(1, threads);
    // A piece or two beyond the busy ones, so that a slow piece does not stop the others.
    d->mostInFlight = size_t(count) + 2;
    for (int i = 0; i < count; ++i)
        d->workers.emplace_back([this] { d->work(); });
}

Mp3Segments::~Mp3Segments()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->quitting = true;
    }
    d->changed.notify_all();
    for (std::thread& worker : d->workers)
        worker.join();
}

bool Mp3Segments::write(const short* stereo, qint64 frames)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->failed)
            return false;
    }
    d->input.insert(d->input.end(), stereo, stereo + frames * kChannels);
    d->received += frames;
    while (d->received > (d->nextIndex + 1) * d->segmentFrames + kLookAheadSamples) {
        d->cut(false);
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->failed)
            return false;
    }
    return true;
}

bool Mp3Segments::finish(QString* error)
{
    if (d->received > d->nextIndex * d->segmentFrames)
        d->cut(true);
    std::unique_lock<std::mutex> lock(d->mutex);
    d->changed.wait(lock, [this] { return d->failed || d->inFlight == 0; });
    const bool failed = d->failed;
    const QString failure = d->failure;
    lock.unlock();
    if (failed) {
        if (error)
            *error = failure;
        return false;
    }

    mp3infotag::Stream stream;
    stream.musicFrames = d->musicFrames;
    stream.fileBytes = d->bytes;
    stream.samples = d->received;
    stream.musicCrc = d->musicCrc;
    if (!mp3infotag::describe(&d->tag, stream)) {
        if (error)
            *error = Mp3Encoder::tr("No pude codificar el MP3: %1.")
                         .arg(Mp3Encoder::tr("la marca de información de LAME no es la esperada"));
        return false;
    }
    return Mp3Encoder::writeTag(*d->device, d->tag.constData(), d->tag.size(), error);
}
