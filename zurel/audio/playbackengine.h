#pragma once

#include "liveschedule.h"
#include "playbackclock.h"
#include "scheduledevent.h"
#include "voicemixcache.h"

#include "zurel/model/noteevent.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class InstrumentLibrary;
class LoopLibrary;
class PreviewScheduler;
class Project;
class QAudioSink;
class QBuffer;
class QFutureWatcherBase;
class QThreadPool;
class QTimer;
class SoundfontPlayer;
struct LoopVariant;
struct Track;

// Live playback of the song: the transport (play, pause, stop, seek, loop range,
// metronome) driving the realtime player from an 8 ms timer, the previews on channel 13
// and the voice tracks through the default audio output. GUI thread only; an edit's
// reschedule may render on a thread of the engine's own.
//
// The schedule comes from the song render (songrender/), as both exports' events do, so a
// track sounds the same wherever it is rendered. The static functions forward there.
class PlaybackEngine : public QObject
{
    Q_OBJECT

public:
    // None of the three is owned; the engine outlives none of them in use.
    PlaybackEngine(SoundfontPlayer* player, LoopLibrary* loops, InstrumentLibrary* instruments,
                   QObject* parent = nullptr);
    ~PlaybackEngine() override;

    // Forwarders to where these rules live: songrender::trackNotes, songrender::harmonyNotes
    // and channelplan::configureChannel.
    static QList<NoteEvent> renderTrackNotes(const Project& project, const Track& track,
                                             const LoopLibrary* loops);
    static QList<NoteEvent> renderHarmonyNotes(const Project& project);
    static void configureChannel(SoundfontPlayer* player, InstrumentLibrary* library, int channel,
                                 const QString& instrumentId);

    void configureChannelForInstrument(int channel, const QString& instrumentId);
    // The track's instrument on the channel, then its volume.
    void setupTrackChannel(int channel, const Track& track);
    // Applies the channel plan of the current song to the player.
    void refreshChannels();

    // Stops (with the old song still attached), then takes the song with the playhead at 0.
    void setProject(Project* project);
    Project* project() const { return m_project; }
    // A negative beat plays from the stored playhead. Nothing without a song or a synth.
    // Playback stops at audioformat::maxSongBeats, loop or not.
    void play(double fromBeat = -1);
    void pause();
    // Back to the loop start when the loop is on, else to 0.
    void stop();
    // Clamped to 0 or more; while playing, playback restarts there.
    void setPlayheadBeat(double beat);
    // The current beat while playing, else the stored playhead.
    double playheadBeat() const;
    bool isPlaying() const { return m_playing; }
    void setVoiceFolder(const QString& folder) { m_voiceFolder = folder; }
    QString voiceFolder() const { return m_voiceFolder; }

    // Only a range with start < end takes; a start below 0 counts as 0.
    void setLoopRange(double startBeat, double endBeat);
    void clearLoopRange();
    bool isLoopEnabled() const { return m_loopEnabled; }
    double loopStartBeat() const { return m_loopStart; }
    double loopEndBeat() const { return m_loopEnd; }
    void setMetronomeEnabled(bool enabled);
    bool isMetronomeEnabled() const { return m_metronomeEnabled; }
    // After a song edit: the schedule is rebuilt around the running clock and voices,
    // rendering again only the tracks the edit changed.
    void rescheduleIfPlaying();
    // The same, with the render on the engine's thread: the old schedule plays on until the
    // new one takes over whole, at the first tick after it is ready or when the render ends,
    // and so do the channels' instruments, which then change with it (at once when stopped).
    // Edits made meanwhile are rendered together once it ends, so the last edit's schedule
    // is the one that stays; a start, seek, stop or pause drops a render in flight.
    void rescheduleInBackground();
    // A schedule rendered in the background is still to take over.
    bool isRescheduling() const;
    // The two below wait for a schedule rendered in the background to take over.
    // Note tracks rendered by the last start or reschedule.
    int renderedTrackCount();
    // Index of the first event at or after the beat (less 1e-9); the count when none.
    int cursorForBeat(double beat);

    // Previews, all on channel 13.
    void previewNoteOn(int key, const QString& instrumentId, int velocity);
    void previewNoteOff(int key);
    // General MIDI program 0, each pitch released 600 ms later.
    void previewChord(const QList<int>& pitches, int velocity);
    // Timed from the call; `beatsPerBar` does not change the preview.
    void previewVariant(const LoopVariant& variant, const QString& instrumentId, int bpm,
                        double beatsPerBar);
    void stopPreview();

    // The voice mix from a beat through the default output; silent without a device.
    void startVoicePlayback(double fromBeat);
    void stopVoicePlayback();
    // Voice mixes rendered so far; a seek or a loop wrap on an unchanged song adds none.
    int voiceMixRenderCount() const { return m_voiceMix.renderCount(); }

    // Replaces the clock the transport reads; not while playing.
    void setClock(std::unique_ptr<PlaybackClock> clock);

signals:
    void playheadChanged(double beat);
    void playingChanged(bool playing);

private slots:
    void onTick();

private:
    // While the player loads its bank, the last play and the last preview asked wait for
    // it (a keyboard preview let go before then is dropped).
    bool waitingForBank() const;
    void onBankReady();

    struct Rendered
    {
        QList<ScheduledEvent> events;
        double endBeat = 0;
        int renderedTracks = 0;
    };

    PlaybackSchedule::Options scheduleOptions() const;
    // `reuse`: keep the tracks whose render inputs did not change.
    void buildSchedule(bool reuse);
    // Plays from `rendered`, with the cursor at the running beat.
    void takeSchedule(const Rendered& rendered, double beat);
    void startRender();
    // Takes over a render that ended, or starts the one edits asked for meanwhile.
    void onRenderEnded();
    // Waits for a render in flight, which then counts for nothing.
    void dropRender();
    void finishRender();
    int firstEventAt(double beat) const;
    bool canPlay() const;
    double currentBeat() const;
    double beatsPerSecond() const;
    double framesPerBeat() const;
    double songEndBeat() const;
    void sendDueEvents(double beat);
    void setupPreviewChannel(const QString& instrumentId);

    SoundfontPlayer* m_player = nullptr;
    LoopLibrary* m_loops = nullptr;
    InstrumentLibrary* m_instruments = nullptr;
    Project* m_project = nullptr;
    LiveSchedule m_schedule; // the render thread's while a render is in flight
    LiveSchedule::Source m_lastSource; // what the last background render was handed
    QList<ScheduledEvent> m_events;    // the schedule playing
    double m_endBeat = 0;
    int m_renderedTracks = 0;
    std::unique_ptr<QThreadPool> m_renderThread;
    QFuture<Rendered> m_render;
    QFutureWatcherBase* m_renderWatcher = nullptr; // child
    bool m_rendering = false;   // m_render not yet taken over or dropped
    bool m_renderStale = false; // its song is no longer the one to play
    bool m_renderAgain = false; // an edit came while it rendered
    bool m_channelsPending = false; // the song's channels change with the next schedule
    int m_cursor = 0;
    QTimer* m_timer = nullptr;
    std::unique_ptr<PlaybackClock> m_clock;
    PreviewScheduler* m_previews = nullptr; // child; times the previews' later notes
    double m_startBeat = 0;
    double m_playhead = 0;
    bool m_playing = false;
    bool m_loopEnabled = false;
    double m_loopStart = 0;
    double m_loopEnd = 0;
    bool m_metronomeEnabled = false;
    QString m_previewInstrument;
    std::optional<double> m_playWhenReady;
    std::function<void()> m_previewWhenReady;
    int m_previewKeyWhenReady = -1;
    QString m_voiceFolder;
    QBuffer* m_voiceSource = nullptr;
    // Not a Qt child: it must go before its source, which a parent's teardown (children in
    // creation order) would delete first.
    std::unique_ptr<QAudioSink> m_voiceOutput;
    VoiceMixCache m_voiceMix;
};
