#include "audiofixtures.h"
#include "enginefixture.h"
#include "liveedits.h"
#include "testsupport/testselect.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/loopcontent.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace enginefixture;
using liveedits::Edit;

namespace {

enum class Action { SetProject, Play, Pause, Stop, Seek };

// What goes while a background render is in flight.
enum class Gone { Engine, Player, Song, LibraryContent };

// Two players of one bank playing one song with the metronome, tick by tick on manual
// clocks: `live` follows each edit with a background reschedule, `fresh` starts again from
// the same beat, rendering the edited song whole. Each tick both render the same block.
class TwinRuns
{
public:
    struct Run
    {
        SoundfontPlayer player{SoundfontPlayer::Mode::OfflineRender};
        Project song;
        std::unique_ptr<PlaybackEngine> engine;
        ManualClock* clock = nullptr;
        qint64 startNsecs = 0; // when its clock last restarted, on the shared clock
    };

    // Both play the song for 1.1 s; false when the bank does not load or they differ.
    bool start(const QString& bank, LoopLibrary& loops, InstrumentLibrary* instruments)
    {
        liveedits::fillSong(original);
        for (Run* run : {&live, &fresh}) {
            if (!run->player.loadGmBank(bank))
                return false;
            run->song.loadJson(original.toJson());
            run->engine = std::make_unique<PlaybackEngine>(&run->player, &loops, instruments);
            run->clock = installClock(*run->engine);
            run->engine->setMetronomeEnabled(true);
            run->engine->setProject(&run->song);
            run->engine->play(0);
        }
        playFor(1.1);
        return !QTest::currentTestFailed();
    }

    // To the end of the song, which both reach together.
    void playToEnd()
    {
        playFor(30);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!live.engine->isPlaying());
    }

    // Ticks every 12.3 ms of the shared clock, off the beat grid; fails where the blocks
    // differ. The caller checks QTest::currentTestFailed().
    void playFor(double seconds)
    {
        const qint64 until = now + qint64(seconds * 1e9);
        while (now < until && live.engine->isPlaying()) {
            now += 12300000;
            for (Run* run : {&live, &fresh}) {
                run->clock->setSeconds((now - run->startNsecs) / 1e9);
                tick(*run->engine);
            }
            QCOMPARE(fresh.engine->isPlaying(), live.engine->isPlaying());
            const QVector<float> heard = audiofixtures::render(live.player, 256);
            QVERIFY2(heard == audiofixtures::render(fresh.player, 256),
                     qPrintable(QStringLiteral("differs at beat %1")
                                    .arg(live.engine->playheadBeat())));
        }
    }

    void edit(Edit edit)
    {
        for (Run* run : {&live, &fresh})
            liveedits::apply(run->song, edit, original);
    }

    // Both clocks restarted now (a start, a seek).
    void clocksRestarted() { live.startNsecs = fresh.startNsecs = now; }

    Project original;
    Run live;
    Run fresh;
    qint64 now = 0;
};

} // namespace

Q_DECLARE_METATYPE(Gone)

Q_DECLARE_METATYPE(Action)

class PlaybackEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void transport_Signals_data();
    void transport_Signals();
    void play_Resume_StoredPlayheadOrStartPosition();
    void play_NoProject_DoesNothing();
    void loopRange_Rules_data();
    void loopRange_Rules();
    void loopWrap_ContinuesAtSamePhase_data();
    void loopWrap_ContinuesAtSamePhase();
    void loopWrap_SkipsUnsentEventsAndPlaysLoopAgain();
    void tick_SendsDueEventsOnTrackChannels();
    void endOfSong_StopsAfterOneBar_data();
    void endOfSong_StopsAfterOneBar();
    void tempo_BeatFromElapsedTime_data();
    void tempo_BeatFromElapsedTime();
    void tempo_ChangeWhilePlaying_AppliesToWholeRun();
    void metronome_ToggleWhilePlaying_RestartsAtCurrentBeat();
    void reschedule_WhilePlaying_KeepsClockAndSoundsNewNotes();
    void reschedule_AfterEdits_SoundsAsFreshStart_data();
    void reschedule_AfterEdits_SoundsAsFreshStart();
    void reschedule_AfterLoopLibraryReload_RendersEveryHeardTrack();
    void backgroundReschedule_LastEditWins_SoundsAsFreshStart_data();
    void backgroundReschedule_LastEditWins_SoundsAsFreshStart();
    void backgroundReschedule_StopPauseOrSeekWhileRendering_DropsIt_data();
    void backgroundReschedule_StopPauseOrSeekWhileRendering_DropsIt();
    void backgroundReschedule_ChannelsChangeWithTheSchedule_data();
    void backgroundReschedule_ChannelsChangeWithTheSchedule();
    void backgroundReschedule_WhatItReadsGoesWhileRendering_data();
    void backgroundReschedule_WhatItReadsGoesWhileRendering();
    void cursorForBeat_FirstEventNotBefore_data();
    void cursorForBeat_FirstEventNotBefore();

    void previewNote_SetsInstrumentUpOnlyWhenItChanges();
    void previewNote_EmptyInstrumentFirst_KeepsChannelProgram();
    void previewChord_ProgramZero_EachReleasedAfter600ms();
    void previewVariant_NotesTimedFromCall();
    void previews_OnTheirOwnClock_ComeWithoutTicks();
    void bankLoading_PlayAndPreviewWaitForIt_data();
    void bankLoading_PlayAndPreviewWaitForIt();

private:
    QTemporaryDir m_dir;
    QString m_bank;
    std::unique_ptr<InstrumentLibrary> m_instruments;
    std::unique_ptr<SoundfontPlayer> m_player;
    // The engine is given raw pointers to the player and the instrument library, so both are
    // declared before it and outlive it.
    std::unique_ptr<PlaybackEngine> m_engine;
    std::unique_ptr<Project> m_song;
    ManualClock* m_clock = nullptr;
};

void PlaybackEngineTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_bank = audiofixtures::writeBank(m_dir.path(), QStringLiteral("gm.sf2"),
                                      audiofixtures::gmPresets());
    m_instruments = std::make_unique<InstrumentLibrary>(m_dir.filePath(QStringLiteral("sf")));
    m_instruments->loadBuiltinGmInstruments();
}

// Qt Test calls init and cleanup around each case and each row, so no run, loop range or preview
// carries over.
void PlaybackEngineTest::init()
{
    m_player = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(m_player->loadGmBank(m_bank));
    m_engine = std::make_unique<PlaybackEngine>(m_player.get(), nullptr, m_instruments.get());
    m_clock = installClock(*m_engine);
    m_song = std::make_unique<Project>();
    m_song->bpm = 120;
}

void PlaybackEngineTest::cleanup()
{
    // The engine goes first because it still points to the player and the song.
    m_engine.reset();
    m_player.reset();
    m_song.reset();
}

void PlaybackEngineTest::transport_Signals_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<Action>("action");
    QTest::addColumn<double>("argument");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<bool>("playingAfter");

    // Playing runs start at beat 1 and stand at beat 3 (one second at 120 bpm); the loop
    // is 2 to 6.
    const auto list = [](std::initializer_list<const char*> items) {
        QStringList out;
        for (const char* item : items)
            out.append(QString::fromLatin1(item));
        return out;
    };
    // setProject does what stop does and then moves to 0, hence two playhead signals. With a loop
    // they differ: stop goes to the loop's start, and only then does the head go to 0.
    QTest::newRow("setProject stopped") << false << false << Action::SetProject << 0.0
                                        << list({"head 0", "head 0"}) << 0.0 << false;
    QTest::newRow("setProject stopped, loop") << false << true << Action::SetProject << 0.0
                                              << list({"head 2", "head 0"}) << 0.0 << false;
    QTest::newRow("setProject playing")
        << true << false << Action::SetProject << 0.0
        << list({"playing false", "head 0", "head 0"}) << 0.0 << false;
    QTest::newRow("play stopped") << false << false << Action::Play << 3.5
                                  << list({"playing true", "head 3.5"}) << 3.5 << true;
    // A restart sends playing true again, with no playing false between, so a listener must not
    // count the two against each other.
    QTest::newRow("play playing restarts") << true << false << Action::Play << 7.0
                                           << list({"playing true", "head 7"}) << 7.0 << true;
    // Pausing sends no playhead signal; the position has to be read from playheadBeat.
    QTest::newRow("pause playing") << true << false << Action::Pause << 0.0
                                   << list({"playing false"}) << 3.0 << false;
    QTest::newRow("pause stopped") << false << false << Action::Pause << 0.0 << QStringList()
                                   << 0.0 << false;
    QTest::newRow("stop playing") << true << false << Action::Stop << 0.0
                                  << list({"playing false", "head 0"}) << 0.0 << false;
    QTest::newRow("stop playing, loop") << true << true << Action::Stop << 0.0
                                        << list({"playing false", "head 2"}) << 2.0 << false;
    QTest::newRow("stop stopped") << false << false << Action::Stop << 0.0
                                  << list({"head 0"}) << 0.0 << false;
    QTest::newRow("seek stopped") << false << false << Action::Seek << 6.0
                                  << list({"head 6"}) << 6.0 << false;
    QTest::newRow("seek stopped, negative") << false << false << Action::Seek << -3.0
                                            << list({"head 0"}) << 0.0 << false;
    QTest::newRow("seek playing restarts") << true << false << Action::Seek << 6.0
                                           << list({"playing true", "head 6"}) << 6.0 << true;
}

void PlaybackEngineTest::transport_Signals()
{
    QFETCH(bool, playing);
    QFETCH(bool, loop);
    QFETCH(Action, action);
    QFETCH(double, argument);
    QFETCH(QStringList, expected);
    QFETCH(double, playhead);
    QFETCH(bool, playingAfter);

    // Given a song of two bars, stopped or standing at beat 3 of a run.
    m_song->tracks.append(melodyTrack({{60, 0, 1}}, QStringLiteral("gm_piano"), 8));
    m_engine->setProject(m_song.get());
    if (loop)
        m_engine->setLoopRange(2, 6);
    if (playing) {
        m_engine->play(1);
        m_clock->setSeconds(1.0);
    }
    SignalLog log(*m_engine);

    // When the transport acts.
    Project other;
    switch (action) {
    case Action::SetProject: m_engine->setProject(&other); break;
    case Action::Play: m_engine->play(argument); break;
    case Action::Pause: m_engine->pause(); break;
    case Action::Stop: m_engine->stop(); break;
    case Action::Seek: m_engine->setPlayheadBeat(argument); break;
    }

    // Then it reports exactly these signals and stands where it should.
    QCOMPARE(log.entries, expected);
    QCOMPARE(m_engine->isPlaying(), playingAfter);
    QCOMPARE(m_engine->playheadBeat(), playhead);
    if (action == Action::SetProject)
        QCOMPARE(m_engine->project(), &other);
    m_engine->stop();
}

// A negative start or NaN means going on from the stored playhead: where pause left it, or where
// stop put it, which is the loop's start if there is a loop and 0 if not.
void PlaybackEngineTest::play_Resume_StoredPlayheadOrStartPosition()
{
    m_song->tracks.append(melodyTrack({{60, 0, 1}}, QStringLiteral("gm_piano")));
    m_engine->setProject(m_song.get());

    m_engine->play(0);
    m_clock->setSeconds(1.5);
    m_engine->pause();
    m_engine->play(-1);
    // play restarts the clock, so the 1.5 seconds before the pause are not added again, which
    // would give 6.
    QCOMPARE(m_engine->playheadBeat(), 3.0);

    m_engine->stop();
    m_engine->play(-1);
    QCOMPARE(m_engine->playheadBeat(), 0.0);

    m_engine->setLoopRange(2, 6);
    m_engine->stop();
    m_engine->play(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(m_engine->playheadBeat(), 2.0);
    m_engine->stop();
}

void PlaybackEngineTest::play_NoProject_DoesNothing()
{
    SignalLog log(*m_engine);
    m_engine->play(0);
    m_engine->setMetronomeEnabled(true);
    m_engine->rescheduleIfPlaying();
    QVERIFY(!m_engine->isPlaying());
    QVERIFY(log.entries.isEmpty());
}

void PlaybackEngineTest::loopRange_Rules_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("loopStart");
    QTest::addColumn<double>("loopEnd");

    // Each row starts from the loop 8 to 16.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("plain") << 1.5 << 3.0 << 1.5 << 3.0;
    QTest::newRow("negative start counts as 0") << -2.0 << 4.0 << 0.0 << 4.0;
    QTest::newRow("empty range ignored") << 4.0 << 4.0 << 8.0 << 16.0;
    QTest::newRow("reversed range ignored") << 6.0 << 4.0 << 8.0 << 16.0;
    // NaN makes any ordered comparison false, so a test for end <= start alone would let this
    // through.
    QTest::newRow("not a number ignored") << nan << 4.0 << 8.0 << 16.0;
}

void PlaybackEngineTest::loopRange_Rules()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, loopStart);
    QFETCH(double, loopEnd);

    m_engine->setProject(m_song.get());
    // Beat 5 lies outside the loops set below, so a playhead pulled into the range would be
    // noticed.
    m_engine->setPlayheadBeat(5);
    m_engine->setLoopRange(8, 16);
    m_engine->setLoopRange(start, end);
    QVERIFY(m_engine->isLoopEnabled());
    QCOMPARE(m_engine->loopStartBeat(), loopStart);
    QCOMPARE(m_engine->loopEndBeat(), loopEnd);
    // The range never moves the playhead.
    QCOMPARE(m_engine->playheadBeat(), 5.0);

    m_engine->clearLoopRange();
    QVERIFY(!m_engine->isLoopEnabled());
    // With the range gone, stop goes to 0 again and not to the loop's start.
    m_engine->stop();
    QCOMPARE(m_engine->playheadBeat(), 0.0);
}

// The new beat is 8 plus the distance from 8 modulo the length of 8: for 33 that is 25 mod 8 = 1,
// so 9. The end belongs to the next pass, so 16 becomes 8.
void PlaybackEngineTest::loopWrap_ContinuesAtSamePhase_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("reached");
    QTest::addColumn<double>("continued");

    QTest::newRow("just past the loop end") << 0.0 << 16.3 << 8.3;
    QTest::newRow("exactly at the loop end") << 0.0 << 16.0 << 8.0;
    // Starting past the end is allowed; the run is brought into the loop at the first tick, here
    // with 0 seconds gone.
    QTest::newRow("started beyond the loop") << 20.0 << 20.0 << 12.0;
    QTest::newRow("more than a loop beyond") << 0.0 << 33.0 << 9.0;
}

void PlaybackEngineTest::loopWrap_ContinuesAtSamePhase()
{
    QFETCH(double, from);
    QFETCH(double, reached);
    QFETCH(double, continued);

    // Given a 120 bpm 4/4 song looping 8 to 16.
    m_song->tracks.append(melodyTrack({{60, 0, 1}}, QStringLiteral("gm_piano")));
    m_engine->setProject(m_song.get());
    m_engine->setLoopRange(8, 16);
    m_engine->play(from);
    QList<double> heads;
    connect(m_engine.get(), &PlaybackEngine::playheadChanged, this,
            [&heads](double beat) { heads.append(beat); });

    // When the clock reaches the beat.
    const int restarts = m_clock->restarts;
    m_clock->setSeconds((reached - from) / 2);
    tick(*m_engine);

    // Then the run goes on inside the loop, the clock restarted there.
    QCOMPARE(heads.size(), 1);
    // There is one signal, with the wrapped beat, so a listener does not see the beat past the
    // end. The beat comes out of floating-point steps, hence the tolerance.
    QVERIFY2(std::fabs(heads.first() - continued) < 1e-6, qPrintable(QString::number(heads.first())));
    // Seconds count from the beat where the loop went on; without a restart the old ones would be
    // added to it.
    QCOMPARE(m_clock->restarts, restarts + 1);
    QVERIFY(m_engine->isPlaying());
    m_engine->stop();
}

void PlaybackEngineTest::loopWrap_SkipsUnsentEventsAndPlaysLoopAgain()
{
    // Given a note at 8.5 inside the loop 8 to 16 and one at 15.95 just before its end.
    m_song->tracks.append(
        melodyTrack({{69, 8.5, 0.2}, {81, 15.95, 1}}, QStringLiteral("gm_piano")));
    m_engine->setProject(m_song.get());
    m_engine->setLoopRange(8, 16);
    m_engine->play(8);

    m_clock->setSeconds(0.3); // beat 8.6
    tick(*m_engine);
    QVERIFY(isNear(soundingHz(*m_player), pianoHz(69)));
    m_clock->setSeconds(0.4); // 8.8: released
    tick(*m_engine);
    QCOMPARE(soundingHz(*m_player), 0.0);

    // When the next tick lands past the loop end: the note at 15.95 was never sent.
    m_clock->setSeconds(4.15); // 16.3, continues at 8.3
    tick(*m_engine);
    // The note at 15.95 lasts a beat, so sent late it would still sound here, at the start of the
    // loop.
    QCOMPARE(soundingHz(*m_player), 0.0);

    // Then the loop's note sounds again.
    m_clock->setSeconds(0.125); // 8.55
    // The seconds now count from 8.3, so 0.125 gives 8.55. The wrap moved the run back to the
    // first event after 8.3, so the note at 8.5 is sent a second time.
    tick(*m_engine);
    QVERIFY(isNear(soundingHz(*m_player), pianoHz(69)));
    m_engine->stop();
}

void PlaybackEngineTest::tick_SendsDueEventsOnTrackChannels()
{
    // Given a piano note at beat 1 on track 0 and a bass note at beat 2 on track 1.
    m_song->tracks.append(melodyTrack({{69, 1, 0.5}}, QStringLiteral("gm_piano")));
    // The same key on both tracks: only the program of each channel makes the two frequencies
    // differ.
    m_song->tracks.append(melodyTrack({{69, 2, 0.5}}, QStringLiteral("gm_bajo")));
    m_engine->setProject(m_song.get());
    m_engine->play(0);

    m_clock->setSeconds(0.4995); // 0.999
    tick(*m_engine);
    QCOMPARE(soundingHz(*m_player), 0.0);
    m_clock->setSeconds(0.5); // 1.0: due
    tick(*m_engine);
    QVERIFY(isNear(soundingHz(*m_player), audiofixtures::kPianoHz));
    m_clock->setSeconds(0.75); // 1.5: released
    tick(*m_engine);
    QCOMPARE(soundingHz(*m_player), 0.0);
    m_clock->setSeconds(1.0); // 2.0: the bass channel got its program
    tick(*m_engine);
    QVERIFY(isNear(soundingHz(*m_player), audiofixtures::kBassHz));

    // Pausing silences the player.
    m_engine->pause();
    // The bass note runs to 2.5 and the clock stands at 2.0, so the silence comes from pause and
    // not from its release.
    QCOMPARE(soundingHz(*m_player), 0.0);
}

void PlaybackEngineTest::endOfSong_StopsAfterOneBar_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("stillPlaying"); // -1: stops at the first tick
    QTest::addColumn<double>("stopped");

    QTest::newRow("empty song") << QString() << 0.0 << 4.0 << 4.01;
    QTest::newRow("empty song from beat 10") << QString() << 10.0 << -1.0 << 10.0;
    // The block makes the song one bar long, beyond its last note at 2.
    QTest::newRow("note in a one-bar block") << QStringLiteral("note") << 0.0 << 8.0 << 8.01;
    QTest::newRow("only a voice clip of 4 bars") << QStringLiteral("voice") << 0.0 << 20.0
                                                 << 20.01;
    QTest::newRow("metronome clicks to bar 4") << QStringLiteral("metronome") << 0.0 << 16.05
                                               << 16.15;
    // A block far beyond 30 minutes (3600 beats at 120 bpm) plays only those.
    QTest::newRow("block past 30 minutes") << QStringLiteral("far block") << 3590.0 << 3599.9
                                           << 3600.0;
}

void PlaybackEngineTest::endOfSong_StopsAfterOneBar()
{
    QFETCH(QString, content);
    QFETCH(double, from);
    QFETCH(double, stillPlaying);
    QFETCH(double, stopped);

    if (content == QLatin1String("note"))
        m_song->tracks.append(melodyTrack({{60, 1, 1}}, QStringLiteral("gm_piano"), 2));
    if (content == QLatin1String("far block"))
        m_song->tracks.append(melodyTrack({{60, 1, 1}}, QStringLiteral("gm_piano"), 100000));
    if (content == QLatin1String("voice")) {
        AudioTrack voice;
        AudioClip clip;
        clip.audioFilePath = QStringLiteral("voz_1.wav");
        clip.durationBeats = 16;
        voice.clips.append(clip);
        m_song->audioTracks.append(voice);
    }
    m_engine->setMetronomeEnabled(content == QLatin1String("metronome"));
    m_engine->setProject(m_song.get());
    m_engine->play(from);
    SignalLog log(*m_engine);

    if (stillPlaying >= 0) {
        m_clock->setSeconds((stillPlaying - from) / 2);
        tick(*m_engine);
        QVERIFY(m_engine->isPlaying());
    }
    log.entries.clear();
    m_clock->setSeconds((stopped - from) / 2);
    tick(*m_engine);
    QVERIFY(!m_engine->isPlaying());
    QCOMPARE(log.entries, QStringList({QStringLiteral("head %1").arg(stopped),
                                       QStringLiteral("playing false"),
                                       QStringLiteral("head 0")}));
    QCOMPARE(m_engine->playheadBeat(), 0.0);
}

void PlaybackEngineTest::tempo_BeatFromElapsedTime_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("beat");

    QTest::newRow("120 bpm") << 120 << 1.0 << 3.0;
    // Tempos below 1 are taken as 1: 30 seconds are then half a beat, added to the start at 1.
    QTest::newRow("tempo 0 counts as 1") << 0 << 30.0 << 1.5;
    QTest::newRow("negative tempo counts as 1") << -40 << 30.0 << 1.5;
}

void PlaybackEngineTest::tempo_BeatFromElapsedTime()
{
    QFETCH(int, bpm);
    QFETCH(double, seconds);
    QFETCH(double, beat);

    m_song->bpm = bpm;
    m_song->tracks.append(melodyTrack({{60, 0, 1}}, QStringLiteral("gm_piano")));
    m_engine->setProject(m_song.get());
    m_engine->play(1);
    m_clock->setSeconds(seconds);
    // No tick is needed: playheadBeat works out the beat from the clock when asked.
    QCOMPARE(m_engine->playheadBeat(), beat);
    m_engine->stop();
}

void PlaybackEngineTest::tempo_ChangeWhilePlaying_AppliesToWholeRun()
{
    m_song->tracks.append(melodyTrack({{60, 0, 1}}, QStringLiteral("gm_piano")));
    m_engine->setProject(m_song.get());
    m_engine->play(2);
    m_clock->setSeconds(1.0);
    // The tempo is read from the song and applied to all the seconds since play, not just to those
    // after the change. At 120 the head would be at 4; at 60 the same second is one beat, so it is
    // at 3. A caller that wants to keep the position has to start the run anew.
    m_song->bpm = 60;
    QCOMPARE(m_engine->playheadBeat(), 3.0);
    m_engine->stop();
}

void PlaybackEngineTest::metronome_ToggleWhilePlaying_RestartsAtCurrentBeat()
{
    m_engine->setProject(m_song.get());
    m_engine->play(0);
    m_clock->setSeconds(1.1); // beat 2.2
    SignalLog log(*m_engine);

    // When the metronome comes on, the run restarts where it stands with clicks in it.
    m_engine->setMetronomeEnabled(true);
    QCOMPARE(log.entries, QStringList({QStringLiteral("playing true"),
                                       QStringLiteral("head 2.2")}));
    m_clock->setSeconds(0.4); // beat 3: a low wood block on the drum kit
    tick(*m_engine);
    // kDrumsHz is the pitch of key 69, and the click is on key 77, eight semitones higher.
    QVERIFY(isNear(soundingHz(*m_player), audiofixtures::kDrumsHz * std::pow(2.0, 8 / 12.0)));

    // Setting it again changes nothing.
    log.entries.clear();
    m_engine->setMetronomeEnabled(true);
    QVERIFY(log.entries.isEmpty());
    m_engine->stop();
}

void PlaybackEngineTest::reschedule_WhilePlaying_KeepsClockAndSoundsNewNotes()
{
    m_song->tracks.append(melodyTrack({}, QStringLiteral("gm_piano")));
    m_engine->setProject(m_song.get());
    m_engine->play(0);
    m_clock->setSeconds(0.5);
    tick(*m_engine);

    // When a note is added at 1.5 and the engine told.
    SignalLog log(*m_engine);
    const int restarts = m_clock->restarts;
    // The engine keeps a pointer to the song but plays from a schedule built earlier, so the new
    // note is unheard until rescheduleIfPlaying builds it again.
    m_song->tracks[0].melodyBlocks[0].notes.append({69, 1.5, 1, 100});
    m_engine->refreshChannels();
    m_engine->rescheduleIfPlaying();

    // Then nothing restarts and the note sounds at its beat.
    QVERIFY(log.entries.isEmpty());
    QCOMPARE(m_clock->restarts, restarts);
    QCOMPARE(m_engine->playheadBeat(), 1.0);
    m_clock->setSeconds(0.75);
    tick(*m_engine);
    QVERIFY(isNear(soundingHz(*m_player), pianoHz(69)));
    m_engine->stop();
}

void PlaybackEngineTest::reschedule_AfterEdits_SoundsAsFreshStart_data()
{
    QTest::addColumn<QList<Edit>>("edits");

    QTest::newRow("one track") << QList<Edit>{Edit::LoopPlaced};
    QTest::newRow("tempo") << QList<Edit>{Edit::Tempo};
    QTest::newRow("meter") << QList<Edit>{Edit::Meter};
    QTest::newRow("chord") << QList<Edit>{Edit::Chord};
    QTest::newRow("mute, unmute") << QList<Edit>{Edit::Mute, Edit::Unmute};
    QTest::newRow("solo, edit under it, unsolo")
        << QList<Edit>{Edit::Solo, Edit::MelodyNote, Edit::Unsolo};
    QTest::newRow("one track, undo") << QList<Edit>{Edit::MelodyNote, Edit::Undo};
}

void PlaybackEngineTest::reschedule_AfterEdits_SoundsAsFreshStart()
{
    QFETCH(QList<Edit>, edits);

    // Given two players of the same bank playing the same song with the metronome, tick by
    // tick on manual clocks: `live` is rescheduled after each edit, `fresh` starts again
    // from the same beat, rendering the edited song whole.
    liveedits::StandardLoops content;
    LoopLibrary& loops = content.library;
    Project original;
    liveedits::fillSong(original);
    struct Run
    {
        SoundfontPlayer player{SoundfontPlayer::Mode::OfflineRender};
        Project song;
        std::unique_ptr<PlaybackEngine> engine;
        ManualClock* clock = nullptr;
        qint64 startNsecs = 0; // when its clock last restarted, on the live run's clock
    };
    Run live;
    Run fresh;
    for (Run* run : {&live, &fresh}) {
        QVERIFY(run->player.loadGmBank(m_bank));
        run->song.loadJson(original.toJson());
        run->engine = std::make_unique<PlaybackEngine>(&run->player, &loops, m_instruments.get());
        run->clock = installClock(*run->engine);
        run->engine->setMetronomeEnabled(true);
        run->engine->setProject(&run->song);
        run->engine->play(0);
    }

    // A tick lands every 12.3 ms of the live clock, off the song's beat grid; both players
    // then render the same block, which must come out the same to the sample. Edits come
    // at beats 2.2, 5.2 and 8.2 (at 120 bpm).
    constexpr qint64 kStepNsecs = 12300000;
    qint64 now = 0;
    const auto playFor = [&](double seconds) {
        const qint64 until = now + qint64(seconds * 1e9);
        while (now < until && live.engine->isPlaying()) {
            now += kStepNsecs;
            for (Run* run : {&live, &fresh}) {
                run->clock->setSeconds((now - run->startNsecs) / 1e9);
                tick(*run->engine);
            }
            QCOMPARE(fresh.engine->isPlaying(), live.engine->isPlaying());
            const QVector<float> heard = audiofixtures::render(live.player, 256);
            QVERIFY2(heard == audiofixtures::render(fresh.player, 256),
                     qPrintable(QStringLiteral("differs at beat %1")
                                    .arg(live.engine->playheadBeat())));
        }
    };

    playFor(1.1);
    if (QTest::currentTestFailed())
        return;
    for (Edit edit : edits) {
        // When the song is edited while playing.
        for (Run* run : {&live, &fresh})
            liveedits::apply(run->song, edit, original);
        live.engine->refreshChannels();
        live.engine->rescheduleIfPlaying();
        fresh.engine->refreshChannels();
        fresh.engine->play(fresh.engine->playheadBeat());
        fresh.startNsecs = now;
        // Then the rest sounds as the fresh start does, to the end of the song.
        playFor(1.5);
        if (QTest::currentTestFailed())
            return;
    }
    playFor(30);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!live.engine->isPlaying());
}

void PlaybackEngineTest::reschedule_AfterLoopLibraryReload_RendersEveryHeardTrack()
{
    // Given a song playing whose tracks were all rendered once.
    liveedits::StandardLoops content;
    LoopLibrary& loops = content.library;
    PlaybackEngine engine(m_player.get(), &loops, m_instruments.get());
    installClock(engine);
    liveedits::fillSong(*m_song);
    engine.setProject(m_song.get());
    engine.play(0);
    QCOMPARE(engine.renderedTrackCount(), 4);
    engine.rescheduleIfPlaying();
    QCOMPARE(engine.renderedTrackCount(), 0);

    // When the library reads its content again, kept tracks may name loops that changed.
    loops.reload();
    engine.rescheduleIfPlaying();
    QCOMPARE(engine.renderedTrackCount(), 4);
    engine.stop();
}

void PlaybackEngineTest::backgroundReschedule_LastEditWins_SoundsAsFreshStart_data()
{
    QTest::addColumn<QList<Edit>>("edits");

    QTest::newRow("one track") << QList<Edit>{Edit::LoopPlaced};
    QTest::newRow("chord") << QList<Edit>{Edit::Chord};
    QTest::newRow("tempo") << QList<Edit>{Edit::Tempo};
    QTest::newRow("track removed") << QList<Edit>{Edit::TrackRemoved};
    // Each edit comes while the one before renders: the last song is the one to play.
    QTest::newRow("edits in a row")
        << QList<Edit>{Edit::MelodyNote, Edit::LoopPlaced, Edit::Chord};
    QTest::newRow("solo, edit under it")
        << QList<Edit>{Edit::Solo, Edit::MelodyNote};
    QTest::newRow("edit, undo") << QList<Edit>{Edit::LoopPlaced, Edit::Undo};
}

void PlaybackEngineTest::backgroundReschedule_LastEditWins_SoundsAsFreshStart()
{
    QFETCH(QList<Edit>, edits);

    // Given two runs of a song playing alike
    liveedits::StandardLoops content;
    TwinRuns runs;
    QVERIFY(runs.start(m_bank, content.library, m_instruments.get()));

    // When the live run is told of each edit at once, and the fresh one starts again after
    // the last
    for (Edit edit : edits) {
        runs.edit(edit);
        runs.live.engine->refreshChannels();
        runs.live.engine->rescheduleInBackground();
    }
    QVERIFY(runs.live.engine->isRescheduling());
    runs.fresh.engine->refreshChannels();
    runs.fresh.engine->play(runs.fresh.engine->playheadBeat());
    runs.fresh.startNsecs = runs.now;

    // Then, once the new schedule took over, the rest sounds as the fresh start does, to
    // the end of the song, on the clock that kept running
    QTRY_VERIFY(!runs.live.engine->isRescheduling());
    runs.playToEnd();
}

void PlaybackEngineTest::backgroundReschedule_StopPauseOrSeekWhileRendering_DropsIt_data()
{
    QTest::addColumn<Action>("action");

    QTest::newRow("stop") << Action::Stop;
    QTest::newRow("pause") << Action::Pause;
    QTest::newRow("seek") << Action::Seek;
}

void PlaybackEngineTest::backgroundReschedule_StopPauseOrSeekWhileRendering_DropsIt()
{
    QFETCH(Action, action);

    // Given a chord edit rendering in the background, which renders every track
    liveedits::StandardLoops content;
    TwinRuns runs;
    QVERIFY(runs.start(m_bank, content.library, m_instruments.get()));
    const int scheduled = runs.live.engine->cursorForBeat(1e9);
    runs.edit(Edit::Chord); // a seventh: one note more
    runs.live.engine->rescheduleInBackground();

    // When the transport moves before it ends (both runs alike)
    for (TwinRuns::Run* run : {&runs.live, &runs.fresh}) {
        PlaybackEngine& engine = *run->engine;
        switch (action) {
        case Action::Stop: engine.stop(); break;
        case Action::Pause: engine.pause(); break;
        case Action::Seek: engine.setPlayheadBeat(6); break;
        case Action::SetProject:
        case Action::Play: break;
        }
    }

    // Then nothing is left to take over, even once the render ended,
    QVERIFY(!runs.live.engine->isRescheduling());
    QCOMPARE(runs.live.engine->isPlaying(), action == Action::Seek);
    if (action != Action::Seek) {
        QCOMPARE(runs.live.engine->cursorForBeat(1e9), scheduled); // waits for its end
        QCoreApplication::processEvents();
        QCOMPARE(runs.live.engine->isPlaying(), false);
        for (TwinRuns::Run* run : {&runs.live, &runs.fresh}) {
            QCOMPARE(soundingHz(run->player), 0.0);
            run->engine->play(action == Action::Stop ? 2.0 : -1.0);
        }
    }
    runs.clocksRestarted();
    // and the edited song plays as a fresh start of it, with no late takeover cutting in
    QCoreApplication::processEvents();
    runs.playToEnd();
}

void PlaybackEngineTest::backgroundReschedule_ChannelsChangeWithTheSchedule_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("playing") << true;
    QTest::newRow("stopped") << false;
}

void PlaybackEngineTest::backgroundReschedule_ChannelsChangeWithTheSchedule()
{
    QFETCH(bool, playing);

    // Given a piano track on channel 0 and a bass track on channel 1
    m_song->tracks.append(melodyTrack({{69, 8, 0.5}}, QStringLiteral("gm_piano")));
    m_song->tracks.append(melodyTrack({{69, 8, 0.5}}, QStringLiteral("gm_bajo")));
    m_engine->setProject(m_song.get());
    m_engine->play(0);
    if (!playing)
        m_engine->stop();

    // When the piano track goes, the bass moving down to channel 0
    m_song->tracks.removeFirst();
    m_engine->rescheduleInBackground();

    // Then, while the old schedule still plays, channel 0 keeps the piano its notes were
    // made for
    const auto heardOnChannel0 = [this] {
        m_player->allNotesOff(-1);
        m_player->noteOn(0, 69, 100);
        const double hz = soundingHz(*m_player);
        m_player->allNotesOff(-1);
        return hz;
    };
    if (playing) {
        QVERIFY(m_engine->isRescheduling());
        QVERIFY(isNear(heardOnChannel0(), audiofixtures::kPianoHz));
        QTRY_VERIFY(!m_engine->isRescheduling());
    }
    // and the new schedule brings the bass with it (at once when stopped)
    QVERIFY(isNear(heardOnChannel0(), audiofixtures::kBassHz));
}

void PlaybackEngineTest::backgroundReschedule_WhatItReadsGoesWhileRendering_data()
{
    QTest::addColumn<Gone>("gone");

    QTest::newRow("engine destroyed") << Gone::Engine;
    QTest::newRow("player destroyed") << Gone::Player;
    QTest::newRow("song let go and deleted") << Gone::Song;
    QTest::newRow("loop library read again") << Gone::LibraryContent;
}

void PlaybackEngineTest::backgroundReschedule_WhatItReadsGoesWhileRendering()
{
    QFETCH(Gone, gone);

    // Given a song playing whose chord edit renders every track in the background
    liveedits::StandardLoops content;
    auto player = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player->loadGmBank(m_bank));
    auto engine = std::make_unique<PlaybackEngine>(player.get(), &content.library,
                                                   m_instruments.get());
    ManualClock* clock = installClock(*engine);
    auto song = std::make_unique<Project>();
    liveedits::fillSong(*song);
    engine->setProject(song.get());
    engine->play(0);
    clock->setSeconds(1);
    tick(*engine);
    liveedits::apply(*song, Edit::Chord, *song);
    engine->rescheduleInBackground();

    // When what it was made from goes before it ends
    switch (gone) {
    case Gone::Engine:
        engine.reset();
        break;
    case Gone::Player:
        player.reset();
        break;
    case Gone::Song:
        engine->setProject(nullptr);
        song.reset();
        break;
    case Gone::LibraryContent:
        content.library.reload();
        break;
    }

    // Then the render ends harmlessly (the sanitizer run checks no freed memory is read),
    // and an engine still there goes on as it should
    if (!engine)
        return;
    engine->renderedTrackCount(); // waits for the render to end
    QCoreApplication::processEvents();
    QVERIFY(!engine->isRescheduling());
    QCOMPARE(engine->isPlaying(), gone == Gone::LibraryContent);
    if (gone != Gone::LibraryContent)
        return;
    // a library read again has the next edit render every heard track
    engine->rescheduleInBackground();
    QTRY_VERIFY(!engine->isRescheduling());
    QCOMPARE(engine->renderedTrackCount(), 4);
    engine->stop();
}

void PlaybackEngineTest::cursorForBeat_FirstEventNotBefore_data()
{
    QTest::addColumn<double>("beat");
    QTest::addColumn<int>("cursor");

    // Events: on at 0, off at 1, on at 2, off at 3.
    QTest::newRow("before the first") << -1.0 << 0;
    QTest::newRow("at the first") << 0.0 << 0;
    QTest::newRow("within tolerance of the second") << 1.0 - 1e-10 << 1;
    // 1.5 lies between index 1, the release at beat 1, and index 2, the start at beat 2, and the
    // later one is taken.
    QTest::newRow("between") << 1.5 << 2;
    QTest::newRow("at the last") << 3.0 << 3;
    // The number of events, one past the last index: nothing is left to send, and the cursor must
    // not be used as an index.
    QTest::newRow("past the last") << 3.1 << 4;
}

void PlaybackEngineTest::cursorForBeat_FirstEventNotBefore()
{
    QFETCH(double, beat);
    QFETCH(int, cursor);

    QCOMPARE(m_engine->cursorForBeat(5), 0); // no schedule yet
    m_song->tracks.append(melodyTrack({{60, 0, 1}, {62, 2, 1}}, QStringLiteral("gm_piano")));
    m_engine->setProject(m_song.get());
    m_engine->play(0);
    // play builds the schedule and pause leaves it in place, so the lookup works after both.
    m_engine->pause();
    QCOMPARE(m_engine->cursorForBeat(beat), cursor);
}

void PlaybackEngineTest::previewNote_SetsInstrumentUpOnlyWhenItChanges()
{
    const QString bass = QStringLiteral("gm_bajo");
    m_engine->previewNoteOn(69, bass, 100);
    QVERIFY(isNear(soundingHz(*m_player), audiofixtures::kBassHz));
    m_engine->previewNoteOff(69);
    QCOMPARE(soundingHz(*m_player), 0.0);

    // The same instrument again is not set up again: the program changed behind the
    // engine's back stays.
    m_player->selectGmProgram(13, 0);
    // Key 69 on the bass now sounds as piano, which shows that the engine remembered the id and
    // skipped the set-up; previews use channel 13.
    m_engine->previewNoteOn(69, bass, 100);
    QVERIFY(isNear(soundingHz(*m_player), audiofixtures::kPianoHz));
    m_engine->stopPreview();
    QCOMPARE(soundingHz(*m_player), 0.0);

    // After a chord preview the instrument is set up again.
    m_engine->previewChord({69}, 80);
    // The chord puts program 0 on the same channel, so the remembered id has to be dropped; if
    // not, the next bass preview would sound as piano.
    QVERIFY(isNear(soundingHz(*m_player), audiofixtures::kPianoHz));
    m_engine->stopPreview();
    m_engine->previewNoteOn(69, bass, 100);
    QVERIFY(isNear(soundingHz(*m_player), audiofixtures::kBassHz));
    m_engine->previewNoteOff(69);
    QCOMPARE(soundingHz(*m_player), 0.0);
}

void PlaybackEngineTest::previewNote_EmptyInstrumentFirst_KeepsChannelProgram()
{
    // Starting from the bass makes a difference audible: a set-up for an unknown id would choose
    // program 0, the piano.
    m_player->selectGmProgram(13, 33);
    m_engine->previewNoteOn(69, QString(), 100);
    QVERIFY(isNear(soundingHz(*m_player), audiofixtures::kBassHz));
}

void PlaybackEngineTest::previewChord_ProgramZero_EachReleasedAfter600ms()
{
    // Given the preview channel on the bass, a three-note chord, and 300 ms later another.
    ManualClock* clock = installPreviewClock(*m_engine);
    QVERIFY(clock);
    const auto soundAt = [&](double seconds) {
        clock->setSeconds(seconds);
        tickPreviews(*m_engine);
        return soundingHz(*m_player);
    };
    m_engine->previewNoteOn(57, QStringLiteral("gm_bajo"), 100);
    m_engine->previewNoteOff(57);
    m_engine->previewChord({69, 73, 76}, 80);
    QVERIFY(soundingHz(*m_player) > 0);
    QVERIFY(soundAt(0.3) > 0);
    m_engine->previewChord({81}, 80);

    // Then the first chord is gone after 600 ms, the second one still sounds on piano...
    QVERIFY(isNear(soundAt(0.75), pianoHz(81)));
    QVERIFY(isNear(soundAt(0.899), pianoHz(81)));
    // ...until its own 600 ms are over.
    QCOMPARE(soundAt(0.9), 0.0);
}

void PlaybackEngineTest::previewVariant_NotesTimedFromCall()
{
    // Given a variant with 69 from 0 to 0.5 and 81 from 1.5 to 2, at 120 bpm on the bass.
    ManualClock* clock = installPreviewClock(*m_engine);
    QVERIFY(clock);
    const auto soundAt = [&](double seconds) {
        clock->setSeconds(seconds);
        tickPreviews(*m_engine);
        return soundingHz(*m_player);
    };
    LoopVariant variant;
    variant.notes = {{69, 0, 0.5, 100}, {81, 1.5, 0.5, 100}};
    m_engine->previewVariant(variant, QStringLiteral("gm_bajo"), 120, 4);

    // Then 69 sounds for 250 ms, and 81 from 750 ms to 1000 ms.
    QVERIFY(isNear(soundAt(0.0), audiofixtures::kBassHz));
    QVERIFY(isNear(soundAt(0.249), audiofixtures::kBassHz));
    QCOMPARE(soundAt(0.5), 0.0);
    QCOMPARE(soundAt(0.749), 0.0);
    QVERIFY(isNear(soundAt(0.75), audiofixtures::kBassHz * 2));
    QVERIFY(isNear(soundAt(0.999), audiofixtures::kBassHz * 2));
    QCOMPARE(soundAt(1.0), 0.0);
}

void PlaybackEngineTest::previews_OnTheirOwnClock_ComeWithoutTicks()
{
    // Given the editor's own clock: a chord preview's release comes by itself, not before
    // its 600 ms.
    QElapsedTimer clock;
    clock.start();
    m_engine->previewChord({69}, 80);
    QVERIFY(soundingHz(*m_player) > 0);
    QTRY_COMPARE_WITH_TIMEOUT(soundingHz(*m_player), 0.0, 30000);
    QVERIFY(clock.elapsed() >= 600);
}

void PlaybackEngineTest::bankLoading_PlayAndPreviewWaitForIt_data()
{
    // What the pupil does while the bank is still loading, and what happens once it is in.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<double>("soundingHz"); // the preview channel's note, 0 for none

    QTest::newRow("play waits") << "play 2" << true << 2.0 << 0.0;
    QTest::newRow("the last play counts") << "play 2,play 5" << true << 5.0 << 0.0;
    QTest::newRow("stop cancels it") << "play 2,stop" << false << 0.0 << 0.0;
    QTest::newRow("pause cancels it") << "play 2,pause" << false << 0.0 << 0.0;
    QTest::newRow("chord preview waits") << "chord" << false << 0.0 << audiofixtures::kPianoHz;
    QTest::newRow("held key waits") << "key" << false << 0.0 << audiofixtures::kBassHz;
    QTest::newRow("key let go is dropped") << "key,key off" << false << 0.0 << 0.0;
    QTest::newRow("stopped preview is dropped") << "chord,stop preview" << false << 0.0 << 0.0;
    QTest::newRow("play and preview") << "chord,play 3" << true << 3.0 << audiofixtures::kPianoHz;
}

void PlaybackEngineTest::bankLoading_PlayAndPreviewWaitForIt()
{
    QFETCH(QString, steps);
    QFETCH(bool, playing);
    QFETCH(double, playhead);
    QFETCH(double, soundingHz);

    m_engine.reset();
    m_player = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::OfflineRender, m_bank);
    m_engine = std::make_unique<PlaybackEngine>(m_player.get(), nullptr, m_instruments.get());
    m_clock = installClock(*m_engine);
    m_song->tracks.append(melodyTrack({{60, 0, 1}}, QStringLiteral("gm_piano")));
    m_engine->setProject(m_song.get());
    QSignalSpy ready(m_player.get(), &SoundfontPlayer::gmBankReady);
    QVERIFY(m_player->isLoading());

    for (const QString& step : steps.split(QLatin1Char(','))) {
        if (step.startsWith(QLatin1String("play ")))
            m_engine->play(step.mid(5).toDouble());
        else if (step == QLatin1String("stop"))
            m_engine->stop();
        else if (step == QLatin1String("pause"))
            m_engine->pause();
        else if (step == QLatin1String("chord"))
            m_engine->previewChord({69}, 80);
        else if (step == QLatin1String("key"))
            m_engine->previewNoteOn(69, QStringLiteral("gm_bajo"), 100);
        else if (step == QLatin1String("key off"))
            m_engine->previewNoteOff(69);
        else if (step == QLatin1String("stop preview"))
            m_engine->stopPreview();
        else
            QFAIL(qPrintable(step));
        QVERIFY(!m_engine->isPlaying());
    }

    QVERIFY(ready.wait());
    QCOMPARE(m_engine->isPlaying(), playing);
    QCOMPARE(m_engine->playheadBeat(), playhead);
    // No tick has run, so only the preview channel can sound.
    const double heard = enginefixture::soundingHz(*m_player);
    if (soundingHz == 0)
        QCOMPARE(heard, 0.0);
    else
        QVERIFY2(isNear(heard, soundingHz), qPrintable(QString::number(heard)));
}

int runPlaybackEngineTests(int argc, char** argv)
{
    PlaybackEngineTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_playbackengine.moc"
