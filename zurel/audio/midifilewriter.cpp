/*
 * Turns rendered song events into the bytes of a MIDI file. appendEvent gives each event a tick
 * and a message, and the caller gathers these in a list per track; buildTrackChunk then sorts a
 * list and replaces the ticks with the gaps between them. The functions share no state, and
 * numbers too large for their field are clamped or masked.
 */
#include "midifilewriter.h"

#include "songrender/songevent.h"

#include "zurel/model/timesignature.h"

#include <algorithm>
#include <cmath>

namespace midifile {

namespace {

// Far beyond any song (about 2^31 beats), small enough that llround stays exact.
constexpr double kLargestTick = 1e12;

// Writes the lowest `bytes` bytes of the value, so 480 in two bytes is 01 E0.
void appendBigEndian(QByteArray& out, quint64 value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

char statusByte(int base, int channel)
{
    return char(base | (channel & 0x0f));
}

} // namespace

qint64 beatToTick(double beat)
{
    const double ticks = beat * kTicksPerQuarter;
    // Negated because NaN fails every comparison and so ends up here too.
    if (!(ticks > 0))
        return 0;
    return std::llround(std::min(ticks, kLargestTick));
}

QByteArray variableLength(quint64 value)
{
    const quint32 v = quint32(std::min<quint64>(value, kMaxVariableLength));
    QByteArray out;
    out.append(char(v & 0x7f));
    // The low group is already in place and higher ones go in front: 480 is 3 * 128 + 96, giving
    // 83 60. Zero stays a single byte.
    for (quint32 rest = v >> 7; rest != 0; rest >>= 7)
        out.prepend(char(0x80 | (rest & 0x7f)));
    return out;
}

QByteArray header(int trackCount)
{
    QByteArray out("MThd");
    // The size of what follows: three fields of two bytes.
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, 1, 2);
    appendBigEndian(out, quint64(trackCount) & 0xffff, 2);
    appendBigEndian(out, kTicksPerQuarter, 2);
    return out;
}

QByteArray trackName(const QString& name)
{
    const QByteArray text = name.toUtf8();
    QByteArray out("\xff\x03", 2);
    // Counted in UTF-8 bytes, not characters.
    out.append(variableLength(quint64(text.size())));
    out.append(text);
    return out;
}

quint32 microsecondsPerQuarter(int bpm)
{
    // 120 bpm gives 500000; 3 bpm would give 20000000, more than 24 bits hold, and is capped
    // below.
    const double micros = std::trunc(60000000.0 / std::max(bpm, 1));
    return quint32(std::min(micros, double(kMaxMicrosecondsPerQuarter)));
}

QByteArray tempo(int bpm)
{
    QByteArray out("\xff\x51\x03", 3);
    appendBigEndian(out, microsecondsPerQuarter(bpm), 3);
    return out;
}

QByteArray timeSignature(const TimeSignature& meter)
{
    int numerator = meter.numerator;
    int denominator = meter.denominator;
    if (!meter.isValid()) {
        numerator = 4;
        denominator = 4;
    }
    int exponent = 0;
    // 8 gives 3 and 6 gives 2. The bound of 30 keeps the shift within an int.
    while (exponent < 30 && (1 << (exponent + 1)) <= denominator)
        ++exponent;
    QByteArray out("\xff\x58\x04", 3);
    out.append(char(numerator & 0xff));
    out.append(char(exponent & 0xff));
    out.append(char(24)); // MIDI clocks per click
    out.append(char(8));  // thirty-second notes per quarter
    return out;
}

QByteArray programChange(int channel, int program)
{
    QByteArray out;
    out.append(statusByte(0xc0, channel));
    out.append(char(program & 0x7f));
    return out;
}

QByteArray noteOn(int channel, int key, int velocity)
{
    QByteArray out;
    out.append(statusByte(0x90, channel));
    out.append(char(key & 0x7f));
    // At least 1, since a note on with velocity 0 means a note off in MIDI.
    out.append(char(std::clamp(velocity, 1, 127)));
    return out;
}

QByteArray noteOff(int channel, int key)
{
    QByteArray out;
    out.append(statusByte(0x80, channel));
    out.append(char(key & 0x7f));
    out.append('\0');
    return out;
}

void appendEvent(QList<MidiEvent>& events, const SongEvent& event)
{
    const qint64 tick = beatToTick(event.beat);
    switch (event.kind) {
    case SongEvent::Kind::NoteOn:
        events.append({tick, noteOn(event.channel, event.key, event.velocity)});
        break;
    case SongEvent::Kind::NoteOff:
        events.append({tick, noteOff(event.channel, event.key)});
        break;
    case SongEvent::Kind::Program:
        events.append({tick, programChange(event.channel, event.program)});
        break;
    case SongEvent::Kind::Tempo:
        events.append({tick, tempo(event.bpm)});
        break;
    case SongEvent::Kind::Instrument:
    case SongEvent::Kind::DrumKit:
    case SongEvent::Kind::Volume:
        break;
    }
}

void appendNotes(QList<MidiEvent>& events, const QList<NoteEvent>& notes, int channel)
{
    QList<SongEvent> song;
    songrender::appendNotes(song, notes, 0, channel);
    for (const SongEvent& event : song)
        appendEvent(events, event);
}

QByteArray buildTrackChunk(QList<MidiEvent> events)
{
    // Events on one tick keep the order they were appended in, so a name stays first. The sort
    // also keeps the gaps below from going negative, which the unsigned cast would turn into huge
    // values.
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    QByteArray data;
    qint64 previous = 0;
    for (const MidiEvent& event : events) {
        // Ticks 0, 480, 480, 720 are written as 0, 480, 0, 240.
        data.append(variableLength(quint64(event.tick - previous)));
        data.append(event.message);
        previous = event.tick;
    }
    // The length is explicit because the bytes begin and end with zero.
    data.append("\x00\xff\x2f\x00", 4);

    QByteArray out("MTrk");
    appendBigEndian(out, quint64(data.size()), 4);
    out.append(data);
    return out;
}

} // namespace midifile
