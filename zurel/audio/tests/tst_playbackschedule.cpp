/*
 * Builds small songs in memory, turns them into beat-ordered note events with
 * PlaybackSchedule::build, and checks channel, key, velocity, beat and end against worked values.
 * The helpers at the top make one-note tracks and metronome options, and filter or print the
 * resulting events. One test leaves the schedule aside and renders audio through a player to hear
 * what channelplan::refreshChannels set on each channel. The last tests edit a song between
 * LiveSchedule updates and hold each result against a fresh build of the same song, which serves
 * as the reference.
 */
#include "audiofixtures.h"
#include "liveedits.h"

#include "zurel/audio/audioformat.h"
#include "zurel/audio/channelplan.h"
#include "zurel/audio/liveschedule.h"
#include "zurel/audio/playbackschedule.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace audiofixtures;
using liveedits::Edit;

namespace {

// Humanizing is switched off so that beats and velocities come out exactly as given and can be
// compared with fixed values. The 64-beat block is longer than the notes used here, which also
// shows that a schedule's end comes from its notes and not from the block length.
Track trackWithNote(int pitch, double start, double length, int velocity = 100)
{
    Track track;
    track.humanize.enabled = false;
    MelodyBlock block;
    block.durationBeats = 64;
    NoteEvent n;
    n.pitch = pitch;
    n.startBeat = start;
    n.durationBeats = length;
    n.velocity = velocity;
    block.notes.append(n);
    track.melodyBlocks.append(block);
    return track;
}

// Keeps the schedule's order, so an index into the result still follows time within the channel.
QList<ScheduledEvent> onChannel(const PlaybackSchedule& schedule, int channel)
{
    QList<ScheduledEvent> events;
    for (const ScheduledEvent& e : schedule.events) {
        if (e.channel == channel)
            events.append(e);
    }
    return events;
}

// Each channel is listed once, sorted, because events arrive in beat order and would otherwise
// list channels in the order they first sound.
QList<int> channelsOf(const PlaybackSchedule& schedule)
{
    QList<int> channels;
    for (const ScheduledEvent& e : schedule.events) {
        if (!channels.contains(e.channel))
            channels.append(e.channel);
    }
    std::sort(channels.begin(), channels.end());
    return channels;
}

// Turns events into text so that a failed list comparison names the first differing event in
// readable form. Seventeen significant digits are enough to tell any two different doubles apart,
// so equal texts mean equal beats with no tolerance.
QStringList eventTexts(const QList<ScheduledEvent>& events)
{
    QStringList texts;
    for (const ScheduledEvent& e : events)
        texts.append(QString::asprintf("%.17g %s ch%d key%d vel%d", e.beat,
                                       e.noteOn ? "on" : "off", e.channel, e.key, e.velocity));
    return texts;
}

// The loop end is passed on even when loop is false, which lets a test check that it is then
// ignored.
PlaybackSchedule::Options metronome(bool loop = false, double loopEnd = 0)
{
    PlaybackSchedule::Options options;
    options.metronomeEnabled = true;
    options.loopEnabled = loop;
    options.loopEndBeat = loopEnd;
    return options;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with the suffix _data supplies the rows for
// the slot of the same name without it. Since Q_OBJECT stands in a .cpp file, the .moc include at
// the end is needed to bring in the generated code.
class PlaybackScheduleTest : public QObject
{
    Q_OBJECT

private slots:
    void build_NoProject_Empty();
    void build_NotePairs_ShortNotesSoundMinimum();
    void build_EqualBeats_NoteOffFirst();
    void build_LoopBlocksOnTrackChannel();
    void build_MuteAndSolo_data();
    void build_MuteAndSolo();
    void build_OnlyFirst13TracksSound();
    void build_Chords_SoloNeverSilencesThem();
    void metronome_ClicksAndAccents_data();
    void metronome_ClicksAndAccents();
    void metronome_ReachesLoopEndAndSongEnd_NotPastThirtyMinutes();
    void refreshChannels_AppliesPlan();
    void liveSchedule_UpdateAfterEdits_EqualsFreshBuild_data();
    void liveSchedule_UpdateAfterEdits_EqualsFreshBuild();
    void liveSchedule_EditThroughEarlierReference_IsSeen_data();
    void liveSchedule_EditThroughEarlierReference_IsSeen();
};

void PlaybackScheduleTest::build_NoProject_Empty()
{
    // The metronome is on here, yet no clicks are expected: an empty song still gets them, a null
    // one does not.
    const PlaybackSchedule schedule = PlaybackSchedule::build(nullptr, nullptr, metronome());
    QVERIFY(schedule.events.isEmpty());
    QCOMPARE(schedule.endBeat, 0.0);
}

void PlaybackScheduleTest::build_NotePairs_ShortNotesSoundMinimum()
{
    Project song;
    // Two tracks give two on/off pairs, 4 events. The first note starts at beat 1, so its start is
    // event 0.
    song.tracks = {trackWithNote(60, 1, 2, 90), trackWithNote(62, 3, 0.01, 70)};
    const PlaybackSchedule schedule = PlaybackSchedule::build(&song, nullptr, {});

    QCOMPARE(schedule.events.size(), 4);
    const ScheduledEvent& on = schedule.events[0];
    QCOMPARE(on.beat, 1.0);
    QVERIFY(on.noteOn);
    QCOMPARE(on.channel, 0);
    QCOMPARE(on.key, 60);
    QCOMPARE(on.velocity, 90);
    // The 0.01-beat note is released after the 0.05-beat minimum on its own channel...
    const QList<ScheduledEvent> second = onChannel(schedule, 1);
    QCOMPARE(second.size(), 2);
    QCOMPARE(second[1].beat, 3.05);
    QVERIFY(!second[1].noteOn);
    QCOMPARE(second[1].velocity, 0);
    // ...while the end is its true one.
    QCOMPARE(schedule.endBeat, 3.01);
}

void PlaybackScheduleTest::build_EqualBeats_NoteOffFirst()
{
    Project song;
    Track track = trackWithNote(64, 0, 4);
    // The same key is struck again at beat 4, just where the first note ends. If the start came
    // before the release, that release would cut off the new note, as both share a channel and a
    // key. The sorted beats are 0, 4, 4, 5, so the tie sits at indices 1 and 2.
    track.melodyBlocks[0].notes.append(trackWithNote(64, 4, 1).melodyBlocks[0].notes[0]);
    song.tracks = {track};
    const PlaybackSchedule schedule = PlaybackSchedule::build(&song, nullptr, {});
    QCOMPARE(schedule.events.size(), 4);
    QCOMPARE(schedule.events[1].beat, 4.0);
    QVERIFY(!schedule.events[1].noteOn);
    QCOMPARE(schedule.events[2].beat, 4.0);
    QVERIFY(schedule.events[2].noteOn);
    QVERIFY(std::is_sorted(schedule.events.cbegin(), schedule.events.cend(),
                           ScheduledEvent::lessThan));
}

void PlaybackScheduleTest::build_LoopBlocksOnTrackChannel()
{
    // Declared before the library so that it is destroyed after it: the folder exists for as long
    // as the library does.
    QTemporaryDir dir;
    writeStandardContent(dir.path());
    LoopLibrary loops(dir.path(), nullptr);
    loops.reload();
    Project song;
    song.tracks = {trackWithNote(60, 0, 1), trackWithNote(60, 0, 1)};
    LoopBlock block;
    block.rhythmId = QStringLiteral("prueba");
    block.layerId = QStringLiteral("bombo");
    block.durationBeats = 8;
    song.tracks[1].loopBlocks.append(block);

    const PlaybackSchedule schedule = PlaybackSchedule::build(&song, &loops, {});
    QList<int> keys;
    for (const ScheduledEvent& e : onChannel(schedule, 1)) {
        if (e.noteOn)
            keys.append(e.key);
    }
    // 60 is the track's own melody note, sharing channel 1 with the loop. The pair 36, 38 sounds
    // twice within the 8-beat block.
    QCOMPARE(keys, (QList<int>{60, 36, 38, 36, 38}));
    // Both melody notes end at beat 1, so this end comes from the loop's last note and not from
    // the block's end at 8.
    QCOMPARE(schedule.endBeat, 6.5);
}

void PlaybackScheduleTest::build_MuteAndSolo_data()
{
    QTest::addColumn<QList<bool>>("muted");
    QTest::addColumn<QList<bool>>("solo");
    QTest::addColumn<QList<int>>("channels");
    QTest::newRow("all heard") << QList<bool>{false, false, false}
                               << QList<bool>{false, false, false} << QList<int>{0, 1, 2};
    QTest::newRow("mute") << QList<bool>{false, true, false} << QList<bool>{false, false, false}
                          << QList<int>{0, 2};
    QTest::newRow("solo") << QList<bool>{false, false, false} << QList<bool>{false, true, false}
                          << QList<int>{1};
    // Tracks 1 and 2 are both solo, but mute wins over solo, so track 1 stays silent. Track 0 is
    // silent because others are solo, which leaves channel 2.
    QTest::newRow("muted solo track") << QList<bool>{false, true, false}
                                      << QList<bool>{false, true, true} << QList<int>{2};
}

void PlaybackScheduleTest::build_MuteAndSolo()
{
    QFETCH(QList<bool>, muted);
    QFETCH(QList<bool>, solo);
    QFETCH(QList<int>, channels);
    Project song;
    for (int i = 0; i < muted.size(); ++i) {
        // Each track has its own pitch and start beat, and its channel is expected to equal its
        // index.
        Track track = trackWithNote(60 + i, i, 1);
        track.muted = muted[i];
        track.solo = solo[i];
        song.tracks.append(track);
    }
    QCOMPARE(channelsOf(PlaybackSchedule::build(&song, nullptr, {})), channels);
}

void PlaybackScheduleTest::build_OnlyFirst13TracksSound()
{
    // Given 15 tracks, only tracks 0 to 12 sound, on their own index.
    Project song;
    for (int i = 0; i < 15; ++i)
        song.tracks.append(trackWithNote(40 + i, i, 1));
    QList<int> expected;
    for (int i = 0; i < 13; ++i)
        expected.append(i);
    const PlaybackSchedule schedule = PlaybackSchedule::build(&song, nullptr, {});
    QCOMPARE(channelsOf(schedule), expected);
    // Track i plays from beat i to i + 1, so track 12 ends at 13. Tracks 13 and 14 would end at 14
    // and 15, which shows that tracks left out do not lengthen the song either.
    QCOMPARE(schedule.endBeat, 13.0);

    // A solo on track 14, which never sounds, still silences every other track.
    song.tracks[14].solo = true;
    QVERIFY(PlaybackSchedule::build(&song, nullptr, {}).events.isEmpty());
}

void PlaybackScheduleTest::build_Chords_SoloNeverSilencesThem()
{
    Project song;
    song.tracks = {trackWithNote(60, 0, 1), trackWithNote(62, 0, 1)};
    song.tracks[1].solo = true;
    HarmonyDegreeEvent chord;
    chord.durationBeats = 2;
    // Bars count from 0 here: bar 1 of a 4/4 song starts at beat 4, so this 2-beat chord sounds
    // from 4 to 6.
    song.harmonyTrack.ensureBlockForBar(1).events.append(chord);

    const PlaybackSchedule schedule = PlaybackSchedule::build(&song, nullptr, {});
    // Track 0 is silenced by the solo on track 1, while the chord channel is still present.
    QCOMPARE(channelsOf(schedule), (QList<int>{1, audioformat::kChordChannel}));
    const QList<ScheduledEvent> chords = onChannel(schedule, audioformat::kChordChannel);
    QCOMPARE(chords.size(), 6); // a triad
    QCOMPARE(chords.first().beat, 4.0);
    QCOMPARE(chords.first().velocity, 72);
    QCOMPARE(schedule.endBeat, 6.0);

    // The harmony track's own mute is what silences the chords, leaving the solo track alone.
    song.harmonyTrack.muted = true;
    QCOMPARE(channelsOf(PlaybackSchedule::build(&song, nullptr, {})), (QList<int>{1}));
}

void PlaybackScheduleTest::metronome_ClicksAndAccents_data()
{
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<bool>("compound");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("accentEvery"); // 0: no accents

    // An empty song still clicks 4 bars, both ends included.
    QTest::newRow("4/4") << 4 << 4 << false << 1.0 << 17 << 4;
    QTest::newRow("3/4") << 3 << 4 << false << 1.0 << 13 << 3;
    QTest::newRow("6/8 compound") << 6 << 8 << true << 1.5 << 9 << 2;
    // A 2/2 bar lasts 4 quarter beats, so 4 bars still hold 17 clicks one beat apart. The accent
    // follows the numerator and falls on every second click, twice a bar.
    QTest::newRow("2/2 counts clicks, not bars") << 2 << 2 << false << 1.0 << 17 << 2;
    // A 2/8 bar lasts 1 beat, less than the 1.5 step. Over 4 beats the clicks fall at 0, 1.5 and
    // 3; the next, at 4.5, would be too late. No whole click fits in a bar, so none is accented.
    QTest::newRow("compound 2/8: no click per bar") << 2 << 8 << true << 1.5 << 3 << 0;
    // A numerator of 0 must not lead to a division by zero or an empty schedule: the clicks still
    // fill 16 beats, unaccented.
    QTest::newRow("numerator 0") << 0 << 4 << false << 1.0 << 17 << 0;
}

void PlaybackScheduleTest::metronome_ClicksAndAccents()
{
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(bool, compound);
    QFETCH(double, step);
    QFETCH(int, clicks);
    QFETCH(int, accentEvery);
    Project song;
    song.timeSignature = {numerator, denominator, compound};

    const QList<ScheduledEvent> events =
        onChannel(PlaybackSchedule::build(&song, nullptr, metronome()), 14);
    // Each click is an on/off pair.
    QCOMPARE(events.size(), clicks * 2);
    int count = 0;
    for (const ScheduledEvent& e : events) {
        if (!e.noteOn)
            continue;
        QCOMPARE(e.beat, count * step);
        // The test for 0 comes first because a remainder by zero is undefined.
        const bool accent = accentEvery > 0 && count % accentEvery == 0;
        QCOMPARE(e.key, accent ? 76 : 77);
        QCOMPARE(e.velocity, accent ? 110 : 80);
        ++count;
    }
    // Every click is released 0.1 beat after it.
    for (const ScheduledEvent& e : events) {
        // A release must match a start of the same key, so an accent is released on 76 and a plain
        // click on 77. The tolerance absorbs rounding in adding 0.1.
        if (e.noteOn)
            continue;
        QVERIFY(std::any_of(events.cbegin(), events.cend(), [&](const ScheduledEvent& on) {
            return on.noteOn && on.key == e.key && qAbs(on.beat + 0.1 - e.beat) < 1e-12;
        }));
    }
}

void PlaybackScheduleTest::metronome_ReachesLoopEndAndSongEnd_NotPastThirtyMinutes()
{
    Project song;
    // The song is captured by reference, so each call builds from its state at that moment,
    // including the edits made between calls below. Events are in beat order, so the last start
    // seen is the latest click; -1 means there was none.
    auto lastClick = [&song](const PlaybackSchedule::Options& options) {
        double last = -1;
        for (const ScheduledEvent& e : PlaybackSchedule::build(&song, nullptr, options).events) {
            if (e.channel == audioformat::kMetronomeChannel && e.noteOn)
                last = e.beat;
        }
        return last;
    };
    // A loop end beyond the 4-bar minimum of 16 beats moves the last click to it, inclusive. With
    // looping off the same value is ignored, and a loop end of 2 does not shorten the minimum.
    QCOMPARE(lastClick(metronome(true, 30)), 30.0);
    QCOMPARE(lastClick(metronome(false, 30)), 16.0);
    QCOMPARE(lastClick(metronome(true, 2)), 16.0);
    // A song reaching into bar 6 clicks to its end (24); a note ringing past it further.
    song.tracks = {trackWithNote(60, 20, 1)};
    // Bar 6, counted from 1, spans beats 20 to 24. The block reaches only beat 21, but the clicks
    // run on to the bar's end.
    song.tracks[0].melodyBlocks[0].durationBeats = 21;
    QCOMPARE(lastClick(metronome()), 24.0);
    // The note now rings from 20 to 29, and the last click is at 29 itself, not at the bar end at
    // 32.
    song.tracks[0].melodyBlocks[0].notes[0].durationBeats = 9;
    QCOMPARE(lastClick(metronome()), 29.0);
    // Nothing past 30 minutes (3600 beats at 120 bpm): neither a far block nor a far loop end.
    song.tracks[0].melodyBlocks[0].durationBeats = 3700;
    // The limit itself is excluded: with a click on each beat, 3599 is the last one before 3600.
    QCOMPARE(lastClick(metronome()), 3599.0);
    QCOMPARE(lastClick(metronome(true, 5000)), 3599.0);
    // Without the switch, no clicks.
    QCOMPARE(lastClick({}), -1.0);
}

void PlaybackScheduleTest::refreshChannels_AppliesPlan()
{
    QTemporaryDir dir;
    InstrumentLibrary library(dir.path());
    library.loadBuiltinGmInstruments();
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player.loadGmBank(writeBank(dir.path(), QStringLiteral("gm.sf2"), gmPresets())));

    // Given 14 tracks: track 0 a bass, track 1 at volume 0, track 13 a bass too.
    Project song;
    for (int i = 0; i < 14; ++i) {
        Track track;
        track.instrumentId = QStringLiteral("gm_piano");
        song.tracks.append(track);
    }
    song.tracks[0].instrumentId = QStringLiteral("gm_bajo");
    song.tracks[1].volume = 0.0f;
    song.tracks[13].instrumentId = QStringLiteral("gm_bajo");
    // Every channel starts on the bass program, so a piano or drum sound heard later shows that
    // the plan changed that channel.
    for (int channel = 0; channel < 16; ++channel)
        player.selectGmProgram(channel, 33);

    channelplan::refreshChannels(&player, &library, &song);

    // Plays one note and returns a stretch of it. The first render is thrown away so that
    // measuring starts after the onset. Silencing the player and rendering a little more keeps one
    // note's tail out of the next measurement, so the calls can come in any order.
    auto sound = [&player](int channel) {
        player.noteOn(channel, 69, 100);
        render(player, 2205);
        const QVector<float> out = render(player, 4410);
        player.allSoundOff();
        render(player, 256);
        return out;
    };
    QVERIFY(qAbs(frequency(sound(0), 0) - kBassHz) < kBassHz * 0.03);
    // Tracks 1 and 2 use the same instrument and differ only in volume, so channel 2 is the level
    // to compare with.
    QVERIFY(rms(sound(1), 0) < rms(sound(2), 0) * 1e-3);
    QVERIFY(qAbs(frequency(sound(2), 0) - kPianoHz) < kPianoHz * 0.03);
    // Channel 13 belongs to the previews: the plan leaves it as it was.
    QVERIFY(qAbs(frequency(sound(13), 0) - kBassHz) < kBassHz * 0.03);
    QVERIFY(qAbs(frequency(sound(14), 0) - kDrumsHz) < kDrumsHz * 0.03);
    QVERIFY(qAbs(frequency(sound(15), 0) - kPianoHz) < kPianoHz * 0.03);

    // Nothing without a song.
    player.selectGmProgram(0, 33);
    channelplan::refreshChannels(&player, &library, nullptr);
    QVERIFY(qAbs(frequency(sound(0), 0) - kBassHz) < kBassHz * 0.03);
}

void PlaybackScheduleTest::liveSchedule_UpdateAfterEdits_EqualsFreshBuild_data()
{
    // Both lists have one entry per step: entry i of the second is the render count expected after
    // edit i of the first.
    QTest::addColumn<QList<Edit>>("edits");
    // Note tracks rendered again by the update after each edit; the first build renders 4.
    QTest::addColumn<QList<int>>("rendered");

    QTest::newRow("melody note") << QList<Edit>{Edit::MelodyNote} << QList<int>{1};
    QTest::newRow("loop placed") << QList<Edit>{Edit::LoopPlaced} << QList<int>{1};
    QTest::newRow("song longer, metronome further") << QList<Edit>{Edit::SongLonger}
                                                   << QList<int>{1};
    // Tempo, meter, key and chord edits are not local to one track, so each is expected to render
    // all 4 note tracks again.
    QTest::newRow("tempo") << QList<Edit>{Edit::Tempo} << QList<int>{4};
    QTest::newRow("meter") << QList<Edit>{Edit::Meter} << QList<int>{4};
    QTest::newRow("key") << QList<Edit>{Edit::Key} << QList<int>{4};
    QTest::newRow("chord") << QList<Edit>{Edit::Chord} << QList<int>{4};
    // Unmuting also costs no rendering, so a track's rendered notes have to be kept while it is
    // muted.
    QTest::newRow("mute, unmute") << QList<Edit>{Edit::Mute, Edit::Unmute} << QList<int>{0, 0};
    QTest::newRow("solo") << QList<Edit>{Edit::Solo} << QList<int>{0};
    // A track edited while silent is rendered once it is heard.
    QTest::newRow("edit under solo, unsolo")
        << QList<Edit>{Edit::Solo, Edit::MelodyNote, Edit::Unsolo} << QList<int>{0, 0, 1};
    QTest::newRow("chords muted") << QList<Edit>{Edit::ChordsMuted} << QList<int>{0};
    QTest::newRow("track removed") << QList<Edit>{Edit::TrackRemoved} << QList<int>{3};
    QTest::newRow("melody note, undo") << QList<Edit>{Edit::MelodyNote, Edit::Undo}
                                       << QList<int>{1, 1};
    QTest::newRow("mute, undo") << QList<Edit>{Edit::Mute, Edit::Undo} << QList<int>{0, 0};
}

void PlaybackScheduleTest::liveSchedule_UpdateAfterEdits_EqualsFreshBuild()
{
    QFETCH(QList<Edit>, edits);
    QFETCH(QList<int>, rendered);

    // Given the song built once, with the metronome running to a loop end past the song.
    liveedits::StandardLoops content;
    LoopLibrary& loops = content.library;
    Project original;
    liveedits::fillSong(original);
    Project song;
    // Going through JSON gives the edited song its own data, so the original stays unchanged for
    // the undo step.
    song.loadJson(original.toJson());
    const PlaybackSchedule::Options options = metronome(true, 20);
    LiveSchedule live;
    live.build(&song, &loops, options);
    QCOMPARE(live.renderedTrackCount(), 4);

    for (int step = 0; step < edits.size(); ++step) {
        // When the song is edited and the schedule updated.
        liveedits::apply(song, edits.at(step), original);
        live.update(&song, &loops, options);

        // Then it holds exactly the events of a fresh build, having rendered only what changed.
        PlaybackSchedule fresh = PlaybackSchedule::build(&song, &loops, options);
        // The live events are compared as they come, so they must already be in lessThanTotal
        // order. The fresh build is only known to follow lessThan, so it is sorted again to give
        // ties the same order on both sides.
        std::sort(fresh.events.begin(), fresh.events.end(), ScheduledEvent::lessThanTotal);
        QCOMPARE(eventTexts(live.events()), eventTexts(fresh.events));
        QCOMPARE(live.endBeat(), fresh.endBeat);
        // Equal events alone would also pass if every update rendered everything; the count checks
        // that unchanged tracks are reused.
        QCOMPARE(live.renderedTrackCount(), rendered.at(step));
    }
}

void PlaybackScheduleTest::liveSchedule_EditThroughEarlierReference_IsSeen_data()
{
    QTest::addColumn<bool>("chord");
    QTest::newRow("note") << false;
    QTest::newRow("chord") << true;
}

void PlaybackScheduleTest::liveSchedule_EditThroughEarlierReference_IsSeen()
{
    QFETCH(bool, chord);

    // Given an editor holding a note or a chord (which the bass loop follows) of the song
    // from before a build.
    liveedits::StandardLoops content;
    LoopLibrary& loops = content.library;
    Project song;
    liveedits::fillSong(song);
    // The reference is taken before the build on purpose. Qt's lists share their data until a
    // non-const access detaches them, and a write through an older reference triggers no detach.
    // If the build kept a shared copy to compare with, this write would change the copy too, and
    // the edit would go unnoticed.
    NoteEvent& note = song.tracks[0].melodyBlocks[0].notes[0];
    HarmonyDegreeEvent& degree = song.harmonyTrack.blocks[0].events[0];
    LiveSchedule live;
    live.build(&song, &loops, {});

    // When it writes through it, the update sees the change.
    if (chord)
        degree.degree = degree.degree % 7 + 1;
    else
        note.pitch += 2;
    live.update(&song, &loops, {});
    PlaybackSchedule fresh = PlaybackSchedule::build(&song, &loops, {});
    std::sort(fresh.events.begin(), fresh.events.end(), ScheduledEvent::lessThanTotal);
    QCOMPARE(eventTexts(live.events()), eventTexts(fresh.events));
}

// Lets a caller elsewhere run this class with its own arguments. The result is 0 when all tests
// pass, so it can be combined into an exit code.
int runPlaybackScheduleTests(int argc, char** argv)
{
    PlaybackScheduleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playbackschedule.moc"
