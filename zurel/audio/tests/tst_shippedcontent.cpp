/*
 * Takes the loop content shipped in the source tree through the real audio path and measures the
 * sound that comes out. initTestCase prepares a temporary copy of the content and both libraries,
 * and cumbiaSong turns every layer of one rhythm into a track of an eight-bar song with chords.
 * One test solos each track in turn and renders it with the built-in player. The other exports the
 * song as MIDI, lets the fluidsynth program render it to a WAV file, and checks that file's
 * format, length and loudness.
 */
#include "audiofixtures.h"

#include "testsupport/copyfolder.h"
#include "zurel/audio/channelplan.h"
#include "zurel/audio/midiexporter.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/audio/playbackschedule.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace audiofixtures;

namespace {

const QString kRhythm = QStringLiteral("tropical_cumbia");
constexpr int kBpm = 96;
constexpr double kSongBeats = 32; // 8 bars of 4/4

// Holds what readWav found. ok stays false unless a data chunk was read after a format chunk that
// names at least one channel. The samples are interleaved, so two channels give two entries per
// frame.
struct Wav
{
    bool ok = false;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    QVector<qint16> samples;
};

Wav readWav(const QString& path)
{
    Wav wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wav;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return wav;
    // Reads little-endian numbers. Each byte goes through quint8 first, because a plain char may
    // be signed and a byte such as 0x80 would then spread ones over the higher bits.
    auto u32 = [&bytes](int at) {
        return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8
               | quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
    };
    auto u16 = [&bytes](int at) { return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8); };
    int pos = 12;
    // Walks the chunks by their sizes instead of assuming fixed offsets, since a writer may put
    // other chunks between the format and the data.
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = u32(pos + 4);
        const int body = pos + 8;
        if (id == "fmt ") {
            wav.channels = u16(body + 2);
            wav.rate = int(u32(body + 4));
            wav.bits = u16(body + 14);
        } else if (id == "data") {
            // The count is limited to the bytes left in the file, for a header that announces more
            // than is there. Samples are taken as 16-bit; the test compares bits with 16 itself.
            const int count = int(std::min<qint64>(size, bytes.size() - body)) / 2;
            wav.samples.resize(count);
            for (int i = 0; i < count; ++i)
                wav.samples[i] = qint16(u16(body + 2 * i));
            wav.ok = wav.channels > 0;
        }
        // Chunks are padded to an even length and the padding is not part of the size: a chunk of
        // 5 bytes is followed by the next one 6 bytes on.
        pos = body + int(size) + int(size % 2);
    }
    return wav;
}

// Plays a schedule into a buffer the way an offline render does: events at their frames,
// the synth rendered between them.
QVector<float> renderSchedule(SoundfontPlayer& player, const PlaybackSchedule& schedule, int bpm,
                              int totalFrames)
{
    // 2646000 is 44100 frames per second times 60 seconds, so at 96 bpm a beat takes 27562.5
    // frames. A tempo below 1 counts as 1, which keeps the division defined.
    const double framesPerBeat = 2646000.0 / std::max(bpm, 1);
    QVector<float> out(totalFrames * 2, 0.0f);
    int done = 0;
    for (const ScheduledEvent& e : schedule.events) {
        // The events must be sorted by beat, as done only moves forward. Those on the same frame
        // are applied together with no rendering between them, and those beyond the end are held
        // at totalFrames, where they no longer change the buffer.
        const int at = std::min(totalFrames, int(e.beat * framesPerBeat));
        if (at > done) {
            player.renderFloat(out.data() + 2 * done, at - done);
            done = at;
        }
        if (e.noteOn)
            player.noteOn(e.channel, e.key, e.velocity);
        else
            player.noteOff(e.channel, e.key);
    }
    // Fills the rest after the last event, so releases ring out and the buffer has its full
    // length.
    if (done < totalFrames)
        player.renderFloat(out.data() + 2 * done, totalFrames - done);
    return out;
}

} // namespace

// The shipped rhythms through the real General MIDI banks.
class ShippedContentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void offlineRender_EveryLayerSounds();
    void midiExport_RendersWithFluidSynthProgram();

private:
    std::unique_ptr<Project> cumbiaSong() const;

    // Members are destroyed in reverse order: the loop library goes first, then the instrument
    // library whose pointer it was given, and the folder is removed last. Keep this order when
    // adding members.
    QTemporaryDir m_dir;
    std::unique_ptr<InstrumentLibrary> m_instruments;
    std::unique_ptr<LoopLibrary> m_loops;
};

// Qt Test runs this before the other slots and skips them if it fails, so a missing bank or
// missing content is reported once, here.
void ShippedContentTest::initTestCase()
{
    // ZUREL_RESOURCES_DIR has to expand to a string literal, because it is joined with the path by
    // literal concatenation.
    const QString shipped = QStringLiteral(ZUREL_RESOURCES_DIR "/loops");
    // The test command installs the bank; the content is part of the tree.
    QVERIFY2(QFileInfo::exists(shipped + QStringLiteral("/installed/") + kRhythm
                               + QStringLiteral(".content.json")),
             "the shipped loop content is not in the tree");
    QVERIFY2(QFileInfo::exists(QStringLiteral(TIMGM_BANK)), "timgm6mb-soundfont is not installed");
    QVERIFY(m_dir.isValid());
    // A copy: the library writes its manifest into its folder.
    const QString root = m_dir.filePath(QStringLiteral("loops"));
    QVERIFY(testsupport::copyFolder(shipped, root));
    m_instruments = std::make_unique<InstrumentLibrary>(m_dir.filePath(QStringLiteral("sf")));
    m_instruments->loadBuiltinGmInstruments();
    // The instruments are loaded before the loop library receives them, and reload comes before
    // the lookup that confirms the rhythm was read.
    m_loops = std::make_unique<LoopLibrary>(root, m_instruments.get());
    m_loops->reload();
    QVERIFY(m_loops->findRhythm(kRhythm));
}

// Needs initTestCase to have run, as the tracks come from m_loops. Each call returns a fresh song,
// so one test may set solo and mute flags without affecting the other.
std::unique_ptr<Project> ShippedContentTest::cumbiaSong() const
{
    auto song = std::make_unique<Project>();
    song->name = QStringLiteral("Cumbia de prueba");
    song->bpm = kBpm;
    song->keySignature = {9, KeyMode::Minor};
    for (const LoopLayer& layer : m_loops->layersForRhythm(kRhythm)) {
        Track track;
        track.name = layer.label;
        track.instrumentId = layer.instrumentId;
        track.isAccompaniment = true;
        track.layerId = layer.id;
        LoopBlock block;
        block.rhythmId = kRhythm;
        block.layerId = layer.id;
        block.durationBeats = kSongBeats;
        track.loopBlocks.append(block);
        song->tracks.append(track);
    }
    // One chord per bar. ensureBlockForBar counts from 0, so the last chord covers beats 28 to 32
    // and ends with the loop blocks.
    const int degrees[] = {1, 4, 5, 1, 6, 4, 5, 1};
    for (int bar = 0; bar < 8; ++bar) {
        HarmonyDegreeEvent chord;
        chord.degree = degrees[bar];
        chord.durationBeats = 4;
        song->harmonyTrack.ensureBlockForBar(bar).events.append(chord);
    }
    return song;
}

void ShippedContentTest::offlineRender_EveryLayerSounds()
{
    const std::unique_ptr<Project> song = cumbiaSong();
    // Guards the loop below, which would pass without testing anything if the rhythm had no
    // layers.
    QVERIFY(song->tracks.size() >= 3);
    // 32 beats at 96 bpm are 20 seconds, or 882000 frames.
    const int frames = int(kSongBeats * 2646000.0 / kBpm);

    for (int solo = 0; solo < song->tracks.size(); ++solo) {
        for (int i = 0; i < song->tracks.size(); ++i)
            song->tracks[i].solo = i == solo;
        // Chords sound even when a track is soloed. Left on, they would make a silent layer pass
        // the loudness check.
        song->harmonyTrack.muted = true;
        // A new player for each layer, so no ringing voice or channel setting carries over from
        // the one before.
        SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
        QVERIFY(player.loadGmBank(QStringLiteral(TIMGM_BANK)));
        channelplan::refreshChannels(&player, m_instruments.get(), song.get());
        const PlaybackSchedule schedule = PlaybackSchedule::build(song.get(), m_loops.get(), {});
        QVERIFY(!schedule.events.isEmpty());
        const QVector<float> out = renderSchedule(player, schedule, kBpm, frames);
        QVERIFY2(rms(out, 0) > 0.003, qPrintable(song->tracks[solo].name));
    }
}

void ShippedContentTest::midiExport_RendersWithFluidSynthProgram()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("fluidsynth"));
    // The program is optional, so its absence skips the test, while a missing bank already fails
    // in initTestCase.
    if (program.isEmpty())
        QSKIP("the fluidsynth program is not installed");

    // Given the song exported as MIDI.
    const std::unique_ptr<Project> song = cumbiaSong();
    const QString midi = m_dir.filePath(QStringLiteral("cumbia.mid"));
    QString error;
    QVERIFY2(MidiExporter::exportProject(*song, m_loops.get(), m_instruments.get(), midi, &error),
             qPrintable(error));

    // The file should end with the last note-off.
    double lastBeat = 0;
    for (const Track& track : song->tracks) {
        for (const NoteEvent& n : PlaybackEngine::renderTrackNotes(*song, track, m_loops.get()))
            lastBeat = std::max(lastBeat, n.startBeat + std::max(n.durationBeats, 0.05));
    }
    for (const NoteEvent& n : PlaybackEngine::renderHarmonyNotes(*song))
        lastBeat = std::max(lastBeat, n.startBeat + std::max(n.durationBeats, 0.05));
    const double expectedSeconds = lastBeat * 60.0 / kBpm;

    // When another program renders it with another General MIDI bank.
    const QString wavPath = m_dir.filePath(QStringLiteral("cumbia.wav"));
    QProcess fluid;
    // Puts error output into the same stream as normal output, so the readAll in the failure
    // message below shows both.
    fluid.setProcessChannelMode(QProcess::MergedChannels);
    // The i in -ni keeps the program from opening its command shell, and -F renders to a file
    // instead of a sound device. The rate and the s16 format are the ones readWav and the checks
    // below expect.
    fluid.start(program, {QStringLiteral("-ni"), QStringLiteral("-q"), QStringLiteral("-g"),
                          QStringLiteral("0.6"), QStringLiteral("-r"), QStringLiteral("44100"),
                          QStringLiteral("-O"), QStringLiteral("s16"), QStringLiteral("-T"),
                          QStringLiteral("wav"), QStringLiteral("-F"), wavPath,
                          QStringLiteral(TIMGM_BANK), midi});
    // The limit is two minutes, in milliseconds. The call also returns false if the program could
    // not be started.
    QVERIFY(fluid.waitForFinished(120000));
    QVERIFY2(fluid.exitStatus() == QProcess::NormalExit && fluid.exitCode() == 0,
             fluid.readAll().constData());

    // Then the audio is there, loud, as long as the song. The program renders on until its
    // voices have died out (about two seconds and the release), never less than the song.
    const Wav wav = readWav(wavPath);
    QVERIFY(wav.ok);
    QCOMPARE(wav.channels, 2);
    QCOMPARE(wav.rate, 44100);
    QCOMPARE(wav.bits, 16);
    // Samples are interleaved, so their number is halved to get frames. This relies on the channel
    // and rate checks just above.
    const double seconds = double(wav.samples.size()) / 2 / 44100;
    QVERIFY2(seconds >= expectedSeconds - 0.05 && seconds <= expectedSeconds + 8,
             qPrintable(QStringLiteral("%1 s, expected %2 s").arg(seconds).arg(expectedSeconds)));
    // Gives the share of samples above about 3% of full scale between two times in seconds. Both
    // bounds are computed in frames and doubled, so they fall on whole stereo frames. The end is
    // clipped to the audio and an empty range gives 0, but from must not be negative.
    auto loudShare = [&wav](double from, double to) {
        const int begin = 2 * int(from * 44100);
        const int end = std::min(int(wav.samples.size()), 2 * int(to * 44100));
        int loud = 0;
        for (int i = begin; i < end; ++i) {
            if (std::abs(int(wav.samples[i])) > 1000)
                ++loud;
        }
        return end > begin ? double(loud) / (end - begin) : 0.0;
    };
    QVERIFY2(loudShare(0, expectedSeconds) > 0.2, qPrintable(QString::number(loudShare(0, expectedSeconds))));
    // Still playing in its last bar.
    const double lastBar = 4 * 60.0 / kBpm;
    QVERIFY(loudShare(expectedSeconds - lastBar, expectedSeconds) > 0.1);
}

int runShippedContentTests(int argc, char** argv)
{
    ShippedContentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shippedcontent.moc"
