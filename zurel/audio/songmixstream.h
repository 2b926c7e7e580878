#pragma once

#include "mixoptions.h"
#include "scheduledevent.h"
#include "songrender/songevent.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class InstrumentLibrary;
class Project;

// The audio export's mix of a song, block after block from its start, never the whole song
// at once: its note channels in the fixed groups of synthgroups::balance, each group on an
// offline synthesiser of its own that worker threads render a few blocks ahead, the groups
// summed in the order of their channels, the voices (VoiceMix) added, clamped to -1..1.
// On one thread (one core) every channel is on one synthesiser. With more, the result does
// not depend on their number or timing.
class SongMixStream
{
    Q_DECLARE_TR_FUNCTIONS(SongMixStream)

public:
    enum class Outcome { Done, Stopped, Failed };
    // Each synthesiser adds its own chorus and reverb (about a sixth of a one-synthesiser
    // render) and a little memory (the bank's samples are shared): on the benchmark's songs
    // of ten busy channels six render fastest, four and eight slower. Fixed, so that the
    // file is the same on every machine of several cores.
    static constexpr int kMaxSynths = 6;

    // A song's notes sorted as a schedule (ScheduledEvent::lessThan), its channel set-up
    // events and its length in frames.
    SongMixStream(const QList<ScheduledEvent>& events, const QList<SongEvent>& setup,
                  qint64 frames, double framesPerBeat, const MixOptions& options);
    ~SongMixStream();
    SongMixStream(const SongMixStream&) = delete;
    SongMixStream& operator=(const SongMixStream&) = delete;

    qint64 frames() const;
    int synthCount() const;

    // Hands the mix to `sink` in order, a block of at most a few seconds at a time, once.
    // Stopped when the sink returns false. Failed, with the reason in `error`, when
    // FluidSynth cannot make a synthesiser or render, or the General MIDI bank at
    // `soundfontPath` does not load. `instruments` may be null.
    Outcome run(const Project& project, const QString& voiceFolder,
                const QString& soundfontPath, const InstrumentLibrary* instruments,
                const std::function<bool(const float* stereo, qint64 frames)>& sink,
                QString* error);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
