#include "audiofixtures.h"
#include "midireader.h"
#include "soundfiles.h"

#include "testsupport/copyfolder.h"
#include "testsupport/testselect.h"
#include "zurel/audio/audioexporter.h"
#include "zurel/audio/channelplan.h"
#include "zurel/audio/midiexporter.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/audio/playbackschedule.h"
#include "zurel/audio/songrender/songrender.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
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

// A track of one shipped layer, humanized as given, without blocks.
Track layerTrack(const LoopLayer& layer, const HumanizeSettings& humanize = HumanizeSettings())
{
    Track track;
    track.name = layer.label;
    track.instrumentId = layer.instrumentId;
    track.isAccompaniment = true;
    track.layerId = layer.id;
    track.humanize = humanize;
    return track;
}

// A song of that track alone at its rhythm's tempo and meter.
std::unique_ptr<Project> layerSong(const LoopLibrary& loops, const LoopLayer& layer,
                                   const HumanizeSettings& humanize)
{
    const Rhythm* rhythm = loops.findRhythm(layer.rhythmId);
    auto song = std::make_unique<Project>();
    song->bpm = rhythm->referenceBpm;
    song->timeSignature = rhythm->timeSignature;
    song->tracks.append(layerTrack(layer, humanize));
    return song;
}

// Appends a block of the layer's variation after the track's last block; returns its end.
double appendBlock(Track& track, const LoopLayer& layer, LoopSection section, int variant,
                   double beats)
{
    QList<LoopBlock>& blocks = track.loopBlocks;
    LoopBlock block;
    block.rhythmId = layer.rhythmId;
    block.layerId = layer.id;
    block.section = section;
    block.variantIndex = variant;
    block.startBeat = blocks.isEmpty() ? 0 : blocks.last().startBeat + blocks.last().durationBeats;
    block.durationBeats = beats;
    blocks.append(block);
    return block.startBeat + beats;
}

// The strikes of a key that still sounds on its channel, as "key at beat" texts; `events`
// in the order a player sends them.
QStringList struckWhileSounding(const QList<ScheduledEvent>& events)
{
    QHash<int, int> sounding; // channel * 256 + key: notes on
    QStringList out;
    for (const ScheduledEvent& e : events) {
        int& count = sounding[e.channel * 256 + e.key];
        if (e.noteOn) {
            if (count > 0)
                out.append(QStringLiteral("%1 at %2").arg(e.key).arg(e.beat));
            ++count;
        } else if (count > 0) {
            --count;
        }
    }
    return out;
}

// A MIDI file's notes as a player meets them: by tick (as the beat), each chunk in its own
// order, the chunks one after the other at equal ticks.
QList<ScheduledEvent> midiNotes(const ReadFile& file)
{
    QList<ScheduledEvent> events;
    for (const ReadTrack& track : file.tracks) {
        for (const ReadEvent& e : track.events) {
            const int kind = e.status & 0xf0;
            if (kind != 0x90 && kind != 0x80)
                continue;
            const bool on = kind == 0x90 && quint8(e.data[1]) > 0;
            events.append({double(e.tick), on, e.status & 0x0f, quint8(e.data[0]),
                           on ? quint8(e.data[1]) : 0});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const ScheduledEvent& a,
                                                      const ScheduledEvent& b) {
        return a.beat < b.beat;
    });
    return events;
}

// Power of both channels over [from, to) seconds, in dB.
double levelDb(const QList<float>& stereo, double from, double to)
{
    const qsizetype begin = 2 * qsizetype(from * kRate);
    const qsizetype end = std::min(stereo.size(), 2 * qsizetype(to * kRate));
    double sum = 0;
    for (qsizetype i = begin; i < end; ++i)
        sum += double(stereo.at(i)) * stereo.at(i);
    return 10 * std::log10(sum / std::max<qsizetype>(end - begin, 1) + 1e-20);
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
    void humanizedLayers_NeverStrikeASoundingKey();
    void humanizedBassLine_EveryNoteAtFullLevel_data();
    void humanizedBassLine_EveryNoteAtFullLevel();
    void thirtyMinuteSong_RefusedOnlyPastItsBlocks_data();
    void thirtyMinuteSong_RefusedOnlyPastItsBlocks();

private:
    std::unique_ptr<Project> cumbiaSong() const;
    // The song as heard through the real FluidR3 bank: exported to WAV, or its live schedule
    // played into an offline player.
    QList<float> heard(const Project& song, const QString& way);
    // The note-ons of the song's live schedule, in order.
    QList<ScheduledEvent> strikesOf(const Project& song) const;

    // Members are destroyed in reverse order: the loop library goes first, then the instrument
    // library whose pointer it was given, and the folder is removed last. Keep this order when
    // adding members.
    QTemporaryDir m_dir;
    std::unique_ptr<InstrumentLibrary> m_instruments;
    std::unique_ptr<LoopLibrary> m_loops;
};

void ShippedContentTest::initTestCase()
{
    const QString shipped = QStringLiteral(ZUREL_RESOURCES_DIR "/loops");
    // The test command installs the bank; the content is part of the tree.
    QVERIFY2(QFileInfo::exists(shipped + QStringLiteral("/installed/") + kRhythm
                               + QStringLiteral(".content.json")),
             "the shipped loop content is not in the tree");
    QVERIFY2(QFileInfo::exists(QStringLiteral(TIMGM_BANK)), "timgm6mb-soundfont is not installed");
    QVERIFY2(QFileInfo::exists(QStringLiteral(FLUIDR3_BANK)),
             "fluid-soundfont-gm is not installed");
    QVERIFY(m_dir.isValid());
    // A copy: the library writes its manifest into its folder.
    const QString root = m_dir.filePath(QStringLiteral("loops"));
    QVERIFY(testsupport::copyFolder(shipped, root));
    m_instruments = std::make_unique<InstrumentLibrary>(m_dir.filePath(QStringLiteral("sf")));
    m_instruments->loadBuiltinGmInstruments();
    m_loops = std::make_unique<LoopLibrary>(root, m_instruments.get());
    m_loops->reload();
    QVERIFY(m_loops->findRhythm(kRhythm));
}

std::unique_ptr<Project> ShippedContentTest::cumbiaSong() const
{
    auto song = std::make_unique<Project>();
    song->name = QStringLiteral("Cumbia de prueba");
    song->bpm = kBpm;
    song->keySignature = {9, KeyMode::Minor};
    for (const LoopLayer& layer : m_loops->layersForRhythm(kRhythm)) {
        Track track = layerTrack(layer);
        appendBlock(track, layer, LoopSection::Normal, 1, kSongBeats);
        song->tracks.append(track);
    }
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

void ShippedContentTest::humanizedLayers_NeverStrikeASoundingKey()
{
    HumanizeSettings full;
    full.intensity = 1.0f;
    const int degrees[] = {1, 4, 5, 1, 6, 2, 5, 1};
    for (const Rhythm& rhythm : m_loops->rhythms()) {
        for (const LoopLayer& layer : m_loops->layersForRhythm(rhythm.id)) {
            // Given a layer's variations one after the other over changing chords, humanized
            // at full intensity on the rhythm's groove...
            const std::unique_ptr<Project> song = layerSong(*m_loops, layer, full);
            const double barLength = rhythm.timeSignature.barLength();
            double at = 0;
            for (LoopSection section : {LoopSection::Intro, LoopSection::Normal,
                                        LoopSection::Intermedio, LoopSection::Final}) {
                // Each twice over, so the pattern also meets its own start again.
                for (const LoopVariant& variant : m_loops->variantsFor(layer.id, section))
                    at = appendBlock(song->tracks[0], layer, section, variant.variantIndex,
                                     2 * variant.durationBars * barLength);
            }
            for (int bar = 0; bar * barLength < at; ++bar) {
                HarmonyDegreeEvent chord;
                chord.degree = degrees[bar % 8];
                chord.durationBeats = barLength;
                song->harmonyTrack.ensureBlockForBar(bar).events.append(chord);
            }

            // ...then live playback (whose events the audio export plays too) and the MIDI
            // file never strike a key that still sounds on its channel.
            const QStringList live = struckWhileSounding(
                PlaybackSchedule::build(song.get(), m_loops.get(), {}).events);
            QVERIFY2(live.isEmpty(), qPrintable(layer.id + ": " + live.join(", ")));
            const QString path = m_dir.filePath(layer.id + QStringLiteral(".mid"));
            QVERIFY(MidiExporter::exportProject(*song, m_loops.get(), m_instruments.get(), path));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const ReadFile midi = readMidi(file.readAll());
            QVERIFY2(midi.ok, qPrintable(midi.error));
            const QStringList written = struckWhileSounding(midiNotes(midi));
            QVERIFY2(written.isEmpty(), qPrintable(layer.id + ": " + written.join(", ")));
        }
    }
}

QList<float> ShippedContentTest::heard(const Project& song, const QString& way)
{
    const QString bank = QStringLiteral(FLUIDR3_BANK);
    if (way == QLatin1String("export")) {
        const QString path = m_dir.filePath(QStringLiteral("linea.wav"));
        QString error;
        if (!AudioExporter::exportWav(song, m_dir.path(), m_loops.get(), m_instruments.get(),
                                      bank, path, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return soundfiles::read(path).samples;
    }
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    if (!player.loadGmBank(bank))
        return {};
    channelplan::refreshChannels(&player, m_instruments.get(), &song);
    const PlaybackSchedule schedule = PlaybackSchedule::build(&song, m_loops.get(), {});
    const double seconds = schedule.endBeat * 60.0 / song.bpm + 2;
    return renderSchedule(player, schedule, song.bpm, int(seconds * kRate));
}

void ShippedContentTest::humanizedBassLine_EveryNoteAtFullLevel_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("WAV export") << QStringLiteral("export");
    QTest::newRow("live playback") << QStringLiteral("live");
}

void ShippedContentTest::humanizedBassLine_EveryNoteAtFullLevel()
{
    QFETCH(QString, way);
    // Given the carnavalito bass, whose repeated notes follow each other without a gap,
    // over 8 bars: humanized as a new track is, and played straight.
    const LoopLayer* layer = m_loops->findLayer(QStringLiteral("folklore_carnavalito_bajo"));
    QVERIFY(layer);
    HumanizeSettings straight;
    straight.enabled = false;
    const std::unique_ptr<Project> humanized = layerSong(*m_loops, *layer, HumanizeSettings());
    const std::unique_ptr<Project> plain = layerSong(*m_loops, *layer, straight);
    for (Project* song : {humanized.get(), plain.get()})
        appendBlock(song->tracks[0], *layer, LoopSection::Normal, 1,
                    8 * song->timeSignature.barLength());
    // The humanizer moves some of its notes before the end of the note before on their key.
    int early = 0;
    QHash<int, double> ends;
    for (const NoteEvent& n :
         PlaybackEngine::renderTrackNotes(*humanized, humanized->tracks[0], m_loops.get())) {
        if (ends.value(n.pitch, -1) > n.startBeat)
            ++early;
        ends[n.pitch] = n.startBeat + n.durationBeats;
    }
    QVERIFY(early > 0);

    // When both are heard through the real bank...
    const QList<float> moved = heard(*humanized, way);
    const QList<float> reference = heard(*plain, way);
    QVERIFY(!moved.isEmpty() && !reference.isEmpty());

    // Then every note sounds as it does played straight: its first quarter beat (the line's
    // shortest note) within 3 dB; a note released at once comes out 10 to 15 dB lower.
    const QList<ScheduledEvent> movedOns = strikesOf(*humanized);
    const QList<ScheduledEvent> referenceOns = strikesOf(*plain);
    QCOMPARE(movedOns.size(), referenceOns.size());
    const double secondsPerBeat = 60.0 / humanized->bpm;
    QStringList quiet;
    for (int i = 0; i < movedOns.size(); ++i) {
        const ScheduledEvent& m = movedOns.at(i);
        const ScheduledEvent& r = referenceOns.at(i);
        QCOMPARE(m.key, r.key);
        const double difference =
            levelDb(moved, m.beat * secondsPerBeat, (m.beat + 0.25) * secondsPerBeat)
            - levelDb(reference, r.beat * secondsPerBeat, (r.beat + 0.25) * secondsPerBeat);
        if (difference < -3)
            quiet.append(QStringLiteral("%1 at beat %2: %3 dB")
                             .arg(m.key)
                             .arg(m.beat)
                             .arg(difference, 0, 'f', 1));
    }
    QVERIFY2(quiet.isEmpty(), qPrintable(quiet.join(QStringLiteral(", "))));
}

QList<ScheduledEvent> ShippedContentTest::strikesOf(const Project& song) const
{
    QList<ScheduledEvent> ons;
    for (const ScheduledEvent& e : PlaybackSchedule::build(&song, m_loops.get(), {}).events) {
        if (e.noteOn)
            ons.append(e);
    }
    return ons;
}

void ShippedContentTest::thirtyMinuteSong_RefusedOnlyPastItsBlocks_data()
{
    // 30 minutes at 120 bpm are 3600 beats.
    QTest::addColumn<double>("beats");
    QTest::addColumn<bool>("refused");
    QTest::newRow("exactly 30 minutes") << 3600.0 << false;
    QTest::newRow("a bar more") << 3604.0 << true;
}

void ShippedContentTest::thirtyMinuteSong_RefusedOnlyPastItsBlocks()
{
    QFETCH(double, beats);
    QFETCH(bool, refused);
    // Given the salsa's layers over the whole song at 120 bpm, humanized as new tracks are.
    Project song;
    song.bpm = 120;
    for (const LoopLayer& layer : m_loops->layersForRhythm(QStringLiteral("tropical_salsa"))) {
        Track track = layerTrack(layer);
        appendBlock(track, layer, LoopSection::Normal, 1, beats);
        song.tracks.append(track);
    }
    SongRenderOptions options;
    options.solo = SongRenderOptions::SoloRule::NoteAndVoiceTracks;
    const RenderedSong rendered = songrender::render(song, m_loops.get(), m_instruments.get(),
                                                     options);
    // Its last notes, moved a little late, ring a few milliseconds past 30 minutes.
    QVERIFY(rendered.endBeat > audioformat::maxSongBeats(song.bpm));

    // Then the song's blocks alone decide whether it is refused...
    QCOMPARE(audioformat::isLongerThanLimit(song.endBeat(), song.bpm), refused);
    if (refused) {
        QString error;
        QVERIFY(AudioExporter::renderFullMix(song, m_dir.path(), m_loops.get(),
                                             m_instruments.get(), QStringLiteral(TIMGM_BANK),
                                             &error)
                    .isEmpty());
        QCOMPARE(error, QStringLiteral("No pude exportar: la canción dura más de 30 minutos."));
        return;
    }
    // ...and what rings on is rendered into the tail, up to the longest render.
    QCOMPARE(audioformat::renderFrames(rendered.endBeat, song.bpm), audioformat::kMaxFrames);
}

int runShippedContentTests(int argc, char** argv)
{
    ShippedContentTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_shippedcontent.moc"
