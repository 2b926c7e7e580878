#pragma once

#include <QList>
#include <QString>

struct NoteEvent;

// One timed event of a rendered song. A player sends each one to its synthesiser; a MIDI
// file writes the notes, programs and tempo as messages.
struct SongEvent
{
    enum class Kind : quint8 {
        NoteOn,     // `key` at `velocity`
        NoteOff,    // `key`
        Instrument, // the sound of `instrumentId` as a player makes it: its own bank, else
                    // its General MIDI sound
        Program,    // General MIDI program `program`
        DrumKit,    // the General MIDI drum kit
        Volume,     // `volume` from 0 to 1, controller 7
        Tempo,      // `bpm`
    };

    // The parts that are no note track; note tracks are numbered from 0 in the song's list.
    static constexpr int kChordPart = -1;
    static constexpr int kMetronomePart = -2;
    static constexpr int kSongPart = -3; // the tempo

    double beat = 0;
    Kind kind = Kind::NoteOn;
    int part = kSongPart;
    int channel = 0;
    int key = 0;
    int velocity = 0;
    int program = 0;
    int bpm = 0;
    float volume = 0;
    QString instrumentId;

    bool isNote() const { return kind == Kind::NoteOn || kind == Kind::NoteOff; }
};

// A song holds tens of thousands of events: its list may move them as bytes.
Q_DECLARE_TYPEINFO(SongEvent, Q_RELOCATABLE_TYPE);

namespace songrender {

// The note's on, then its off: at least audioformat::kShortestNoteBeats after the on, so
// that a note or a chord of no length is still released, but never after `latestRelease`.
void appendNote(QList<SongEvent>& events, const NoteEvent& note, int part, int channel,
                double latestRelease);
// A note-on and a note-off per note, in the notes' order, as appendNote. Returns the larger
// of `end` and the latest end of the notes at their true lengths.
double appendNotes(QList<SongEvent>& events, const QList<NoteEvent>& notes, int part,
                   int channel, double end = 0);

} // namespace songrender
