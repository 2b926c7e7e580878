/*
 * Checks the bytes of a MIDI file against hand-written hex, from the small encoders for numbers,
 * meta events and channel messages up to whole track chunks. Results are mostly compared as spaced
 * hex text, so a failing row prints readable bytes. The chunk tests follow the path of a song's
 * notes: appendNotes turns them into events with ticks, buildTrackChunk sorts these and writes the
 * deltas, and chunkData checks and strips the chunk's frame.
 */
#include "audiofixtures.h"

#include "zurel/audio/midifilewriter.h"
#include "zurel/model/timesignature.h"

#include <QTest>

using audiofixtures::note;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The data of a track chunk, after "MTrk" and its length, checking the length on the way.
QByteArray chunkData(const QByteArray& chunk)
{
    // Errors come back as text, since QCOMPARE cannot return from a function with a result; the
    // caller's comparison then fails. The size check also keeps the reads of bytes 4 to 7 in
    // range.
    if (!chunk.startsWith("MTrk") || chunk.size() < 8)
        return "bad chunk";
    // Big-endian. Each byte passes through quint8 first, because a signed char of 0x80 or more
    // would extend its sign over the higher bytes.
    const quint32 length = (quint32(quint8(chunk[4])) << 24) | (quint32(quint8(chunk[5])) << 16)
                           | (quint32(quint8(chunk[6])) << 8) | quint32(quint8(chunk[7]));
    if (length != quint32(chunk.size() - 8))
        return "bad length";
    return chunk.mid(8);
}

} // namespace

class MidiFileTest : public QObject
{
    Q_OBJECT

private slots:
    void variableLength_data();
    void variableLength();
    void beatToTick_data();
    void beatToTick();
    void tempo_data();
    void tempo();
    void timeSignature_data();
    void timeSignature();
    void trackName_Utf8LengthInBytes();
    void header_CountsTracks();
    void noteMessages_ClampVelocityMaskKey_data();
    void noteMessages_ClampVelocityMaskKey();
    void buildTrackChunk_OneNote();
    void buildTrackChunk_ShortNoteAndSharedTicks();
    void buildTrackChunk_StableAtEqualTicks();
};

// Seven bits a byte, highest group first, with the top bit set on all but the last: 480 is 3 × 128
// + 96, so 83 60. Most values sit around a change of length; past 28 bits the largest value is
// written.
void MidiFileTest::variableLength_data()
{
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("0") << quint64(0) << hex("00");
    QTest::newRow("127") << quint64(127) << hex("7F");
    QTest::newRow("128") << quint64(128) << hex("81 00");
    QTest::newRow("480") << quint64(480) << hex("83 60");
    QTest::newRow("16383") << quint64(16383) << hex("FF 7F");
    QTest::newRow("16384") << quint64(16384) << hex("81 80 00");
    QTest::newRow("2^21") << quint64(1 << 21) << hex("81 80 80 00");
    QTest::newRow("largest") << quint64(268435455) << hex("FF FF FF 7F");
    QTest::newRow("past 28 bits: largest") << quint64(268435456) << hex("FF FF FF 7F");
}

void MidiFileTest::variableLength()
{
    QFETCH(quint64, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(midifile::variableLength(value).toHex(' '), bytes.toHex(' '));
}

// A beat is 480 ticks, rounded to the nearest: 1.0005 gives 480.24 and so 480, 1/960 gives 0.5 and
// so 1. The upper limit matters because converting a double too large for qint64 is undefined.
void MidiFileTest::beatToTick_data()
{
    QTest::addColumn<double>("beat");
    QTest::addColumn<qint64>("tick");
    QTest::newRow("0") << 0.0 << qint64(0);
    QTest::newRow("1") << 1.0 << qint64(480);
    QTest::newRow("1.0005 rounds down") << 1.0005 << qint64(480);
    QTest::newRow("half a tick rounds up") << 1.0 / 960 << qint64(1);
    QTest::newRow("negative clamped to 0") << -2.5 << qint64(0);
    QTest::newRow("far away stays finite") << 1e300 << qint64(1000000000000);
}

void MidiFileTest::beatToTick()
{
    QFETCH(double, beat);
    QFETCH(qint64, tick);
    QCOMPARE(midifile::beatToTick(beat), tick);
}

// After FF 51 03 come the microseconds per beat, 60000000 / bpm, in three big-endian bytes: 120
// bpm is 500000, or 07 A1 20. 4 bpm gives 15000000, under the 24-bit limit of 16777215; 3 bpm
// would give 20000000.
void MidiFileTest::tempo_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("120") << 120 << hex("FF 51 03 07 A1 20");
    QTest::newRow("96") << 96 << hex("FF 51 03 09 89 68");
    QTest::newRow("7 (trunc)") << 7 << hex("FF 51 03 82 CA 24"); // 8571428
    QTest::newRow("4 fits") << 4 << hex("FF 51 03 E4 E1 C0");
    // Below 4 bpm the tempo no longer fits 24 bits and is held at the slowest one.
    QTest::newRow("3 clamped") << 3 << hex("FF 51 03 FF FF FF");
    QTest::newRow("0 clamped") << 0 << hex("FF 51 03 FF FF FF");
    QTest::newRow("negative clamped") << -60 << hex("FF 51 03 FF FF FF");
}

void MidiFileTest::tempo()
{
    QFETCH(int, bpm);
    QFETCH(QByteArray, bytes);
    QCOMPARE(midifile::tempo(bpm).toHex(' '), bytes.toHex(' '));
}

// The denominator is stored as its power of two: 8 becomes 3, and 6, between 4 and 8, becomes 2.
// When either number is unusable the whole meter falls back, so 3/0 gives 4/4 and not 3/4.
// Numerator 260 is 0x104, of which only 04 is kept.
void MidiFileTest::timeSignature_data()
{
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("4/4") << 4 << 4 << hex("FF 58 04 04 02 18 08");
    QTest::newRow("6/8") << 6 << 8 << hex("FF 58 04 06 03 18 08");
    QTest::newRow("3/4") << 3 << 4 << hex("FF 58 04 03 02 18 08");
    QTest::newRow("2/2") << 2 << 2 << hex("FF 58 04 02 01 18 08");
    QTest::newRow("7/1") << 7 << 1 << hex("FF 58 04 07 00 18 08");
    QTest::newRow("5/6 as log2 truncated") << 5 << 6 << hex("FF 58 04 05 02 18 08");
    QTest::newRow("denominator 0 as 4/4") << 3 << 0 << hex("FF 58 04 04 02 18 08");
    QTest::newRow("negative denominator as 4/4") << 3 << -8 << hex("FF 58 04 04 02 18 08");
    QTest::newRow("numerator 0 as 4/4") << 0 << 8 << hex("FF 58 04 04 02 18 08");
    QTest::newRow("numerator low byte") << 260 << 4 << hex("FF 58 04 04 02 18 08");
}

void MidiFileTest::timeSignature()
{
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(QByteArray, bytes);
    QCOMPARE(midifile::timeSignature({numerator, denominator, false}).toHex(' '), bytes.toHex(' '));
}

void MidiFileTest::trackName_Utf8LengthInBytes()
{
    // Ten characters, one of them ó: eleven bytes.
    const QString name = QStringLiteral("Canción 12");
    QCOMPARE(name.size(), 10);
    QCOMPARE(midifile::trackName(name), hex("FF 03 0B") + name.toUtf8());
    QCOMPARE(midifile::trackName(QString()).toHex(' '), hex("FF 03 00").toHex(' '));
    // The length is itself a variable-length number: 200 is 128 + 72, so it takes two bytes, 81
    // 48.
    const QString longName(200, QLatin1Char('a'));
    QCOMPARE(midifile::trackName(longName).left(4).toHex(' '), hex("FF 03 81 48").toHex(' '));
}

// Six bytes of data: format 1, three tracks, and 01 E0, the 480 ticks a beat that beatToTick
// counts in.
void MidiFileTest::header_CountsTracks()
{
    QCOMPARE(midifile::header(3).toHex(' '),
             (QByteArray("MThd") + hex("00 00 00 06 00 01 00 03 01 E0")).toHex(' '));
}

// The channel is the low half of the status byte. Velocity is held to 1..127 because a note-on of
// velocity 0 means note-off in MIDI. A key is masked instead: 130 & 127 is 2.
void MidiFileTest::noteMessages_ClampVelocityMaskKey_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("velocity");
    QTest::addColumn<QByteArray>("on");
    QTest::addColumn<QByteArray>("off");
    QTest::newRow("plain") << 0 << 60 << 100 << hex("90 3C 64") << hex("80 3C 00");
    QTest::newRow("velocity 0 is 1") << 3 << 60 << 0 << hex("93 3C 01") << hex("83 3C 00");
    QTest::newRow("velocity 200 is 127") << 9 << 36 << 200 << hex("99 24 7F") << hex("89 24 00");
    QTest::newRow("key masked to 7 bits") << 15 << 130 << 64 << hex("9F 02 40") << hex("8F 02 00");
}

void MidiFileTest::noteMessages_ClampVelocityMaskKey()
{
    QFETCH(int, channel);
    QFETCH(int, key);
    QFETCH(int, velocity);
    QFETCH(QByteArray, on);
    QFETCH(QByteArray, off);
    QCOMPARE(midifile::noteOn(channel, key, velocity).toHex(' '), on.toHex(' '));
    QCOMPARE(midifile::noteOff(channel, key).toHex(' '), off.toHex(' '));
    QCOMPARE(midifile::programChange(channel, 200).toHex(' '),
             (QByteArray(1, char(0xC0 + channel)) + QByteArray(1, char(200 & 0x7f))).toHex(' '));
}

// 0D is 13 bytes: four for the note-on with its delta, five for the note-off, whose delta of 480
// takes two, and four for the end of track. With no events that end marker is still written.
void MidiFileTest::buildTrackChunk_OneNote()
{
    QList<MidiEvent> events;
    midifile::appendNotes(events, {note(60, 0, 1, 100)}, 0);
    const QByteArray chunk = midifile::buildTrackChunk(events);
    QCOMPARE(chunk.left(8).toHex(' '), (QByteArray("MTrk") + hex("00 00 00 0D")).toHex(' '));
    QCOMPARE(chunkData(chunk).toHex(' '), hex("00 90 3C 64 83 60 80 3C 00 00 FF 2F 00").toHex(' '));
    QCOMPARE(chunkData(midifile::buildTrackChunk({})).toHex(' '), hex("00 FF 2F 00").toHex(' '));
}

void MidiFileTest::buildTrackChunk_ShortNoteAndSharedTicks()
{
    // A 0.01-beat note ends 24 ticks after it starts; a negative start is clamped to 0.
    QList<MidiEvent> events;
    // The second note's end comes from its unclamped start: -1 + 1.5 is beat 0.5, tick 240. The
    // first would last 4.8 ticks without the floor of 24.
    midifile::appendNotes(events, {note(62, 1.0005, 0.01, 90), note(50, -1, 1.5, 80)}, 2);
    QCOMPARE(events.size(), 4);
    // appendNotes leaves the events in the order of the notes; sorting them by tick is up to
    // buildTrackChunk.
    QCOMPARE(events[0].tick, qint64(480));
    QCOMPARE(events[1].tick, qint64(504));
    QCOMPARE(events[2].tick, qint64(0));
    QCOMPARE(events[3].tick, qint64(240));
    QCOMPARE(chunkData(midifile::buildTrackChunk(events)).toHex(' '),
             hex("00 92 32 50  81 70 82 32 00  81 70 92 3E 5A  18 82 3E 00  00 FF 2F 00")
                 .toHex(' '));
}

void MidiFileTest::buildTrackChunk_StableAtEqualTicks()
{
    // The off of a note ending at beat 1 comes before the on of the next at beat 1, and the
    // name and program change before any note at tick 0: events at one tick keep their order.
    QList<MidiEvent> events;
    events.append({0, midifile::trackName(QStringLiteral("A"))});
    events.append({0, midifile::programChange(1, 5)});
    // If the pair at tick 480 were swapped, the off would silence the second note of the same key
    // at once.
    midifile::appendNotes(events, {note(60, 0, 1, 100), note(60, 1, 1, 100)}, 1);
    QCOMPARE(chunkData(midifile::buildTrackChunk(events)).toHex(' '),
             hex("00 FF 03 01 41  00 C1 05  00 91 3C 64  83 60 81 3C 00  00 91 3C 64"
                 "  83 60 81 3C 00  00 FF 2F 00")
                 .toHex(' '));
}

int runMidiFileTests(int argc, char** argv)
{
    MidiFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_midifile.moc"
