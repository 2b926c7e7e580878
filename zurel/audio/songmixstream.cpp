#include "songmixstream.h"

#include "audioformat.h"
#include "channelgrouprenderer.h"
#include "soundfontplayer.h"
#include "synthgroups.h"
#include "voicemix.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using audioformat::kChannels;

// Frames handed on at a time, and how many blocks a group may run ahead of the mix: enough
// to even out groups that are busy at different moments, and workers that a busy machine
// holds back (with 4, every group waited on the one held back), for 2 MiB a group.
constexpr qint64 kBlockFrames = 16384;
constexpr qint64 kBlocksAhead = 16;

} // namespace

struct SongMixStream::Private
{
    qint64 frames = 0;
    int threads = 1;
    QList<SongEvent> setup;
    std::vector<std::unique_ptr<ChannelGroupRenderer>> groups;

    QString bank;
    const InstrumentLibrary* instruments = nullptr;

    // Shared with the workers, under `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<qint64> rendered; // blocks each group has rendered
    std::vector<char> busy;       // a worker is rendering the group
    qint64 mixed = 0;             // blocks the mix has taken from every group
    bool failed = false;
    bool stopped = false;
    QString failure;
    std::vector<char> loaded; // a worker has started loading the group's bank
    // FluidSynth keeps one copy of a bank's samples for every synthesiser of the process,
    // but only for loads after the first has finished: loads at the same time would each
    // read their own copy. Unless a player already holds the bank (the editor's, loaded at
    // start-up), the other groups load once the first group's bank is in.
    bool bankShared = false;

    // A group's buffers are written by the worker holding its `busy` flag; a buffer is read
    // by the mix once `rendered` has passed its block and written again only after `mixed`
    // has passed it.
    std::vector<std::vector<float>> buffers; // kBlocksAhead per group, in group order

    qint64 blockCount() const { return (frames + kBlockFrames - 1) / kBlockFrames; }
    qint64 blockFrames(qint64 block) const
    {
        return std::min(kBlockFrames, frames - block * kBlockFrames);
    }
    float* buffer(size_t group, qint64 block)
    {
        return buffers[group * kBlocksAhead + size_t(block % kBlocksAhead)].data();
    }
    // The next group a worker may render: the one furthest behind that is free and has
    // room; -1 when none; `allDone` when every group has rendered the whole song.
    int nextGroup(bool* allDone) const;
    void work();
};

int SongMixStream::Private::nextGroup(bool* allDone) const
{
    int pick = -1;
    *allDone = true;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (rendered[g] >= blockCount())
            continue;
        *allDone = false;
        const bool waitsForBank = !loaded[g] && g > 0 && !bankShared;
        if (busy[g] || rendered[g] >= mixed + kBlocksAhead || waitsForBank)
            continue;
        if (pick < 0 || rendered[g] < rendered[size_t(pick)])
            pick = int(g);
    }
    return pick;
}

void SongMixStream::Private::work()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (failed || stopped)
            return;
        bool allDone = false;
        const int pick = nextGroup(&allDone);
        if (allDone)
            return;
        if (pick < 0) {
            changed.wait(lock);
            continue;
        }
        const size_t g = size_t(pick);
        busy[g] = 1;
        const qint64 block = rendered[g];
        const bool load = !loaded[g];
        loaded[g] = 1;
        lock.unlock();

        ChannelGroupRenderer& group = *groups[g];
        QString reason;
        bool ok = true;
        if (load) {
            switch (group.load(bank, instruments, setup)) {
            case ChannelGroupRenderer::Load::Loaded:
                break;
            case ChannelGroupRenderer::Load::NoSynth:
                ok = false;
                reason = tr("No pude inicializar FluidSynth.");
                break;
            case ChannelGroupRenderer::Load::NoBank:
                ok = false;
                reason = tr("No pude exportar: falta el banco de sonidos %1.").arg(bank);
                break;
            }
            if (g == 0) {
                {
                    const std::lock_guard<std::mutex> first(mutex);
                    bankShared = true;
                }
                changed.notify_all();
            }
        }
        if (ok && !group.render(buffer(g, block), blockFrames(block))) {
            ok = false;
            reason = tr("No pude inicializar FluidSynth.");
        }
        const bool finished = ok && block + 1 == blockCount();

        lock.lock();
        busy[g] = 0;
        if (ok) {
            ++rendered[g];
        } else if (!failed) {
            failed = true;
            failure = reason;
        }
        changed.notify_all();
        if (finished) {
            // No worker picks a finished group again. Freed here, while other groups still
            // render, rather than all at the end.
            lock.unlock();
            group.release();
            lock.lock();
        }
    }
}

SongMixStream::SongMixStream(const QList<ScheduledEvent>& events, const QList<SongEvent>& setup,
                             qint64 frames, double framesPerBeat, const MixOptions& options)
    : d(std::make_unique<Private>())
{
    d->frames = std::max<qint64>(frames, 0);
    d->threads = std::max(1, options.threads > 0 ? options.threads : QThread::idealThreadCount());
    d->setup = setup;
    const bool oneSynth = options.oneSynth || d->threads == 1;
    const QList<QList<int>> channels = synthgroups::balance(events, oneSynth ? 1 : kMaxSynths);
    for (const QList<int>& group : channels)
        d->groups.push_back(std::make_unique<ChannelGroupRenderer>(group, events, d->frames,
                                                                    framesPerBeat));
    const size_t count = d->groups.size();
    d->rendered.assign(count, 0);
    d->busy.assign(count, 0);
    d->loaded.assign(count, 0);
}

SongMixStream::~SongMixStream() = default;

qint64 SongMixStream::frames() const
{
    return d->frames;
}

int SongMixStream::synthCount() const
{
    return int(d->groups.size());
}

SongMixStream::Outcome SongMixStream::run(
    const Project& project, const QString& voiceFolder, const QString& soundfontPath,
    const InstrumentLibrary* instruments,
    const std::function<bool(const float* stereo, qint64 frames)>& sink, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return Outcome::Failed;
    };
    d->bank = soundfontPath;
    d->bankShared = SoundfontPlayer::holdsGmBank(soundfontPath);
    d->instruments = instruments;
    const size_t groupCount = d->groups.size();
    d->buffers.assign(groupCount * kBlocksAhead, std::vector<float>(kBlockFrames * kChannels));

    const int threadCount = std::min(d->threads, int(groupCount));
    std::vector<std::thread> workers;
    for (int t = 0; t < threadCount; ++t)
        workers.emplace_back([this] { d->work(); });

    // Read while the workers load their banks.
    const VoiceMix voices(project, voiceFolder);
    std::vector<float> mix(kBlockFrames * kChannels);
    std::vector<float> voice(voices.isEmpty() ? 0 : kBlockFrames * kChannels);

    Outcome outcome = Outcome::Done;
    for (qint64 block = 0; block < d->blockCount(); ++block) {
        {
            std::unique_lock<std::mutex> lock(d->mutex);
            d->changed.wait(lock, [&] {
                return d->failed || std::all_of(d->rendered.cbegin(), d->rendered.cend(),
                                                [block](qint64 r) { return r > block; });
            });
            if (d->failed)
                break;
        }
        const qint64 samples = d->blockFrames(block) * kChannels;
        std::copy_n(d->buffer(0, block), samples, mix.begin());
        for (size_t g = 1; g < groupCount; ++g) {
            const float* add = d->buffer(g, block);
            for (qint64 i = 0; i < samples; ++i)
                mix[size_t(i)] += add[i];
        }
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->mixed = block + 1;
        }
        d->changed.notify_all();

        if (!voices.isEmpty()) {
            std::fill_n(voice.begin(), samples, 0.0f);
            voices.addTo(voice.data(), block * kBlockFrames, samples / kChannels);
            for (qint64 i = 0; i < samples; ++i)
                mix[size_t(i)] += voice[size_t(i)];
        }
        for (qint64 i = 0; i < samples; ++i)
            mix[size_t(i)] = std::clamp(mix[size_t(i)], -1.0f, 1.0f);
        if (!sink(mix.data(), samples / kChannels)) {
            outcome = Outcome::Stopped;
            break;
        }
    }

    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopped = true;
        if (d->failed)
            outcome = fail(d->failure);
    }
    d->changed.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    return outcome;
}
