#pragma once

#include "zurel/model/noteevent.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct SongEvent;
struct TimeSignature;

// One event of a Standard MIDI File track under construction: the absolute tick and the
// message bytes without the delta time.
struct MidiEvent
{
    qint64 tick = 0;
    QByteArray message;
};

// The byte-level pieces of a format 1 Standard MIDI File at 480 ticks per quarter note.
// No running status: every message carries its status byte.
namespace midifile {

constexpr int kTicksPerQuarter = 480;
// Four VLQ bytes hold 28 bits.
constexpr quint32 kMaxVariableLength = 0x0FFFFFFF;
// The tempo message holds 24 bits.
constexpr quint32 kMaxMicrosecondsPerQuarter = 0xFFFFFF;

// Nearest tick, halves away from zero; a beat before 0 (or not a number) is tick 0.
qint64 beatToTick(double beat);
// Groups of 7 bits, most significant first, bit 7 set on all but the last; values past
// 28 bits are written as the largest one.
QByteArray variableLength(quint64 value);

QByteArray header(int trackCount);
QByteArray trackName(const QString& name);
// Microseconds per quarter note for the tempo, at least 1 bpm, at most 24 bits.
quint32 microsecondsPerQuarter(int bpm);
QByteArray tempo(int bpm);
// A meter with a part below 1 is written as 4/4; the denominator's exponent is that of
// the largest power of two not above it.
QByteArray timeSignature(const TimeSignature& meter);
QByteArray programChange(int channel, int program);
QByteArray noteOn(int channel, int key, int velocity);
QByteArray noteOff(int channel, int key);

// A note, program change or tempo of a rendered song at its tick; the kinds a file does not
// carry (a player's own sounds, volumes) add nothing.
void appendEvent(QList<MidiEvent>& events, const SongEvent& event);
// Two events per note: the on, then the off at least audioformat::kShortestNoteBeats later.
void appendNotes(QList<MidiEvent>& events, const QList<NoteEvent>& notes, int channel);
// Stable sort by tick, delta times, end of track; returns the whole "MTrk" chunk.
QByteArray buildTrackChunk(QList<MidiEvent> events);

} // namespace midifile
