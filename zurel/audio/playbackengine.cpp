/*
 * Plays a song by comparing a clock with a list of events sorted by beat: each timer tick turns
 * elapsed time into a beat, sends the events due and moves a cursor past them. Starting builds the
 * list, then the voice mix, and only then restarts the clock. Edits replace the list while the
 * clock runs on, either at once or through a render on a one-thread pool. That render owns
 * m_schedule until it ends, so code here waits for it before touching the schedule. Plays and
 * previews asked for while the sound bank loads are stored and run once it is ready.
 */
#include "playbackengine.h"

#include "audioformat.h"
#include "channelplan.h"
#include "playbackschedule.h"
#include "previewscheduler.h"
#include "songrender/harmonynotes.h"
#include "songrender/tracknotes.h"
#include "soundfontplayer.h"

#include "zurel/content/loopcontent.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFutureWatcher>
#include <QMediaDevices>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kTickMsecs = 8;
constexpr double kTolerance = 1e-9;
// Lower bound for the divisor of fmod at a loop wrap, which would give NaN for 0: a range of -1 to
// 0 is stored as 0 to 0.
constexpr double kShortestLoopBeats = 1e-6;
constexpr int kChordPreviewMsecs = 600;
constexpr int kPreviewChannel = audioformat::kPreviewChannel;
constexpr float kPreviewVolume = 0.9f;
constexpr qint64 kBytesPerFrame = audioformat::kChannels * qint64(sizeof(float));

} // namespace

PlaybackEngine::PlaybackEngine(SoundfontPlayer* player, LoopLibrary* loops,
                               InstrumentLibrary* instruments, QObject* parent)
    : QObject(parent)
    , m_player(player)
    , m_loops(loops)
    , m_instruments(instruments)
    , m_timer(new QTimer(this))
    , m_clock(std::make_unique<SteadyPlaybackClock>())
    , m_previews(new PreviewScheduler(player, kPreviewChannel, this))
{
    m_timer->setInterval(kTickMsecs);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &PlaybackEngine::onTick);
    // One render at a time: each reuses what the one before kept.
    m_renderThread = std::make_unique<QThreadPool>();
    m_renderThread->setMaxThreadCount(1);
    auto* watcher = new QFutureWatcher<Rendered>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, &PlaybackEngine::onRenderEnded);
    // Kept as the base class; startRender casts it back to this exact type, so the two must change
    // together.
    m_renderWatcher = watcher;
    if (m_loops) {
        // A render reads the library: it must not run while the library reads its content.
        connect(m_loops, &LoopLibrary::aboutToReload, this, [this] { m_render.waitForFinished(); });
        // Kept tracks may name loops that are gone or were not there yet.
        connect(m_loops, &LoopLibrary::libraryChanged, this, [this] {
            // The render thread may be inside m_schedule, so it has to end before the kept tracks
            // are forgotten.
            m_render.waitForFinished();
            m_schedule.forget();
            m_lastSource = {};
        });
    }
    if (m_player) {
        connect(m_player, &SoundfontPlayer::gmBankReady, this, &PlaybackEngine::onBankReady);
        // Gone first at a teardown: neither a tick nor a render that ends may reach it.
        connect(m_player, &QObject::destroyed, this, [this] {
            // takeSchedule uses the player without a null check. Marking the render stale makes
            // onRenderEnded return before it gets there.
            m_player = nullptr;
            m_timer->stop();
            m_playing = false;
            m_renderStale = true;
        });
    }
}

bool PlaybackEngine::waitingForBank() const
{
    return m_player && m_player->isLoading();
}

void PlaybackEngine::onBankReady()
{
    // Taken out of the member before it runs, so a preview that finds the bank still loading can
    // store itself again without being wiped afterwards.
    const std::function<void()> preview = std::exchange(m_previewWhenReady, {});
    m_previewKeyWhenReady = -1;
    if (preview)
        preview();
    if (const std::optional<double> from = std::exchange(m_playWhenReady, std::nullopt))
        play(*from);
}

// The player may already be gone when the window tears down: nothing is sent to it here.
PlaybackEngine::~PlaybackEngine()
{
    // The render reads the schedule kept here.
    m_render.waitForFinished();
    // The buffer the sink reads is a child of this object and is still alive here; children go
    // only after the members.
    if (m_voiceOutput)
        m_voiceOutput->stop();
}

void PlaybackEngine::setClock(std::unique_ptr<PlaybackClock> clock)
{
    Q_ASSERT(clock && !m_playing);
    // Elapsed time counts from the restart in play or at a loop wrap, so another clock in the
    // middle of a run would make the beat jump.
    if (!clock || m_playing)
        return;
    m_clock = std::move(clock);
}

QList<NoteEvent> PlaybackEngine::renderTrackNotes(const Project& project, const Track& track,
                                                  const LoopLibrary* loops)
{
    return songrender::trackNotes(project, track, loops);
}

QList<NoteEvent> PlaybackEngine::renderHarmonyNotes(const Project& project)
{
    return songrender::harmonyNotes(project);
}

void PlaybackEngine::configureChannel(SoundfontPlayer* player, InstrumentLibrary* library,
                                      int channel, const QString& instrumentId)
{
    channelplan::configureChannel(player, library, channel, instrumentId);
}

void PlaybackEngine::configureChannelForInstrument(int channel, const QString& instrumentId)
{
    configureChannel(m_player, m_instruments, channel, instrumentId);
}

void PlaybackEngine::setupTrackChannel(int channel, const Track& track)
{
    channelplan::setupTrackChannel(m_player, m_instruments, channel, track);
}

void PlaybackEngine::refreshChannels()
{
    m_channelsPending = false;
    channelplan::refreshChannels(m_player, m_instruments, m_project);
}

PlaybackSchedule::Options PlaybackEngine::scheduleOptions() const
{
    PlaybackSchedule::Options options;
    options.metronomeEnabled = m_metronomeEnabled;
    options.loopEnabled = m_loopEnabled;
    options.loopEndBeat = m_loopEnd;
    return options;
}

void PlaybackEngine::buildSchedule(bool reuse)
{
    // Must come first: until the render has ended, m_schedule belongs to its thread.
    dropRender();
    if (m_channelsPending)
        refreshChannels();
    if (reuse)
        m_schedule.update(m_project, m_loops, scheduleOptions());
    else
        m_schedule.build(m_project, m_loops, scheduleOptions());
    m_events = m_schedule.events();
    m_endBeat = m_schedule.endBeat();
    m_renderedTracks = m_schedule.renderedTrackCount();
}

void PlaybackEngine::takeSchedule(const Rendered& rendered, double beat)
{
    // The cursor is about to move to another list, where the note-off of a sounding note may be
    // missing or lie before the cursor. A note held across the switch stays silent until its next
    // note-on.
    m_player->allNotesOff(-1);
    if (m_channelsPending)
        refreshChannels();
    m_events = rendered.events;
    m_endBeat = rendered.endBeat;
    m_renderedTracks = rendered.renderedTracks;
    m_cursor = firstEventAt(beat);
}

void PlaybackEngine::startRender()
{
    // The render gets this copy instead of m_project, so the song can be edited on the GUI thread
    // meanwhile. The previous copy is passed in as well.
    m_lastSource = LiveSchedule::copySource(*m_project, m_lastSource);
    m_rendering = true;
    m_renderStale = false;
    m_renderAgain = false;
    LiveSchedule* schedule = &m_schedule;
    const LoopLibrary* loops = m_loops;
    m_render = QtConcurrent::run(
        m_renderThread.get(),
        [schedule, loops, source = m_lastSource, options = scheduleOptions()] {
            schedule->update(source, loops, options);
            return Rendered{schedule->events(), schedule->endBeat(),
                            schedule->renderedTrackCount()};
        });
    // The watcher reports the end through the event loop, so onRenderEnded may run some time after
    // the future has finished.
    static_cast<QFutureWatcher<Rendered>*>(m_renderWatcher)->setFuture(m_render);
}

void PlaybackEngine::onRenderEnded()
{
    // Reached from the watcher, each tick, finishRender and rescheduleInBackground. Whichever
    // first sees the finished future clears m_rendering, so the others return here. A late signal
    // from an earlier render finds the new one unfinished and returns too.
    if (!m_rendering || !m_render.isFinished())
        return;
    m_rendering = false;
    if (m_renderStale || !m_playing)
        return;
    // The song it rendered is older than an edit since: the edit's render replaces it.
    if (m_renderAgain)
        startRender();
    else
        takeSchedule(m_render.result(), currentBeat());
}

void PlaybackEngine::dropRender()
{
    // The watcher's signal may still be on its way after the wait; with m_rendering false it has
    // no effect.
    m_render.waitForFinished();
    m_rendering = false;
    m_renderStale = false;
    m_renderAgain = false;
}

void PlaybackEngine::finishRender()
{
    // A loop, because onRenderEnded may start another render for edits made meanwhile.
    while (m_rendering) {
        m_render.waitForFinished();
        onRenderEnded();
    }
}

bool PlaybackEngine::isRescheduling() const
{
    // A stale render may still be running, but its result will not be taken over.
    return m_rendering && !m_renderStale;
}

int PlaybackEngine::renderedTrackCount()
{
    finishRender();
    return m_renderedTracks;
}

bool PlaybackEngine::canPlay() const
{
    return m_project && m_player && m_player->hasSynth();
}

double PlaybackEngine::beatsPerSecond() const
{
    // A tempo of 0 or below from a file would stall or run backwards.
    return std::max(m_project ? m_project->bpm : Project::kDefaultBpm, 1) / 60.0;
}

double PlaybackEngine::framesPerBeat() const
{
    return audioformat::framesPerBeat(m_project ? m_project->bpm : Project::kDefaultBpm);
}

double PlaybackEngine::currentBeat() const
{
    // At 120 bpm, 1.5 s after a start at beat 4 gives 4 + 2 * 1.5 = 7.
    return m_startBeat + beatsPerSecond() * (double(m_clock->nsecsElapsed()) / 1e9);
}

double PlaybackEngine::playheadBeat() const
{
    return m_playing ? currentBeat() : m_playhead;
}

// Voice clips and blocks end the song too, not only the scheduled notes.
double PlaybackEngine::songEndBeat() const
{
    return std::max(m_endBeat, m_project ? m_project->endBeat() : 0.0);
}

int PlaybackEngine::cursorForBeat(double beat)
{
    finishRender();
    return firstEventAt(beat);
}

int PlaybackEngine::firstEventAt(double beat) const
{
    // The schedule is sorted by beat, so the first event not before the beat is found by
    // bisection; a NaN beat compares false and gives the end, as a scan would.
    const double from = beat - kTolerance;
    const auto before = [from](const ScheduledEvent& e) { return !(e.beat >= from); };
    const QList<ScheduledEvent>& events = m_events;
    const auto it = std::partition_point(events.cbegin(), events.cend(), before);
    // For events at beats 0, 1, 1 and 2, beat 1 gives index 1, the first of the equal ones; beat 3
    // gives 4, the count.
    return int(it - events.cbegin());
}

void PlaybackEngine::setProject(Project* project)
{
    stop();
    // stop() drops a waiting play but not a waiting preview, so the preview is cleared here.
    m_previewWhenReady = {};
    m_previewKeyWhenReady = -1;
    m_project = project;
    m_playhead = 0;
    emit playheadChanged(0);
}

void PlaybackEngine::play(double fromBeat)
{
    if (waitingForBank()) {
        // A later play replaces this one; pause and stop withdraw it.
        m_playWhenReady = fromBeat;
        return;
    }
    if (!canPlay())
        return;
    if (m_playing)
        m_player->allNotesOff(-1);
    // Written as a negation so that NaN also falls back to the stored playhead.
    if (!(fromBeat >= 0))
        fromBeat = m_playhead;
    buildSchedule(false);
    // buildSchedule applies the channels only when a change is pending; a start sets them up in
    // any case.
    refreshChannels();
    m_startBeat = fromBeat;
    m_cursor = firstEventAt(fromBeat);
    // The voice mix may take seconds to render: the clock starts only once it is ready, so
    // the notes do not run ahead of the voices.
    startVoicePlayback(fromBeat);
    m_clock->restart();
    m_playing = true;
    m_timer->start();
    emit playingChanged(true);
    emit playheadChanged(fromBeat);
}

void PlaybackEngine::pause()
{
    m_playWhenReady.reset();
    if (!m_playing)
        return;
    // m_playhead is not updated while playing, so the position is read from the clock before
    // m_playing goes false.
    m_playhead = currentBeat();
    m_playing = false;
    // The render is left to finish on its own thread instead of blocking here; the next build
    // waits for it.
    m_renderStale = true;
    m_timer->stop();
    m_player->allNotesOff(-1);
    // These changes were waiting for a schedule that will no longer take over, so they are applied
    // now.
    if (m_channelsPending)
        refreshChannels();
    stopVoicePlayback();
    emit playingChanged(false);
}

void PlaybackEngine::stop()
{
    const double target = m_loopEnabled ? m_loopStart : 0.0;
    m_playWhenReady.reset();
    if (m_playing) {
        m_playing = false;
        m_renderStale = true;
        m_timer->stop();
        m_player->allNotesOff(-1);
        if (m_channelsPending)
            refreshChannels();
        stopVoicePlayback();
        emit playingChanged(false);
    }
    // Also done when already stopped, so a second stop still returns a moved playhead to the
    // start.
    m_playhead = target;
    emit playheadChanged(target);
}

void PlaybackEngine::setPlayheadBeat(double beat)
{
    // NaN compares false and gives 0.
    const double b = beat > 0 ? beat : 0.0;
    if (m_playing) {
        play(b);
        return;
    }
    m_playhead = b;
    emit playheadChanged(b);
}

void PlaybackEngine::setLoopRange(double startBeat, double endBeat)
{
    if (!(startBeat < endBeat))
        return;
    m_loopEnabled = true;
    // A running playback compares against the new end at its next tick; the schedule gets it
    // through scheduleOptions at the next build or render.
    m_loopEnd = endBeat;
    m_loopStart = startBeat > 0 ? startBeat : 0.0;
}

void PlaybackEngine::clearLoopRange()
{
    m_loopEnabled = false;
}

void PlaybackEngine::setMetronomeEnabled(bool enabled)
{
    if (enabled == m_metronomeEnabled)
        return;
    m_metronomeEnabled = enabled;
    // The metronome is an option of the schedule, so a running one has to be built again.
    if (m_playing)
        play(currentBeat());
}

void PlaybackEngine::rescheduleIfPlaying()
{
    if (!m_playing || !m_project || !m_player)
        return;
    // Read before the rebuild, while the clock keeps running. Events that fall due during the
    // rebuild then lie after the cursor, and the next tick sends them late instead of losing them.
    const double beat = currentBeat();
    m_player->allNotesOff(-1);
    // Only the tracks the edit changed are rendered again.
    buildSchedule(true);
    m_cursor = firstEventAt(beat);
}

void PlaybackEngine::rescheduleInBackground()
{
    if (!m_playing || !m_project || !m_player) {
        refreshChannels();
        return;
    }
    // The old schedule's notes keep the instruments they were made for until it goes.
    m_channelsPending = true;
    if (m_rendering) {
        // One flag is enough for many edits: the follow-up render copies the song as it is when it
        // starts.
        m_renderAgain = true;
        // The render may have finished without its signal having arrived; the follow-up then
        // starts now and not at the next tick.
        onRenderEnded();
        return;
    }
    startRender();
}

void PlaybackEngine::sendDueEvents(double beat)
{
    // The same tolerance as in firstEventAt, so an event at beat 2 is not held back a tick because
    // the clock gives 1.9999999999.
    const double due = beat + kTolerance;
    const QList<ScheduledEvent>& events = m_events;
    const int count = int(events.size());
    while (m_cursor < count) {
        const ScheduledEvent& e = events.at(m_cursor);
        if (!(e.beat <= due))
            break;
        if (e.noteOn)
            m_player->noteOn(e.channel, e.key, e.velocity);
        else
            m_player->noteOff(e.channel, e.key);
        ++m_cursor;
    }
}

void PlaybackEngine::onTick()
{
    if (!m_playing || !m_project)
        return;
    // Between two ticks: no event of either schedule is half sent.
    onRenderEnded();
    double beat = currentBeat();

    if (m_loopEnabled && beat >= m_loopEnd - kTolerance) {
        // Events between the old beat and the loop end that were not sent are skipped.
        m_player->allNotesOff(-1);
        const double length = std::max(m_loopEnd - m_loopStart, kShortestLoopBeats);
        // With a loop from 4 to 8, a tick at 8.5 continues at 4.5, keeping the overshoot. A very
        // late tick at 17 gives 4 + fmod(9, 4) = 5, so several missed rounds fold into one.
        m_startBeat = m_loopStart + std::fmod(beat - m_loopEnd, length);
        // Before the clock restart, as in play: preparing the voices may take time that must not
        // count as played.
        startVoicePlayback(m_startBeat);
        m_clock->restart();
        m_cursor = firstEventAt(m_startBeat);
        beat = m_startBeat;
    }

    sendDueEvents(beat);
    emit playheadChanged(beat);

    // Nothing is scheduled past the longest song played, whatever its blocks say.
    const bool pastLimit = !(beat < audioformat::maxSongBeats(m_project->bpm));
    // One more bar runs after the last event and the song's end, leaving room for notes to fade:
    // with an end of 16 and a bar length of 4, playback stops at the first tick past beat 20.
    const bool pastEnd = !m_loopEnabled && m_cursor >= m_events.size()
                         && beat > songEndBeat() + m_project->timeSignature.barLength();
    // stop() reports the playhead once more, so listeners see it return to the start after the
    // last beat.
    if (pastLimit || pastEnd)
        stop();
}

void PlaybackEngine::setupPreviewChannel(const QString& instrumentId)
{
    configureChannel(m_player, m_instruments, kPreviewChannel, instrumentId);
    m_player->setChannelVolume(kPreviewChannel, kPreviewVolume);
    // Remembered so that repeated keys on one instrument do not configure the channel each time.
    m_previewInstrument = instrumentId;
}

void PlaybackEngine::previewNoteOn(int key, const QString& instrumentId, int velocity)
{
    if (waitingForBank()) {
        m_previewWhenReady = [=] { previewNoteOn(key, instrumentId, velocity); };
        // Lets the release of this key, and of no other, withdraw the waiting note.
        m_previewKeyWhenReady = key;
        return;
    }
    if (!m_player || !m_player->hasSynth())
        return;
    if (instrumentId != m_previewInstrument)
        setupPreviewChannel(instrumentId);
    m_player->noteOn(kPreviewChannel, key, velocity);
}

void PlaybackEngine::previewNoteOff(int key)
{
    if (waitingForBank()) {
        if (key == m_previewKeyWhenReady) {
            m_previewWhenReady = {};
            m_previewKeyWhenReady = -1;
        }
        // Nothing has sounded yet, so there is no note to release.
        return;
    }
    if (m_player)
        m_player->noteOff(kPreviewChannel, key);
}

void PlaybackEngine::previewChord(const QList<int>& pitches, int velocity)
{
    if (waitingForBank()) {
        m_previewWhenReady = [=] { previewChord(pitches, velocity); };
        // A chord is not tied to one key, so no key release withdraws it.
        m_previewKeyWhenReady = -1;
        return;
    }
    if (!m_player || !m_player->hasSynth())
        return;
    m_player->selectGmProgram(kPreviewChannel, 0);
    // The next keyboard preview must set its instrument up again.
    m_previewInstrument.clear();
    for (int pitch : pitches) {
        m_player->noteOn(kPreviewChannel, pitch, velocity);
        // Velocity 0 stands for the release of the pitch.
        m_previews->schedule(kChordPreviewMsecs, pitch, 0);
    }
}

void PlaybackEngine::previewVariant(const LoopVariant& variant, const QString& instrumentId,
                                    int bpm, double beatsPerBar)
{
    if (waitingForBank()) {
        // The capture copies the variant itself, not the reference, so the caller's may be gone
        // once the bank is ready.
        m_previewWhenReady = [=] { previewVariant(variant, instrumentId, bpm, beatsPerBar); };
        m_previewKeyWhenReady = -1;
        return;
    }
    if (!m_player || !m_player->hasSynth())
        return;
    m_player->allNotesOff(kPreviewChannel);
    setupPreviewChannel(instrumentId);
    // At 120 bpm a beat lasts 500 ms: a note at beat 1.5 lasting 0.5 beats starts at 750 ms and is
    // released at 1000 ms. A tempo below 1 counts as 1, which keeps the divisor positive.
    const double msPerBeat = 60000.0 / std::max(bpm, 1);
    // A later preview silences these notes but does not cancel what is still to come.
    for (const NoteEvent& note : variant.notes) {
        m_previews->schedule(note.startBeat * msPerBeat, note.pitch, note.velocity);
        m_previews->schedule((note.startBeat + note.durationBeats) * msPerBeat, note.pitch, 0);
    }
}

void PlaybackEngine::stopPreview()
{
    // Without this, a preview stopped during loading would sound as soon as the bank is ready.
    m_previewWhenReady = {};
    m_previewKeyWhenReady = -1;
    if (m_player)
        m_player->allNotesOff(kPreviewChannel);
}

void PlaybackEngine::startVoicePlayback(double fromBeat)
{
    // Done before the checks below, so each early return leaves the voices silent.
    stopVoicePlayback();
    if (!m_project || m_voiceFolder.isEmpty())
        return;
    const bool anyClip = std::any_of(m_project->audioTracks.cbegin(),
                                     m_project->audioTracks.cend(),
                                     [](const AudioTrack& t) { return !t.clips.isEmpty(); });
    if (!anyClip)
        return;
    double end = m_project->endBeat();
    // A loop may reach past the song's end; the mix then covers the loop as well.
    if (m_loopEnabled)
        end = std::max(end, m_loopEnd);
    const double perBeat = framesPerBeat();
    const double frames = std::trunc(end * perBeat);
    // Also turns away NaN, which must not reach the integer conversion below.
    if (!(frames > 0))
        return;

    QAudioFormat format;
    format.setSampleRate(audioformat::kSampleRate);
    format.setChannelCount(audioformat::kChannels);
    format.setSampleFormat(QAudioFormat::Float);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // Nothing could be heard: the mix is not worth rendering.
    if (device.isNull() || !device.isFormatSupported(format))
        return;

    // The length is compared as a double because converting one too large for qint64 is undefined.
    // Anything above the limit is passed as one frame over it.
    const QByteArray mix = m_voiceMix.mix(*m_project, m_voiceFolder,
                                          frames > double(audioformat::kMaxFrames)
                                              ? audioformat::kMaxFrames + 1
                                              : qint64(frames));
    if (mix.isEmpty())
        return;
    m_voiceSource = new QBuffer(this);
    // Must come before open: QBuffer ignores setData while it is open.
    m_voiceSource->setData(mix);
    m_voiceSource->open(QIODevice::ReadOnly);
    // Truncated to whole frames before the multiplication, since an offset inside a frame would
    // mix up samples and channels. With 1000.5 frames per beat, beat 2.5 gives frame 2501, not
    // 2501.25.
    const double fromByte = std::trunc(fromBeat * perBeat) * kBytesPerFrame;
    const qint64 size = m_voiceSource->size();
    // A start past the end of the mix is held at its size, leaving nothing to read.
    m_voiceSource->seek(fromByte > 0 ? qint64(std::min(double(size), fromByte)) : 0);
    m_voiceOutput = std::make_unique<QAudioSink>(device, format);
    m_voiceOutput->start(m_voiceSource);
}

void PlaybackEngine::stopVoicePlayback()
{
    if (m_voiceOutput) {
        // The sink reads from the buffer, so it is stopped and destroyed before the buffer is
        // closed.
        m_voiceOutput->stop();
        m_voiceOutput.reset();
    }
    if (m_voiceSource) {
        m_voiceSource->close();
        m_voiceSource->deleteLater();
        m_voiceSource = nullptr;
    }
}
