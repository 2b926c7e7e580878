/*
 * Checks the MIDI file exporter by writing songs to disk and reading them back, either byte by
 * byte or through a small MIDI reader. Most tests build a project in memory, export it to a
 * temporary folder and compare channels, programs, names or notes with expected values. The note
 * check renders the same song through the playback engine and requires the file to hold the same
 * notes. The instrument and loop libraries are filled once before the first test and shared by the
 * rest, while the failure tests pass null libraries. Those last tests cover the error text and the
 * survival of an earlier file.
 */
#include "audiofixtures.h"
#include "midireader.h"

#include "testsupport/filesizelimit.h"
#include "zurel/audio/midiexporter.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace audiofixtures;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Builds a track with a single note that keeps its default start, length and velocity. Humanizing
// is off so that the note is not varied; tests that want it turn it on again themselves.
Track trackWith(const QString& instrumentId, int pitch = 60)
{
    Track track;
    track.name = instrumentId;
    track.instrumentId = instrumentId;
    track.humanize.enabled = false;
    MelodyBlock block;
    NoteEvent n;
    n.pitch = pitch;
    block.notes.append(n);
    track.melodyBlocks.append(block);
    return track;
}

void addChord(Project& song, int bar, int degree)
{
    HarmonyDegreeEvent chord;
    chord.degree = degree;
    chord.durationBeats = 4;
    // ensureBlockForBar() by itself makes a block without events, which is how the empty chord
    // track test uses it. The chord is appended to the block it returns.
    song.harmonyTrack.ensureBlockForBar(bar).events.append(chord);
}

// A file that can't be opened gives an empty array, so the failure shows up later as a mismatch or
// as a MIDI parse error.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The channel of a track: that of its first channel message, -1 when it has none.
int channelOf(const ReadTrack& track)
{
    for (const ReadEvent& e : track.events) {
        // Statuses 0x80 to 0xef carry the channel in the low four bits, for example 0x99 is a
        // note-on for channel 9. From 0xf0 up, which includes the 0xff of meta events such as the
        // track name, there is no channel to read.
        if (e.status >= 0x80 && e.status < 0xf0)
            return e.status & 0x0f;
    }
    return -1;
}

// The program of a track's program change, -1 when it has none.
int programOf(const ReadTrack& track)
{
    for (const ReadEvent& e : track.events) {
        // Masks off the channel, so 0xc0 to 0xcf all match.
        if ((e.status & 0xf0) == 0xc0)
            return quint8(e.data[0]);
    }
    return -1;
}

QString nameOf(const ReadTrack& track)
{
    for (const ReadEvent& e : track.events) {
        // Meta type 0x03 is the track name, stored as UTF-8 text.
        if (e.status == 0xff && e.metaType == 0x03)
            return QString::fromUtf8(e.data);
    }
    return QString();
}

} // namespace

class MidiExportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void emptySong_ExactBytes();
    void channels_DrumsOn9_MelodicSkip9_data();
    void channels_DrumsOn9_MelodicSkip9();
    void mixingFlags_DoNotChangeFile();
    void chordTrack_EmptyBlocks_NoChunk();
    void roundTrip_NotesAsRendered();
    void conductor_NameTempoMeter_data();
    void conductor_NameTempoMeter();
    void cannotOpen_FailsWithFileError();
    void diskFull_FailsInSpanish_KeepsOldFile();

private:
    // One folder serves the whole class, so tests use different file names; rows of a table
    // overwrite the file of the row before. It is declared first and therefore destroyed last,
    // after the libraries that were given paths in it.
    QTemporaryDir m_dir;
    std::unique_ptr<InstrumentLibrary> m_instruments;
    // Built with a pointer to m_instruments. Declared after it, so it is destroyed before it.
    std::unique_ptr<LoopLibrary> m_loops;
};

void MidiExportTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString root = m_dir.filePath(QStringLiteral("loops"));
    // The loop content must be on disk before reload() below is called on the library.
    writeStandardContent(root);
    m_instruments = std::make_unique<InstrumentLibrary>(m_dir.filePath(QStringLiteral("sf")));
    m_instruments->loadBuiltinGmInstruments();
    // An instrument backed by a custom bank and with no program chosen here. The channel table
    // uses it to check which program the exporter falls back to.
    Instrument custom;
    custom.id = QStringLiteral("charango");
    custom.category = InstrumentCategory::Folklorico;
    custom.source = InstrumentSource::CustomRecordedBank;
    custom.soundfontBankPath = QStringLiteral("instruments/charango.sf2");
    m_instruments->registerInstrument(custom);
    m_loops = std::make_unique<LoopLibrary>(root, m_instruments.get());
    m_loops->reload();
}

void MidiExportTest::emptySong_ExactBytes()
{
    Project song;
    const QString path = m_dir.filePath(QStringLiteral("empty.mid"));
    QString error;
    QVERIFY2(MidiExporter::exportProject(song, m_loops.get(), m_instruments.get(), path, &error),
             qPrintable(error));
    // Each event starts with a zero delta time: the name, a tempo of 0x07A120 = 500000
    // microseconds per quarter note (120 bpm), a 4/4 meter (the 02 is a power of two) and the end
    // of the track.
    const QByteArray conductor = hex("00 FF 03 05") + "Zurel" + hex("00 FF 51 03 07 A1 20")
                                 + hex("00 FF 58 04 04 02 18 08") + hex("00 FF 2F 00");
    // The header gives format 1, one track and 0x01E0 = 480 ticks per quarter note. The chunk
    // length 0x1C is 28 bytes: 9 for the name event, 7 for the tempo, 8 for the meter and 4 for
    // the end.
    const QByteArray expected = QByteArray("MThd") + hex("00 00 00 06 00 01 00 01 01 E0")
                                + "MTrk" + hex("00 00 00 1C") + conductor;
    // Compared as spaced hex text so that a mismatch can be read in the test output.
    QCOMPARE(readAll(path).toHex(' '), expected.toHex(' '));
}

// Channels and programs count from 0. Drums go to channel 9 and use up no melodic channel; other
// tracks take 0, 1, 2 and so on in track order, stepping over 9, and the chords come after them.
void MidiExportTest::channels_DrumsOn9_MelodicSkip9_data()
{
    QTest::addColumn<QStringList>("instruments");
    QTest::addColumn<bool>("chords");
    QTest::addColumn<bool>("withLibrary");
    QTest::addColumn<QList<int>>("channels"); // per note track, then the chords
    QTest::addColumn<QList<int>>("programs"); // -1: no program change

    const QString piano = QStringLiteral("gm_piano");
    // The bass gets channel 1, not 2, because the drum track between it and the piano doesn't
    // advance the melodic count.
    QTest::newRow("piano, drums, bass")
        << QStringList{piano, QStringLiteral("gm_bateria"), QStringLiteral("gm_bajo")} << false
        << true << QList<int>{0, 9, 1} << QList<int>{0, -1, 33};
    QTest::newRow("ten melodic, then chords")
        << QStringList(10, piano) << true << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}
        << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("nine melodic: chords skip 9")
        << QStringList(9, piano) << true << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10}
        << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Channels 0 to 8 and 10 to 15 serve the first fifteen melodic tracks. The sixteenth and
    // seventeenth find none left and stay on 15, so no track is dropped.
    QTest::newRow("seventeen melodic share 15")
        << QStringList(17, piano) << false << true
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 15, 15}
        << QList<int>(17, 0);
    QTest::newRow("two melodic: chords on 2")
        << QStringList{piano, QStringLiteral("gm_flauta")} << true << true << QList<int>{0, 1, 2}
        << QList<int>{0, 73, 0};
    QTest::newRow("no tracks: chords on 0") << QStringList{} << true << true << QList<int>{0}
                                            << QList<int>{0};
    // An id the library doesn't know still takes channel 0 and pushes the piano to 1; it just gets
    // no program change.
    QTest::newRow("unknown instrument: no program")
        << QStringList{QStringLiteral("nadie"), piano} << false << true << QList<int>{0, 1}
        << QList<int>{-1, 0};
    QTest::newRow("custom bank: fallback program")
        << QStringList{QStringLiteral("charango")} << false << true << QList<int>{0}
        << QList<int>{24};
    // Without a library the exporter can't tell that the second instrument is a drum kit, so it is
    // numbered like a melodic track.
    QTest::newRow("no library: all melodic, no programs")
        << QStringList{piano, QStringLiteral("gm_bateria")} << false << false << QList<int>{0, 1}
        << QList<int>{-1, -1};
}

void MidiExportTest::channels_DrumsOn9_MelodicSkip9()
{
    QFETCH(QStringList, instruments);
    QFETCH(bool, chords);
    QFETCH(bool, withLibrary);
    QFETCH(QList<int>, channels);
    QFETCH(QList<int>, programs);
    Project song;
    for (const QString& id : instruments)
        song.tracks.append(trackWith(id));
    if (chords)
        addChord(song, 0, 1);

    const QString path = m_dir.filePath(QStringLiteral("channels.mid"));
    QVERIFY(MidiExporter::exportProject(song, m_loops.get(),
                                        withLibrary ? m_instruments.get() : nullptr, path));
    const ReadFile file = readMidi(readAll(path));
    QVERIFY2(file.ok, qPrintable(file.error));
    // The extra one is the conductor track, which holds the name, tempo and meter. Both the count
    // in the header and the chunks really found must agree with it.
    QCOMPARE(file.declaredTracks, 1 + channels.size());
    QCOMPARE(file.tracks.size(), 1 + channels.size());
    QList<int> foundChannels;
    QList<int> foundPrograms;
    // Starts at 1 to step over the conductor track, which has no entry in the expected lists.
    for (int i = 1; i < file.tracks.size(); ++i) {
        foundChannels.append(channelOf(file.tracks[i]));
        foundPrograms.append(programOf(file.tracks[i]));
    }
    QCOMPARE(foundChannels, channels);
    QCOMPARE(foundPrograms, programs);
    // The chords are written after the note tracks, whatever their number.
    if (chords)
        QCOMPARE(nameOf(file.tracks.last()), QStringLiteral("Acordes"));
}

void MidiExportTest::mixingFlags_DoNotChangeFile()
{
    // Builds the same song with or without flags. With them, tracks 0, 3, 6, 9 and 12 are muted,
    // track 14 is solo and the chords are muted, so an exporter that followed the flags would
    // leave tracks out.
    auto build = [](bool flags) {
        auto song = std::make_unique<Project>();
        for (int i = 0; i < 15; ++i) {
            Track track = trackWith(QStringLiteral("gm_piano"), 50 + i);
            track.muted = flags && i % 3 == 0;
            track.solo = flags && i == 14;
            song->tracks.append(track);
        }
        addChord(*song, 1, 4);
        song->harmonyTrack.muted = flags;
        return song;
    };
    const QString plain = m_dir.filePath(QStringLiteral("plain.mid"));
    const QString flagged = m_dir.filePath(QStringLiteral("flagged.mid"));
    // The temporary project lives until the end of the full expression, so it is still valid
    // during the export.
    QVERIFY(MidiExporter::exportProject(*build(false), m_loops.get(), m_instruments.get(), plain));
    QVERIFY(MidiExporter::exportProject(*build(true), m_loops.get(), m_instruments.get(), flagged));
    QCOMPARE(readAll(flagged), readAll(plain));
    // All 15 note tracks and the chords, past the 13 of live playback.
    const ReadFile file = readMidi(readAll(plain));
    QVERIFY(file.ok);
    // The conductor, 15 note tracks and the chords make 17. This also rules out that the two files
    // were equal just because both were empty.
    QCOMPARE(file.tracks.size(), 17);
}

// The chord track has blocks here but no chord in them. What decides whether a chunk is written is
// the presence of chords, not of blocks.
void MidiExportTest::chordTrack_EmptyBlocks_NoChunk()
{
    Project song;
    song.harmonyTrack.ensureBlockForBar(2);
    song.harmonyTrack.ensureBlockForBar(5);
    const QString path = m_dir.filePath(QStringLiteral("nochords.mid"));
    QVERIFY(MidiExporter::exportProject(song, m_loops.get(), m_instruments.get(), path));
    const ReadFile file = readMidi(readAll(path));
    QVERIFY(file.ok);
    QCOMPARE(file.declaredTracks, 1);
    QCOMPARE(file.tracks.size(), 1);
}

void MidiExportTest::roundTrip_NotesAsRendered()
{
    // Given a song with melody, humanized loops fitted to chords, drums and chords.
    Project song;
    song.name = QStringLiteral("Ronda ó");
    song.keySignature = {5, KeyMode::Major};
    Track melody = trackWith(QStringLiteral("gm_flauta"), 72);
    melody.humanize.enabled = true;
    // A note made to hit both limits: its length of 0.01 beats is under the minimum of 0.05, and
    // its velocity 0 must be raised to 1, since a note-on with velocity 0 means note-off in MIDI.
    melody.melodyBlocks[0].notes.append({74, 1.25, 0.01, 0});
    Track bass;
    bass.name = QStringLiteral("Bajo");
    bass.instrumentId = QStringLiteral("gm_bajo");
    LoopBlock block;
    block.rhythmId = QStringLiteral("prueba");
    block.layerId = QStringLiteral("bajo");
    block.startBeat = 4;
    block.durationBeats = 10;
    bass.loopBlocks.append(block);
    Track drums;
    drums.name = QStringLiteral("Bombo");
    drums.instrumentId = QStringLiteral("gm_bateria");
    // The block was copied into the bass track above, so the same variable can serve the drums
    // with another layer.
    block.layerId = QStringLiteral("bombo");
    drums.loopBlocks.append(block);
    song.tracks = {melody, bass, drums};
    addChord(song, 1, 4);
    addChord(song, 2, 5);

    const QString path = m_dir.filePath(QStringLiteral("round.mid"));
    QVERIFY(MidiExporter::exportProject(song, m_loops.get(), m_instruments.get(), path));
    const ReadFile file = readMidi(readAll(path));
    QVERIFY2(file.ok, qPrintable(file.error));
    QCOMPARE(file.format, 1);
    QCOMPARE(file.division, 480);
    // Conductor, melody, bass, drums and chords.
    QCOMPARE(file.tracks.size(), 5);
    QCOMPARE(nameOf(file.tracks[0]), song.name);

    // Then every note track holds exactly the rendered notes: on at the start's tick,
    // off at the end's tick (at least 24 ticks later), in order, on the track's channel.
    const QList<int> channels{0, 1, 9, 2};
    for (int t = 0; t < 4; ++t) {
        // The notes are rendered a second time here, apart from the export. With humanizing on,
        // this works because rendering the same song and track gives the same result each time;
        // random variation that changed between calls would break the test.
        const QList<NoteEvent> notes = t < 3
                                           ? PlaybackEngine::renderTrackNotes(song, song.tracks[t],
                                                                              m_loops.get())
                                           : PlaybackEngine::renderHarmonyNotes(song);
        QVERIFY(!notes.isEmpty());
        QList<QString> expected;
        for (const NoteEvent& n : notes) {
            const qint64 on = std::llround(n.startBeat * 480);
            // The end is rounded from start plus length, not from the length alone. A note at beat
            // 1.25 with the minimum length goes on at tick 600 and off at 1.3 * 480 = 624.
            const qint64 off = std::llround((n.startBeat + std::max(n.durationBeats, 0.05)) * 480);
            expected.append(QStringLiteral("on %1 %2 %3").arg(on).arg(n.pitch).arg(
                qBound(1, n.velocity, 127)));
            expected.append(QStringLiteral("off %1 %2").arg(off).arg(n.pitch));
        }
        QList<QString> onsAndOffs;
        for (const ReadEvent& e : file.tracks[t + 1].events) {
            const int kind = e.status & 0xf0;
            // Skips the name, program change and other events, leaving note-ons and note-offs in
            // file order.
            if (kind != 0x90 && kind != 0x80)
                continue;
            QCOMPARE(e.status & 0x0f, channels[t]);
            onsAndOffs.append(kind == 0x90 ? QStringLiteral("on %1 %2 %3")
                                                 .arg(e.tick)
                                                 .arg(quint8(e.data[0]))
                                                 .arg(quint8(e.data[1]))
                                           : QStringLiteral("off %1 %2").arg(e.tick).arg(
                                               quint8(e.data[0])));
        }
        // The writer sorts by tick; compare as multisets per tick by sorting both stably.
        auto tickOf = [](const QString& s) { return s.section(QLatin1Char(' '), 1, 1).toLongLong(); };
        // Notes are listed as on and off pairs, so a long note's end may stand before the start of
        // an earlier tick until this sort. Being stable, it leaves lines of the same tick in
        // rendering order; the file's list is compared as read, so that order counts too.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const QString& a, const QString& b) { return tickOf(a) < tickOf(b); });
        QCOMPARE(onsAndOffs, expected);
    }
    QCOMPARE(nameOf(file.tracks[4]), QStringLiteral("Acordes"));
    QCOMPARE(programOf(file.tracks[4]), 0);
}

void MidiExportTest::conductor_NameTempoMeter_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<QByteArray>("tempo");
    QTest::addColumn<QByteArray>("meter");
    // Tempo is 60000000 / bpm microseconds: 96 bpm gives 625000 = 0x098968. The meter's second
    // byte is the power of two of the denominator, 3 for eighths.
    QTest::newRow("96, 6/8") << 96 << 6 << 8 << hex("09 89 68") << hex("06 03 18 08");
    // FF FF FF is the largest value three bytes can hold, so even 0 bpm gives a valid, very slow
    // tempo and no division by zero.
    QTest::newRow("0 bpm clamped") << 0 << 4 << 4 << hex("FF FF FF") << hex("04 02 18 08");
    // A denominator of 0 makes the whole meter fall back to 4/4; the numerator 3 is not kept.
    QTest::newRow("bad meter as 4/4") << 120 << 3 << 0 << hex("07 A1 20") << hex("04 02 18 08");
}

void MidiExportTest::conductor_NameTempoMeter()
{
    QFETCH(int, bpm);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(QByteArray, tempo);
    QFETCH(QByteArray, meter);
    Project song;
    song.name = QStringLiteral("Canción 12");
    song.bpm = bpm;
    song.timeSignature = {numerator, denominator, false};
    const QString path = m_dir.filePath(QStringLiteral("conductor.mid"));
    // A song without tracks can be exported with neither library.
    QVERIFY(MidiExporter::exportProject(song, nullptr, nullptr, path));
    const ReadFile file = readMidi(readAll(path));
    QVERIFY(file.ok);
    const QList<ReadEvent>& events = file.tracks[0].events;
    // Name, tempo, meter and end of track, in this order; the checks below rely on the positions.
    QCOMPARE(events.size(), 4);
    QCOMPARE(events[0].data, song.name.toUtf8());
    // Ten characters but eleven bytes, since the accented letter takes two in UTF-8. A length
    // counted in characters would cut the name and shift what follows.
    QCOMPARE(events[0].data.size(), 11);
    QCOMPARE(events[1].metaType, quint8(0x51));
    QCOMPARE(events[1].data.toHex(' '), tempo.toHex(' '));
    QCOMPARE(events[2].metaType, quint8(0x58));
    QCOMPARE(events[2].data.toHex(' '), meter.toHex(' '));
}

// The exporter doesn't create missing folders. The message must differ from the one for a write
// that fails midway, which diskFull_FailsInSpanish_KeepsOldFile() checks.
void MidiExportTest::cannotOpen_FailsWithFileError()
{
    Project song;
    const QString path = m_dir.filePath(QStringLiteral("no/such/folder/x.mid"));
    QString error;
    QVERIFY(!MidiExporter::exportProject(song, nullptr, nullptr, path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!error.startsWith(QStringLiteral("No pude escribir")));
    QVERIFY(!QFile::exists(path));
    // A null error pointer is fine.
    QVERIFY(!MidiExporter::exportProject(song, nullptr, nullptr, path));
}

void MidiExportTest::diskFull_FailsInSpanish_KeepsOldFile()
{
    // Given an earlier export on disk and a song far larger than the space left.
    const QString path = m_dir.filePath(QStringLiteral("full.mid"));
    Project small;
    QVERIFY(MidiExporter::exportProject(small, nullptr, nullptr, path));
    const QByteArray before = readAll(path);

    Project song;
    Track track = trackWith(QStringLiteral("gm_piano"));
    // The notes fill 5000 * 0.25 = 1250 beats, inside the 2000 beats set for the block below. Two
    // events per note of at least three bytes each, or two with running status, come to far more
    // than 4096 bytes.
    for (int i = 0; i < 5000; ++i)
        track.melodyBlocks[0].notes.append({60 + i % 12, i * 0.25, 0.25, 90});
    track.melodyBlocks[0].durationBeats = 2000;
    song.tracks.append(track);

    QString error;
    // Starts as true so that the check after the block passes only if the export really returned
    // false.
    bool exported = true;
    {
        // The limit holds for this block alone, so the checks and the reading of the file
        // afterwards run without it. Its destructor also runs if the QVERIFY below returns early.
        testsupport::FileSizeLimit limit(4096);
        QVERIFY(limit.isActive());
        exported = MidiExporter::exportProject(song, nullptr, nullptr, path, &error);
    }
    QVERIFY(!exported);
    QVERIFY2(error.startsWith(QStringLiteral("No pude escribir el archivo MIDI")),
             qPrintable(error));
    // The earlier export must survive byte for byte: a failed write may not truncate or partly
    // replace it.
    QCOMPARE(readAll(path), before);
}

// The test object lives for this call, so its temporary folder and libraries are gone before
// another test class is run.
int runMidiExportTests(int argc, char** argv)
{
    MidiExportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_midiexport.moc"
