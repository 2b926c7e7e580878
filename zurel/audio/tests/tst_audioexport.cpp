/*
 * Checks AudioExporter by building small songs in memory, rendering or exporting them, and
 * measuring the sound: length, level per stretch of time, pitch, or exact sample values. Most
 * tests share one General MIDI bank that `initTestCase` writes once, while voice files and exports
 * live in a folder renewed for each row. `fullMix` is the common way into the whole render;
 * `renderVoiceMix` is called directly where exact voice samples matter. At 120 bpm a beat is 22050
 * frames, the unit behind most expected positions.
 */
#include "audiofixtures.h"
#include "soundfiles.h"

#include "testsupport/copyfolder.h"
#include "testsupport/filesizelimit.h"
#include "zurel/audio/audiodecoder.h"
#include "zurel/audio/audioexporter.h"
#include "zurel/audio/synthgroups.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Rate of the rendered mix, used to turn seconds into frames in the measurements below.
constexpr int kRate = 44100;
// Two seconds at 44100 Hz, added after the song's last sound in the expected lengths.
constexpr qint64 kTail = 88200;
// 60 / 120 * 44100: half a second per beat.
constexpr double kFramesPerBeat120 = 22050;

// One note in one melody block that starts at beat 0. Tests that need a block shorter or longer
// than the note change its length afterwards.
Track noteTrack(double startBeat, double durationBeats, int pitch = 69)
{
    Track track;
    // Humanizing would shift the note, and these tests expect it at known frames.
    track.humanize.enabled = false;
    MelodyBlock block;
    block.startBeat = 0;
    // Rounds the note's end up to a multiple of four beats: a note from 7 to 10 gets a block of
    // 12, one of 0.01 beat a block of 4.
    block.durationBeats = std::ceil((startBeat + durationBeats) / 4) * 4;
    NoteEvent note;
    note.pitch = pitch;
    note.startBeat = startBeat;
    note.durationBeats = durationBeats;
    note.velocity = 100;
    block.notes.append(note);
    track.melodyBlocks.append(block);
    return track;
}

// Sets the file name and the place in beats, and leaves gain, fades, trimming and tuning at their
// defaults for the caller to change.
AudioClip clip(const QString& file, double offsetBeats)
{
    AudioClip c;
    c.audioFilePath = file;
    c.offsetBeats = offsetBeats;
    return c;
}

// Takes the clip by value into a new track; further clips are appended by the tests that need them
// to overlap.
AudioTrack voiceTrack(const AudioClip& c, float volume = 1.0f)
{
    AudioTrack track;
    track.volume = volume;
    track.clips.append(c);
    return track;
}

// Bars count from 0 and last four beats here, so bar 3 covers beats 12 to 16. The chord keeps the
// event's default start within its bar.
void addChord(Project& song, int bar, double durationBeats)
{
    HarmonyDegreeEvent chord;
    chord.degree = 1;
    chord.durationBeats = durationBeats;
    song.harmonyTrack.ensureBlockForBar(bar).events.append(chord);
}

// RMS of the left channel between two times in seconds.
double rmsBetween(const QList<float>& stereo, double from, double to)
{
    // One side is enough for a level. The times become frame indices, so 0.1 s is frame 4410 of
    // the left channel.
    const QList<float> left = soundfiles::channel(stereo, 2, 0);
    return soundfiles::rms(left, qsizetype(from * kRate), qsizetype(to * kRate));
}

// Largest magnitude over both interleaved channels; 0 for an empty list, so a test has to check
// the size separately when an empty mix would mean failure.
double peak(const QList<float>& samples)
{
    double best = 0;
    for (float v : samples)
        best = std::max(best, double(std::fabs(v)));
    return best;
}

} // namespace

// The bank outlives the rows and the work folder does not: the first is set up once for the class,
// the second for each row. The helpers read both through the members.
class AudioExportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void framesPerBeat_Table_data();
    void framesPerBeat_Table();
    void renderFullMix_Length_data();
    void renderFullMix_Length();
    void renderFullMix_Audibility_data();
    void renderFullMix_Audibility();
    void renderFullMix_ShortNotesAndZeroLengthChords_Release();
    void renderFullMix_FourteenthTrack_Absent();
    void renderFullMix_OverlappingClips_ClampedToFullScale();
    void renderFullMix_WildSongLength_RefusedWithReason_data();
    void renderFullMix_WildSongLength_RefusedWithReason();
    void limit_SongLengthNotItsTail_data();
    void limit_SongLengthNotItsTail();
    void renderVoiceMix_PlacesScalesAndResamples();
    void renderVoiceMix_TrimFadeAndEdges();
    void renderVoiceMix_OnlyBareNamesInFolder_data();
    void renderVoiceMix_OnlyBareNamesInFolder();
    void renderVoiceMix_UnreadableOrMutedClip_LeftOut();
    void renderVoiceMix_TunedClip_PulledToScale();
    void renderFullMix_VoiceAcrossBlocks_AsWholeVoiceMix();
    void synthGroups_FixedBySong_data();
    void synthGroups_FixedBySong();
    void exportWav_EmptySong_TwoSecondsOfZeros();
    void exportWav_Levels_RoundedToNearest_data();
    void exportWav_Levels_RoundedToNearest();
    void exportWav_ShippedSong_LoudThroughRealBank();
    void exportMp3_DecodesBackToSongLength();
    void export_DiskFull_SaysWhyAndLeavesNothing_data();
    void export_DiskFull_SaysWhyAndLeavesNothing();
    void export_NoFolder_SaysWhy_data();
    void export_NoFolder_SaysWhy();
    void export_MissingBank_RefusedNamingIt_data();
    void export_MissingBank_RefusedNamingIt();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // A mono voice file in the voice folder.
    void writeVoice(const QString& name, const QList<float>& mono, int rate = kRate);
    // Passes no loop or instrument library, so the songs given to it must do with notes, chords
    // and voices.
    QList<float> fullMix(const Project& song, QString* error = nullptr);

    // Owns the folder of the shared bank for the life of the test object; `m_bank` is the path of
    // the file inside it.
    QTemporaryDir m_banks;
    QString m_bank;
    // Work folder, doubling as the project's voice folder: clips name files in it and exports are
    // written to it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs once before the first test. Rendering only needs the bank's path, so one file serves them
// all.
void AudioExportTest::initTestCase()
{
    QVERIFY(m_banks.isValid());
    m_bank = audiofixtures::writeBank(m_banks.path(), QStringLiteral("gm.sf2"),
                                      audiofixtures::gmPresets());
}

void AudioExportTest::init()
{
    // Replacing the pointer removes the previous row's folder, so a test that lists the folder
    // sees nothing but its own files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Must switch off the removal before the next `init` replaces the object, so the audio of a failed
// row can be listened to.
void AudioExportTest::cleanup()
{
    if (QTest::currentTestFailed())
        m_dir->setAutoRemove(false);
}

// Writes 32-bit float, so a level such as 0.8 reaches the mix without 16-bit rounding. A failed
// check here leaves only this helper, though Qt Test still marks the test as failed.
void AudioExportTest::writeVoice(const QString& name, const QList<float>& mono, int rate)
{
    QVERIFY(soundfiles::write(path(name), soundfiles::wavFloat(), rate, 1, mono));
}

// An empty result means refusal, with the reason in `error` when the caller passes one.
QList<float> AudioExportTest::fullMix(const Project& song, QString* error)
{
    return AudioExporter::renderFullMix(song, m_dir->path(), nullptr, nullptr, m_bank, error);
}

// The value is 60 * 44100 / bpm, so 96 gives 27562.5, which is kept as a fraction. Tempos below 1
// count as 1 and give 2646000, which avoids dividing by zero or going backwards.
void AudioExportTest::framesPerBeat_Table_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<double>("frames");
    QTest::newRow("120") << 120 << 22050.0;
    QTest::newRow("96") << 96 << 27562.5;
    QTest::newRow("0 counts as 1") << 0 << 2646000.0;
    QTest::newRow("negative counts as 1") << -40 << 2646000.0;
}

void AudioExportTest::framesPerBeat_Table()
{
    QFETCH(int, bpm);
    QFETCH(double, frames);
    QCOMPARE(AudioExporter::framesPerBeat(bpm), frames);
}

// Expected length is the end of the last sound in frames plus the tail: 8 beats give 176400 +
// 88200 = 264600 frames.
void AudioExportTest::renderFullMix_Length_data()
{
    QTest::addColumn<double>("noteStart");
    QTest::addColumn<double>("noteLength"); // 0: no note at all
    QTest::addColumn<double>("blockLength");
    QTest::addColumn<qint64>("frames");

    QTest::newRow("empty song") << 0.0 << 0.0 << 0.0 << kTail;
    QTest::newRow("song ends at beat 8") << 7.0 << 1.0 << 8.0 << qint64(8 * 22050) + kTail;
    // A note that rings past its block lengthens the song to its own end.
    QTest::newRow("note past the song end") << 7.0 << 3.0 << 8.0 << qint64(10 * 22050) + kTail;
    // 8.00001 * 22050 is 176400.22; the fraction of a frame is cut, not rounded up to another
    // frame.
    QTest::newRow("fractional end truncated") << 7.0 << 1.00001 << 8.0
                                              << qint64(8.00001 * 22050) + kTail;
}

void AudioExportTest::renderFullMix_Length()
{
    QFETCH(double, noteStart);
    QFETCH(double, noteLength);
    QFETCH(double, blockLength);
    QFETCH(qint64, frames);
    Project song;
    // With a length of 0 the song has no track at all, which is the empty song row.
    if (noteLength > 0) {
        Track track = noteTrack(noteStart, noteLength);
        // Undoes the rounding in `noteTrack`. For the note from 7 to 10 the block would be 12
        // beats and would set the length itself; at 8 the note's end has to.
        track.melodyBlocks[0].durationBeats = blockLength;
        song.tracks.append(track);
    }
    QString error;
    const QList<float> mix = fullMix(song, &error);
    QVERIFY2(!mix.isEmpty(), qPrintable(error));
    // Two samples per frame, as the mix is interleaved stereo.
    QCOMPARE(mix.size(), 2 * frames);
    if (noteLength == 0)
        QVERIFY(peak(mix) < 1e-5); // FluidSynth's effects leave a residue, not exact zeros
}

void AudioExportTest::renderFullMix_Audibility_data()
{
    // Four things sound one after the other at 120 bpm: note track 0 at 0-1 s, note track 1
    // at 2-3 s, the voice at 4-5 s, the chord track at 6-8 s.
    QTest::addColumn<QString>("flags");
    // In the order of the segments measured: track 0, track 1, voice, chords.
    QTest::addColumn<QList<bool>>("heard");

    QTest::newRow("nothing set") << "" << QList<bool>{true, true, true, true};
    QTest::newRow("track 0 muted") << "mute0" << QList<bool>{false, true, true, true};
    // A solo silences the other note track and the voice, but the chord track keeps sounding.
    QTest::newRow("track 1 solo") << "solo1" << QList<bool>{false, true, false, true};
    // The export counts a voice solo against the note tracks; live playback would not.
    QTest::newRow("voice solo") << "soloVoice" << QList<bool>{false, false, true, true};
    QTest::newRow("chords muted") << "muteChords" << QList<bool>{true, true, true, false};
    // The solo already leaves the voice out, and its mute changes nothing more.
    QTest::newRow("solo and muted voice") << "solo0 muteVoice"
                                          << QList<bool>{true, false, false, true};
    // Mute wins over solo on the same track, yet that solo still silences the others, so only the
    // chords remain.
    QTest::newRow("muted and solo track") << "solo1 mute1"
                                          << QList<bool>{false, false, false, true};
}

void AudioExportTest::renderFullMix_Audibility()
{
    QFETCH(QString, flags);
    QFETCH(QList<bool>, heard);
    // The flags cell is a list of words; an empty cell gives an empty set, where otherwise it
    // would hold one empty word.
    const QStringList set = flags.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    Project song;
    song.tracks.append(noteTrack(0, 2));
    song.tracks.append(noteTrack(4, 2));
    writeVoice(QStringLiteral("voz_1.wav"), soundfiles::tone(300, 1.0, kRate, 0.5f));
    // Beat 8 at 120 bpm is 4 s, in the gap between the second note and the chord, so no two
    // sources overlap.
    song.audioTracks.append(voiceTrack(clip(QStringLiteral("voz_1.wav"), 8)));
    // Bar 3 begins at beat 12, which is 6 s, and lasts to beat 16, the end of the song.
    addChord(song, 3, 4);
    song.tracks[0].muted = set.contains(QStringLiteral("mute0"));
    song.tracks[0].solo = set.contains(QStringLiteral("solo0"));
    song.tracks[1].muted = set.contains(QStringLiteral("mute1"));
    song.tracks[1].solo = set.contains(QStringLiteral("solo1"));
    song.audioTracks[0].solo = set.contains(QStringLiteral("soloVoice"));
    song.audioTracks[0].muted = set.contains(QStringLiteral("muteVoice"));
    song.harmonyTrack.muted = set.contains(QStringLiteral("muteChords"));

    const QList<float> mix = fullMix(song);
    QCOMPARE(mix.size(), 2 * (16 * qint64(kFramesPerBeat120) + kTail));

    // Each window starts 0.1 s after its sound does and stops 0.1 s before its end, which keeps
    // attacks and neighbouring releases out of the measurement.
    const double segments[][2] = {{0.1, 0.9}, {2.1, 2.9}, {4.1, 4.9}, {6.1, 7.9}};
    for (int s = 0; s < 4; ++s) {
        // The limits for heard and silent lie a factor of ten apart, 0.05 and 0.005. A level
        // between them fails either way, so a faint leak is not taken for sound.
        const double level = rmsBetween(mix, segments[s][0], segments[s][1]);
        if (heard.at(s))
            QVERIFY2(level > 0.05, qPrintable(QStringLiteral("segment %1: %2").arg(s).arg(level)));
        else
            QVERIFY2(level < 0.005, qPrintable(QStringLiteral("segment %1: %2").arg(s).arg(level)));
    }
}

// Lengths of almost nothing, zero and below zero must not leave a note hanging: a note-off at or
// before its note-on could let the sound run to the end.
void AudioExportTest::renderFullMix_ShortNotesAndZeroLengthChords_Release()
{
    // Given a note of 0.01 beat, a chord of no length and one of negative length.
    Project song;
    song.tracks.append(noteTrack(0, 0.01));
    addChord(song, 1, 0);
    // Built by hand because `addChord` sets no start, and this one has to begin later in the same
    // bar than the first chord.
    HarmonyDegreeEvent backwards;
    backwards.degree = 5;
    backwards.startBeat = 2;
    backwards.durationBeats = -3;
    song.harmonyTrack.ensureBlockForBar(1).events.append(backwards);

    const QList<float> mix = fullMix(song);

    // Then each sounds for 0.05 beat (1102 frames at 120 bpm) and is released: the song is
    // quiet long before its end instead of holding the chords to the last frame.
    QCOMPARE(mix.size(), 2 * (8 * qint64(kFramesPerBeat120) + kTail));
    const QList<float> left = soundfiles::channel(mix, 2, 0);
    // Frames 50 to 1000 lie within the 1102 frames that the shortest sound lasts.
    QVERIFY(soundfiles::rms(left, 50, 1000) > 0.05);
    // Bar 1 starts at beat 4, so this is the same window for the chord of zero length.
    QVERIFY(soundfiles::rms(left, 4 * 22050 + 50, 4 * 22050 + 1000) > 0.05);
    // From beat 7 to the last frame, tail included, nothing may still be held.
    QVERIFY(soundfiles::rms(left, 7 * 22050, left.size()) < 0.002);
}

// Thirteen note tracks sound; the one at index 13 is left out of the mix without the render
// failing.
void AudioExportTest::renderFullMix_FourteenthTrack_Absent()
{
    Project song;
    // Mutes every track but the last, so a sound in the mix could come only from that one.
    for (int i = 0; i < 14; ++i) {
        song.tracks.append(noteTrack(0, 2));
        song.tracks[i].muted = i != 13;
    }
    // The threshold allows for the residue of the synthesiser's effects; a sounding note is
    // thousands of times louder.
    QVERIFY(peak(fullMix(song)) < 1e-5);

    // The thirteenth still sounds.
    song.tracks[13].muted = true;
    // Same song with index 12 unmuted instead. It proves that the silence came from the track's
    // position and not from the way the song was built.
    song.tracks[12].muted = false;
    QVERIFY(rmsBetween(fullMix(song), 0.1, 0.9) > 0.05);
}

void AudioExportTest::renderFullMix_OverlappingClips_ClampedToFullScale()
{
    // A constant level makes the sum readable at any frame inside the clip: 0.8 twice is 1.6.
    writeVoice(QStringLiteral("a.wav"), QList<float>(22050, 0.8f));
    Project song;
    AudioTrack track = voiceTrack(clip(QStringLiteral("a.wav"), 0));
    track.clips.append(clip(QStringLiteral("a.wav"), 0));
    song.audioTracks.append(track);

    const QList<float> voice = AudioExporter::renderVoiceMix(song, m_dir->path(), 44100);
    // The voice mix alone is not clamped, so overlaps keep their true sum until everything is
    // mixed. Index 200 is the left side of frame 100.
    QCOMPARE(voice.at(2 * 100), 1.6f);
    const QList<float> mix = fullMix(song);
    // Clamping happens in the full mix, on both sides alike: 1.6 becomes 1.0.
    QCOMPARE(mix.at(2 * 100), 1.0f);
    QCOMPARE(mix.at(2 * 100 + 1), 1.0f);
    QVERIFY(peak(mix) <= 1.0);
}

// Covers the four kinds of content that can set a song's length: a note in its block, a loop, a
// block longer than its note, and a chord.
void AudioExportTest::renderFullMix_WildSongLength_RefusedWithReason_data()
{
    QTest::addColumn<QString>("content");
    // A shared project can put a note a million beats out; that is days of audio.
    QTest::newRow("note a million beats out") << QStringLiteral("far note");
    // Refused before any note is made: the pattern would repeat a billion beats long.
    QTest::newRow("loop block of a billion beats") << QStringLiteral("long loop");
    // 30 minutes at 120 bpm are 3600 beats. (A note ringing past them is cut instead:
    // limit_SongLengthNotItsTail.)
    QTest::newRow("block a bar past 30 minutes") << QStringLiteral("late block");
    QTest::newRow("chord a bar past 30 minutes") << QStringLiteral("late chord");
}

void AudioExportTest::renderFullMix_WildSongLength_RefusedWithReason()
{
    QFETCH(QString, content);
    Project song;
    // The block made for this note is rounded up to 1000004 beats, which at half a second per beat
    // is more than five days.
    if (content == QLatin1String("far note"))
        song.tracks.append(noteTrack(1e6, 1));
    if (content == QLatin1String("long loop")) {
        Track track;
        LoopBlock block;
        // The loop names no pattern and no library is passed, so its length alone has to cause the
        // refusal.
        block.durationBeats = 1e9;
        track.loopBlocks.append(block);
        song.tracks.append(track);
    }
    if (content == QLatin1String("late block")) {
        song.tracks.append(noteTrack(0, 1));
        // The note itself ends at beat 1. Only the block reaches 3604, one bar over, which shows
        // that blocks count even where they are silent.
        song.tracks[0].melodyBlocks[0].durationBeats = 3604;
    }
    // Bar 900 starts at beat 3600, exactly at the limit, and its four beats go past it.
    if (content == QLatin1String("late chord"))
        addChord(song, 900, 4);
    QString error;
    QVERIFY(fullMix(song, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("No pude exportar: la canción dura más de 30 minutos."));
    // The file export must refuse the same song and leave no file behind, not even an empty one.
    QVERIFY(!AudioExporter::exportWav(song, m_dir->path(), nullptr, nullptr, m_bank,
                                      path(QStringLiteral("x.wav")), &error));
    QVERIFY(!QFile::exists(path(QStringLiteral("x.wav"))));
}

// Two separate inputs: `songEnd` decides whether the song is refused, `soundEnd` how many frames
// are rendered. Rows where they differ show that a long ring shortens the tail and does not refuse
// the song.
void AudioExportTest::limit_SongLengthNotItsTail_data()
{
    // Where the song's blocks, clips and chords end, where its last sound ends, then whether
    // it is refused and how many frames it renders.
    QTest::addColumn<int>("bpm");
    QTest::addColumn<double>("songEnd");
    QTest::addColumn<double>("soundEnd");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<qint64>("frames");

    const qint64 limit = audioformat::kMaxFrames;
    QTest::newRow("two seconds") << 120 << 4.0 << 4.0 << false << 4 * 22050 + kTail;
    // 10.5 * 22050 + 88200 = 319725 frames: the ring beyond beat 4 counts in full.
    QTest::newRow("a note ringing on")
        << 120 << 4.0 << 10.5 << false << qint64(10.5 * 22050) + kTail;
    QTest::newRow("exactly 30 minutes") << 120 << 3600.0 << 3600.0 << false << limit;
    // 4440 beats of 2646000 / 148 frames come out a hair above 30 minutes of frames.
    QTest::newRow("exactly 30 minutes at 148 bpm") << 148 << 4440.0 << 4440.0 << false << limit;
    // A tempo of 0 counts as 1 bpm, so a beat lasts a minute and 30 beats are the whole half hour.
    QTest::newRow("exactly 30 minutes without a tempo") << 0 << 30.0 << 30.0 << false << limit;
    // What rings past the limit rings into the tail, which ends at the limit's end.
    QTest::newRow("a note ringing past 30 minutes") << 120 << 4.0 << 3601.0 << false << limit;
    // So many beats would give a frame count near 2 * 10^16; the result has to stop at the limit.
    QTest::newRow("a chord ringing far past") << 120 << 4.0 << 1e12 << false << limit;
    QTest::newRow("a bar past 30 minutes") << 120 << 3604.0 << 3604.0 << true << limit;
    // Infinity must be refused and still give a finite frame count, so the cap has to come before
    // the conversion to an integer.
    QTest::newRow("an endless song") << 120 << qInf() << qInf() << true << limit;
}

void AudioExportTest::limit_SongLengthNotItsTail()
{
    QFETCH(int, bpm);
    QFETCH(double, songEnd);
    QFETCH(double, soundEnd);
    QFETCH(bool, refused);
    QFETCH(qint64, frames);
    QCOMPARE(audioformat::isLongerThanLimit(songEnd, bpm), refused);
    QCOMPARE(audioformat::renderFrames(soundEnd, bpm), frames);
}

void AudioExportTest::renderVoiceMix_PlacesScalesAndResamples()
{
    // Given a ramp at 44100 Hz at beat 1 and a constant at 22050 Hz at beat 4, at 120 bpm.
    QList<float> ramp;
    // Rising values make a shift visible: a clip placed one frame off would put a neighbour's
    // value at the checked frame.
    for (int i = 0; i < 1000; ++i)
        ramp.append(float(i) / 1000.0f);
    writeVoice(QStringLiteral("ramp.wav"), ramp);
    // Half the mix's rate, so this clip has to be stretched to twice as many frames to keep its
    // pitch.
    writeVoice(QStringLiteral("half.wav"), QList<float>(500, 0.5f), 22050);
    Project song;
    AudioClip rampClip = clip(QStringLiteral("ramp.wav"), 1);
    rampClip.gain = 0.5f;
    // Clip gain 0.5 times track volume 0.8 is 0.4, so ramp sample 500, worth 0.5, arrives as 0.2.
    song.audioTracks.append(voiceTrack(rampClip, 0.8f));
    song.audioTracks.append(voiceTrack(clip(QStringLiteral("half.wav"), 4)));

    const QList<float> mix = AudioExporter::renderVoiceMix(song, m_dir->path(), 5 * 22050);

    // Then the ramp sits at frame 22050 on both sides, scaled by gain times volume.
    QCOMPARE(mix.size(), qsizetype(2 * 5 * 22050));
    // The frame just before beat 1 is still silent; together with the checks below it fixes the
    // clip's first frame.
    QCOMPARE(mix.at(2 * 22049), 0.0f);
    // First, second, middle and last sample of the clip, each on the left and the right.
    for (int i : {0, 1, 500, 999}) {
        QCOMPARE(mix.at(2 * (22050 + i)), ramp.at(i) * (0.5f * 0.8f));
        QCOMPARE(mix.at(2 * (22050 + i) + 1), ramp.at(i) * (0.5f * 0.8f));
    }
    QCOMPARE(mix.at(2 * (22050 + 1000)), 0.0f);
    // And 500 samples at half the rate become 999 at 44100 Hz.
    const QList<float> left = soundfiles::channel(mix, 2, 0);
    // The last of 500 samples lands at 2 * 499 = 998 and there is nothing after it to interpolate
    // towards, so the clip ends after 999 frames, not 1000.
    const qsizetype start = 4 * 22050;
    QCOMPARE(left.at(start), 0.5f);
    QCOMPARE(left.at(start + 998), 0.5f);
    QCOMPARE(left.at(start + 999), 0.0f);
}

void AudioExportTest::renderVoiceMix_TrimFadeAndEdges()
{
    writeVoice(QStringLiteral("one.wav"), QList<float>(44100, 1.0f));
    const QString name = QStringLiteral("one.wav");
    // Renders one clip alone in a new song and keeps the left side, so the cases below share files
    // but no settings.
    auto render = [&](const AudioClip& c, qint64 frames) {
        Project song;
        song.audioTracks.append(voiceTrack(c));
        return soundfiles::channel(AudioExporter::renderVoiceMix(song, m_dir->path(), frames),
                                   2, 0);
    };

    // Trimmed to half a beat.
    AudioClip trimmed = clip(name, 0);
    // Half a beat is 11025 frames: frame 11024 is the last one heard and 11025 the first silent
    // one.
    trimmed.durationBeats = 0.5;
    QList<float> out = render(trimmed, 44100);
    QCOMPARE(out.at(11024), 1.0f);
    QCOMPARE(out.at(11025), 0.0f);

    // Starting a beat before the song: its first 22050 samples are lost.
    QList<float> counting;
    // Every sample has its own value, so the output tells which source sample it came from.
    for (int i = 0; i < 44100; ++i)
        counting.append(float(i) / 44100.0f);
    writeVoice(QStringLiteral("count.wav"), counting);
    out = render(clip(QStringLiteral("count.wav"), -1), 44100);
    // One beat before the song hides samples 0 to 22049. Sample 22050 therefore comes first, and
    // the clip ends at frame 22050.
    QCOMPARE(out.at(0), counting.at(22050));
    QCOMPARE(out.at(22049), counting.at(44099));
    QCOMPARE(out.at(22050), 0.0f);

    // Cut at the render end.
    out = render(clip(name, 1), 30000);
    // The clip starts at frame 22050 and has a second of sound, but only 7950 frames fit. It
    // sounds up to the last one, and the render does not grow.
    QCOMPARE(out.size(), qsizetype(30000));
    QCOMPARE(out.last(), 1.0f);

    // A half-second fade-in rises from 0.
    AudioClip fading = clip(name, 0);
    // Half a second is 22050 frames, so frame 11025 is at 11025 / 22050, half level, and full
    // level is reached at 22050.
    fading.fadeInSeconds = 0.5f;
    out = render(fading, 44100);
    QCOMPARE(out.at(0), 0.0f);
    QCOMPARE(out.at(11025), float(11025) / float(22050));
    QCOMPARE(out.at(22050), 1.0f);

    // A fade-out longer than the clip already starts below full level.
    AudioClip longFade = clip(name, 0);
    // The fade is measured back from the clip's end over 88200 frames. With just 44100 frames of
    // clip the level starts at 0.5, and the last frame has 1 / 88200 left, not 0.
    longFade.fadeOutSeconds = 2.0f;
    out = render(longFade, 44100);
    QCOMPARE(out.at(0), float(44100) / float(88200));
    QCOMPARE(out.at(44099), 1.0f / float(88200));

    // Nothing to render, or a request no song can need.
    Project song;
    song.audioTracks.append(voiceTrack(clip(name, 0)));
    // An empty list is the answer both for zero frames and for one frame over the limit.
    QVERIFY(AudioExporter::renderVoiceMix(song, m_dir->path(), 0).isEmpty());
    QVERIFY(AudioExporter::renderVoiceMix(song, m_dir->path(), audioformat::kMaxFrames + 1)
                .isEmpty());
    // A song without voices is not refused: 10 frames come back as 20 zeros.
    QCOMPARE(AudioExporter::renderVoiceMix(Project(), m_dir->path(), 10),
             QList<float>(20, 0.0f));
}

// Names with a path in them must stay silent even though a readable file waits at the end of them;
// only a plain file name is looked up in the folder.
void AudioExportTest::renderVoiceMix_OnlyBareNamesInFolder_data()
{
    QTest::addColumn<QString>("audioFilePath");
    QTest::addColumn<bool>("heard");
    QTest::newRow("bare name") << "voz_1.wav" << true;
    QTest::newRow("parent folder") << "../fuera.wav" << false;
    QTest::newRow("subfolder") << "sub/voz_1.wav" << false;
    QTest::newRow("backslash") << "sub\\voz_1.wav" << false;
    // Stands for an absolute path, which is not known until the test folder exists; the test puts
    // it in.
    QTest::newRow("absolute") << "ABSOLUTE" << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("empty") << "" << false;
}

void AudioExportTest::renderVoiceMix_OnlyBareNamesInFolder()
{
    // Given the project folder inside a folder that holds other audio files.
    QFETCH(QString, audioFilePath);
    QFETCH(bool, heard);
    // Every candidate file is equally loud, so a name that is followed wrongly is certain to be
    // heard.
    const QList<float> loud(4410, 0.5f);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("proyecto/sub")));
    const QString folder = path(QStringLiteral("proyecto"));
    QVERIFY(soundfiles::write(folder + QStringLiteral("/voz_1.wav"), soundfiles::wavFloat(),
                              kRate, 1, loud));
    QVERIFY(soundfiles::write(folder + QStringLiteral("/sub/voz_1.wav"), soundfiles::wavFloat(),
                              kRate, 1, loud));
    // On Unix a backslash is an ordinary character in a file name, so this makes a file of that
    // very name inside the folder. The row is silent because the name is refused, not because the
    // file is missing.
    QVERIFY(soundfiles::write(folder + QStringLiteral("/sub\\voz_1.wav"),
                              soundfiles::wavFloat(), kRate, 1, loud));
    QVERIFY(soundfiles::write(path(QStringLiteral("fuera.wav")), soundfiles::wavFloat(), kRate, 1,
                              loud));
    if (audioFilePath == QLatin1String("ABSOLUTE"))
        audioFilePath = path(QStringLiteral("fuera.wav"));

    Project song;
    song.audioTracks.append(voiceTrack(clip(audioFilePath, 0)));
    const QList<float> mix = AudioExporter::renderVoiceMix(song, folder, 4410);

    // One comparison serves both outcomes: 0.4 is below the files' level of 0.5 and far above
    // silence.
    QCOMPARE(peak(mix) > 0.4, heard);
}

void AudioExportTest::renderVoiceMix_UnreadableOrMutedClip_LeftOut()
{
    QFile junk(path(QStringLiteral("roto.wav")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // Begins like a WAV and then breaks off into text, so the file exists and opens but cannot be
    // decoded.
    junk.write("RIFF----WAVEjunk");
    junk.close();
    writeVoice(QStringLiteral("bien.wav"), QList<float>(4410, 0.5f));

    Project song;
    song.audioTracks.append(voiceTrack(clip(QStringLiteral("roto.wav"), 0)));
    song.audioTracks.append(voiceTrack(clip(QStringLiteral("falta.wav"), 0)));
    song.audioTracks.append(voiceTrack(clip(QStringLiteral("bien.wav"), 0)));
    // The third file is good and silent only by its mute, which adds the muted case to the broken
    // and the missing one.
    song.audioTracks[2].muted = true;

    QCOMPARE(peak(AudioExporter::renderVoiceMix(song, m_dir->path(), 4410)), 0.0);
    // The export still succeeds.
    QString error;
    // A voice that cannot be read costs that voice, not the export.
    QVERIFY2(AudioExporter::exportWav(song, m_dir->path(), nullptr, nullptr, m_bank,
                                      path(QStringLiteral("out.wav")), &error),
             qPrintable(error));
}

void AudioExportTest::renderVoiceMix_TunedClip_PulledToScale()
{
    // 450 Hz lies about 39 cents above A at 440 Hz, nearer to it than to the next semitone, so the
    // correction has one clear target.
    writeVoice(QStringLiteral("alta.wav"), soundfiles::tone(450, 1.0, kRate, 0.5f, 3));
    Project song;
    AudioClip tuned = clip(QStringLiteral("alta.wav"), 0);
    tuned.tune.enabled = true;
    // At full strength the whole deviation has to go.
    tuned.tune.intensity = 1.0f;
    song.audioTracks.append(voiceTrack(tuned));

    const QList<float> left = soundfiles::channel(
        AudioExporter::renderVoiceMix(song, m_dir->path(), 44100), 2, 0);

    // The measured stretch leaves out the start and end of the clip. Eight cents at 440 Hz are
    // about 2 Hz, far less than the 10 Hz the voice began with.
    const double hz = soundfiles::zeroCrossingHz(left, kRate, 4000, 30000);
    QVERIFY2(std::fabs(soundfiles::cents(hz, 440)) < 8, qPrintable(QString::number(hz)));
}

// Compares the export's block-by-block mixing with a render of the voices in one piece: a fade or
// position restarted at a block's edge would show as a difference.
void AudioExportTest::renderFullMix_VoiceAcrossBlocks_AsWholeVoiceMix()
{
    // Given two overlapping clips of several seconds, placed off any block boundary, faded
    // in and out over many thousands of frames and one of them trimmed.
    QList<float> wave;
    for (int i = 0; i < 3 * kRate; ++i)
        wave.append(0.3f * float(std::sin(i * 0.01)));
    writeVoice(QStringLiteral("larga.wav"), wave);
    // 1.3 beats is frame 28665, and the second clip's 3.77 beats does not even fall on a whole
    // frame.
    AudioClip first = clip(QStringLiteral("larga.wav"), 1.3);
    first.fadeInSeconds = 0.7f;
    first.fadeOutSeconds = 0.9f;
    AudioClip second = clip(QStringLiteral("larga.wav"), 3.77);
    second.durationBeats = 4.1;
    second.fadeOutSeconds = 0.4f;
    second.gain = 0.5f;
    Project song;
    AudioTrack track = voiceTrack(first, 0.8f);
    track.clips.append(second);
    song.audioTracks.append(track);

    // When the export mixes them in, block after block...
    const QList<float> mix = fullMix(song);
    // Asks for as many frames as the mix has, so the two lists can be compared index by index.
    const QList<float> voices = AudioExporter::renderVoiceMix(song, m_dir->path(),
                                                              mix.size() / 2);

    // ...then every frame is the voice mix made whole (the synthesiser adds only its
    // residue).
    QCOMPARE(mix.size(), voices.size());
    // Two silent mixes would also agree, so the voices must be audible first. The peaks, 0.24 and
    // 0.12 at most, add up to less than 1, which keeps clamping out of the comparison.
    QVERIFY(peak(voices) > 0.2);
    for (qsizetype i = 0; i < mix.size(); ++i) {
        // Stops at the first difference, as one misplaced block would otherwise report thousands.
        if (std::fabs(mix.at(i) - voices.at(i)) > 1e-5f)
            QFAIL(qPrintable(QStringLiteral("sample %1: %2, not %3")
                                 .arg(i)
                                 .arg(mix.at(i))
                                 .arg(voices.at(i))));
    }
}

// Channels without notes appear only where a single synthesiser takes all sixteen; with two or
// more groups just the channels that play are listed.
void AudioExportTest::synthGroups_FixedBySong_data()
{
    // Note-ons per channel, and the groups at most four synthesisers get.
    QTest::addColumn<QList<int>>("notes");
    QTest::addColumn<QList<QList<int>>>("groups");
    const QList<int> every{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    QTest::newRow("no notes: one synthesiser") << QList<int>(16, 0) << QList<QList<int>>{every};
    QList<int> one(16, 0);
    one[5] = 900;
    QTest::newRow("one busy channel: one synthesiser") << one << QList<QList<int>>{every};
    QList<int> two(16, 0);
    two[3] = 10;
    two[15] = 1;
    QTest::newRow("two channels: two") << two << QList<QList<int>>{{3}, {15}};
    // The busiest first, each into the lightest group; ties to the lower channel and group.
    QList<int> many(16, 0);
    // In order of size, 0, 2, 6 and 4 open a group each. Then 3 joins 4, 1 joins 6, 7 joins 2, 8
    // joins 3 and 4, 15 joins 1 and 6, and 5 joins 2 and 7. The totals are 1296, 1332, 1332 and
    // 1368, and the expected groups are listed by their lowest channel.
    const int counts[] = {1296, 324, 864, 396, 684, 144, 792, 324, 288};
    for (int c = 0; c < 9; ++c)
        many[c] = counts[c];
    many[15] = 216;
    QTest::newRow("ten channels: four")
        << many << QList<QList<int>>{{0}, {1, 6, 15}, {2, 5, 7}, {3, 4, 8}};
    // With equal counts the ties decide everything: channels are dealt out in turn, four to a
    // group.
    QTest::newRow("equal counts") << QList<int>(16, 7)
                                  << QList<QList<int>>{{0, 4, 8, 12},
                                                       {1, 5, 9, 13},
                                                       {2, 6, 10, 14},
                                                       {3, 7, 11, 15}};
}

// The grouping decides the sound (each synthesiser has its own chorus and reverb), so it
// follows from the notes alone, whatever machine exports them.
void AudioExportTest::synthGroups_FixedBySong()
{
    QFETCH(QList<int>, notes);
    QFETCH(QList<QList<int>>, groups);
    QList<ScheduledEvent> events;
    for (int channel = 0; channel < notes.size(); ++channel) {
        // One note-on and its later note-off per count; a channel with a count of 0 adds no event.
        for (int n = 0; n < notes.at(channel); ++n) {
            events.append({double(n), true, channel, 60, 100});
            events.append({n + 0.5, false, channel, 60, 0});
        }
    }
    // The events were added channel by channel and have to be in playing order, as a song's would
    // be.
    std::sort(events.begin(), events.end(), ScheduledEvent::lessThan);
    QCOMPARE(synthgroups::balance(events, 4), groups);
}

// A song with nothing in it is still a valid export: a stereo file of just the tail.
void AudioExportTest::exportWav_EmptySong_TwoSecondsOfZeros()
{
    const QString file = path(QStringLiteral("vacia.wav"));
    QString error;
    QVERIFY2(AudioExporter::exportWav(Project(), m_dir->path(), nullptr, nullptr, m_bank, file,
                                      &error),
             qPrintable(error));
    const soundfiles::FileInfo info = soundfiles::read(file);
    QVERIFY(info.ok);
    QCOMPARE(info.format, soundfiles::wavPcm16());
    QCOMPARE(info.channels, 2);
    QCOMPARE(info.sampleRate, 44100);
    QCOMPARE(info.frames, kTail);
    // The synthesiser's effects leave a residue far below one step, which rounds to 0.
    QCOMPARE(info.pcm16, QList<short>(2 * kTail, 0));
}

// The scale is 32767: 0.25 gives 8191.75 and so 8192, 0.1 gives 3276.7 and so 3277, where cutting
// the fraction would give one less. Full scale down is therefore -32767, not -32768.
void AudioExportTest::exportWav_Levels_RoundedToNearest_data()
{
    QTest::addColumn<float>("level");
    QTest::addColumn<short>("sample");
    QTest::newRow("0.25") << 0.25f << short(8192);
    QTest::newRow("-0.3") << -0.3f << short(-9830);
    QTest::newRow("0.1") << 0.1f << short(3277);
    QTest::newRow("full scale down") << -1.0f << short(-32767);
    QTest::newRow("past full scale, clamped") << 1.7f << short(32767);
}

// A voice at a steady level over a silent song comes out at the 16-bit value nearest to
// it, not the one below.
void AudioExportTest::exportWav_Levels_RoundedToNearest()
{
    QFETCH(float, level);
    QFETCH(short, sample);
    writeVoice(QStringLiteral("nivel.wav"), QList<float>(4410, level));
    Project song;
    song.audioTracks.append(voiceTrack(clip(QStringLiteral("nivel.wav"), 0)));
    const QString file = path(QStringLiteral("nivel_export.wav"));
    QString error;
    QVERIFY2(AudioExporter::exportWav(song, m_dir->path(), nullptr, nullptr, m_bank, file,
                                      &error),
             qPrintable(error));
    const soundfiles::FileInfo info = soundfiles::read(file);
    QVERIFY(info.ok);
    // First, middle and last frame of the clip's 4410, on both sides.
    for (int frame : {0, 2205, 4409}) {
        QCOMPARE(info.pcm16.at(2 * frame), sample);
        QCOMPARE(info.pcm16.at(2 * frame + 1), sample);
    }
    // The frame right after the clip is already exactly 0.
    QCOMPARE(info.pcm16.at(2 * 4410), short(0));
}

void AudioExportTest::exportWav_ShippedSong_LoudThroughRealBank()
{
    const QString shipped = QStringLiteral(ZUREL_RESOURCES_DIR "/loops");
    const QString rhythm = QStringLiteral("tropical_cumbia");
    // The bank is a separate package, so a machine without it skips the test and does not fail it.
    if (!QFileInfo::exists(QStringLiteral(TIMGM_BANK)))
        QSKIP("timgm6mb-soundfont is not installed");
    const QString root = path(QStringLiteral("loops"));
    // Works on a copy, so nothing done to the library here can touch the shipped loops.
    QVERIFY(testsupport::copyFolder(shipped, root));
    InstrumentLibrary instruments(path(QStringLiteral("sf")));
    // Loaded before the loops, which are given a pointer to this library. It is also declared
    // first and therefore destroyed last, so the pointer stays good.
    instruments.loadBuiltinGmInstruments();
    LoopLibrary loops(root, &instruments);
    loops.reload();
    // Makes sure the rhythm was found, as a song without its layers would fail later for a less
    // obvious reason.
    QVERIFY(loops.findRhythm(rhythm));

    // Given eight bars of every layer of the cumbia at 96 bpm and a chord per bar.
    Project song;
    // 96 bpm makes a beat 0.625 s, so the 32 beats below last 20 s.
    song.bpm = 96;
    audiofixtures::addRhythmTracks(song, loops, rhythm, 32);
    for (int bar = 0; bar < 8; ++bar)
        addChord(song, bar, 4);

    // When it is exported through the real General MIDI bank.
    const QString file = path(QStringLiteral("cumbia.wav"));
    QString error;
    QVERIFY2(AudioExporter::exportWav(song, m_dir->path(), &loops, &instruments,
                                      QStringLiteral(TIMGM_BANK), file, &error),
             qPrintable(error));

    // Then every bar is loud and the tail dies away.
    const soundfiles::FileInfo info = soundfiles::read(file);
    // The humanizer may push the last notes a little past the blocks.
    QVERIFY(info.frames >= qint64(32 * 27562.5) + kTail);
    // Up to one beat of lateness is accepted over the 882000 frames of the blocks; more would mean
    // that something was scheduled wrongly.
    QVERIFY(info.frames < qint64(33 * 27562.5) + kTail);
    // Four beats of 0.625 s. Measuring bar by bar catches a single silent bar, which an average
    // over the whole song could hide.
    const double bar = 2.5;
    for (int b = 0; b < 8; ++b)
        QVERIFY2(rmsBetween(info.samples, b * bar, (b + 1) * bar) > 0.02, qPrintable(QString::number(b)));
}

void AudioExportTest::exportMp3_DecodesBackToSongLength()
{
    // Given four beats of a 441 Hz note at 120 bpm.
    Project song;
    song.tracks.append(noteTrack(0, 4));
    // 88200 frames of note and 88200 of tail.
    const qint64 frames = 4 * qint64(kFramesPerBeat120) + kTail;

    const QString file = path(QStringLiteral("cancion.mp3"));
    QString error;
    QVERIFY2(AudioExporter::exportMp3(song, m_dir->path(), nullptr, nullptr, m_bank, file, &error),
             qPrintable(error));

    // Then it decodes back as 44100 Hz stereo of the song's length, the note in it.
    const soundfiles::FileInfo info = soundfiles::read(file);
    QVERIFY(info.ok);
    // The mask keeps the bits of libsndfile's format value that name the container, so the
    // encoding inside may be reported differently.
    QCOMPARE(info.format & 0xff0000, soundfiles::mp3() & 0xff0000);
    QCOMPARE(info.sampleRate, 44100);
    QCOMPARE(info.channels, 2);
    // Exactly: the info tag tells the decoder the encoder's delay and padding.
    QCOMPARE(info.frames, frames);
    const QList<float> left = soundfiles::channel(info.samples, 2, 0);
    // The window lies inside the note's 88200 frames, clear of its attack and release.
    const double hz = soundfiles::zeroCrossingHz(left, kRate, 4410, 80000);
    QVERIFY2(std::fabs(hz - 441) < 2, qPrintable(QString::number(hz)));
    QVERIFY(soundfiles::rms(left, 4410, 80000) > 0.05);
    // Starts 11800 frames, over a quarter of a second, after the note's end, so its release has
    // had time to fade.
    QVERIFY(soundfiles::rms(left, 100000, left.size()) < 0.01);
    // 192 kbit/s for about 4 seconds.
    const qint64 bytes = QFileInfo(file).size();
    QVERIFY2(bytes > 90000 && bytes < 110000, qPrintable(QString::number(bytes)));
}

// The three sizes let the write fail at its first byte, early on, and after much has been written,
// when a partial file has to be cleared away.
void AudioExportTest::export_DiskFull_SaysWhyAndLeavesNothing_data()
{
    QTest::addColumn<bool>("mp3");
    QTest::addColumn<qint64>("room"); // bytes a file may take
    for (const qint64 room : {qint64(0), qint64(8192), qint64(65536)}) {
        QTest::addRow("wav, %lld bytes", room) << false << room;
        QTest::addRow("mp3, %lld bytes", room) << true << room;
    }
}

void AudioExportTest::export_DiskFull_SaysWhyAndLeavesNothing()
{
    QFETCH(bool, mp3);
    QFETCH(qint64, room);
    Project song;
    // Six seconds with the tail: over a million bytes as WAV and around 144000 as MP3, so both
    // exceed even the largest room of 65536.
    song.tracks.append(noteTrack(0, 8));
    const QString file = path(mp3 ? QStringLiteral("s.mp3") : QStringLiteral("s.wav"));
    QString reason;
    bool ok = true;
    {
        // The limit ends with the block, before the results are checked.
        testsupport::FileSizeLimit full(room);
        QVERIFY(full.isActive());
        ok = mp3 ? AudioExporter::exportMp3(song, m_dir->path(), nullptr, nullptr, m_bank, file,
                                            &reason)
                 : AudioExporter::exportWav(song, m_dir->path(), nullptr, nullptr, m_bank, file,
                                            &reason);
    }
    QVERIFY(!ok);
    // The system's reason, in Spanish (the limit stands for a disk without room).
    QCOMPARE(reason, mp3 ? QStringLiteral("No pude escribir el MP3: el archivo no cabe en el disco.")
                         : QStringLiteral("No pude escribir el WAV: el archivo no cabe en el disco."));
    // This song has no voice file, so the folder must be completely empty: neither the export nor
    // a temporary file may remain.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

// A plain file in the folder's place must give the same reason as a folder that is missing.
void AudioExportTest::export_NoFolder_SaysWhy_data()
{
    QTest::addColumn<bool>("mp3");
    QTest::addColumn<QString>("folder"); // under the test folder; "archivo" is a plain file
    QTest::newRow("wav, missing folder") << false << "falta";
    QTest::newRow("mp3, missing folder") << true << "falta";
    QTest::newRow("wav, a file for a folder") << false << "archivo";
    QTest::newRow("mp3, a file for a folder") << true << "archivo";
}

void AudioExportTest::export_NoFolder_SaysWhy()
{
    QFETCH(bool, mp3);
    QFETCH(QString, folder);
    // Made for every row, though only two of them use it as a folder.
    QFile plain(path(QStringLiteral("archivo")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString file = path(folder + QStringLiteral("/s.out"));
    QString reason;
    // An empty song exports well elsewhere in these tests, which leaves the folder as the one
    // cause of failure.
    const bool ok = mp3 ? AudioExporter::exportMp3(Project(), m_dir->path(), nullptr, nullptr,
                                                   m_bank, file, &reason)
                        : AudioExporter::exportWav(Project(), m_dir->path(), nullptr, nullptr,
                                                   m_bank, file, &reason);
    QVERIFY(!ok);
    QCOMPARE(reason, QStringLiteral("No pude escribir el %1: la carpeta no existe.")
                         .arg(mp3 ? QStringLiteral("MP3") : QStringLiteral("WAV")));
    QVERIFY(!QFile::exists(file));
}

// One track and three tracks take different ways through the synthesis, and both must report the
// missing bank.
void AudioExportTest::export_MissingBank_RefusedNamingIt_data()
{
    QTest::addColumn<bool>("mp3");
    QTest::addColumn<int>("tracks"); // more than one: on several synthesisers
    QTest::newRow("wav") << false << 1;
    QTest::newRow("mp3") << true << 1;
    QTest::newRow("wav, three tracks") << false << 3;
    QTest::newRow("mp3, three tracks") << true << 3;
}

// Without a bank the file would hold only the voices: no "success" for that.
void AudioExportTest::export_MissingBank_RefusedNamingIt()
{
    QFETCH(bool, mp3);
    QFETCH(int, tracks);
    Project song;
    for (int t = 0; t < tracks; ++t)
        song.tracks.append(noteTrack(0, 8));
    // A readable voice gives the export something it could write, so the refusal has to come from
    // the bank and not from an empty mix.
    writeVoice(QStringLiteral("voz.wav"), QList<float>(kRate, 0.5f));
    song.audioTracks.append(voiceTrack(clip(QStringLiteral("voz.wav"), 0)));
    // Only the path is built; nothing creates the file. The message must repeat the whole path.
    const QString bank = path(QStringLiteral("no_esta.sf2"));
    const QString file = path(mp3 ? QStringLiteral("s.mp3") : QStringLiteral("s.wav"));
    QString reason;
    const bool ok = mp3 ? AudioExporter::exportMp3(song, m_dir->path(), nullptr, nullptr, bank,
                                                   file, &reason)
                        : AudioExporter::exportWav(song, m_dir->path(), nullptr, nullptr, bank,
                                                   file, &reason);
    QVERIFY(!ok);
    QCOMPARE(reason, QStringLiteral("No pude exportar: falta el banco de sonidos %1.").arg(bank));
    // No file at all, as one holding just the voice could pass for a finished song.
    QVERIFY(!QFile::exists(file));
}

// Creates the test object, runs its slots and returns Qt Test's result, 0 when nothing failed. The
// shared bank's folder goes away with the object when the call ends.
int runAudioExportTests(int argc, char** argv)
{
    AudioExportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_audioexport.moc"
