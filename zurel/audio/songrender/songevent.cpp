/*
 * Turns notes into pairs of events, each note-on directly followed by its note-off, which is
 * copied from it so that part, channel and key match.
 */
#include "songevent.h"

#include "zurel/audio/audioformat.h"
#include "zurel/model/noteevent.h"

#include <algorithm>
#include <limits>

namespace songrender {

void appendNote(QList<SongEvent>& events, const NoteEvent& note, int part, int channel,
                double latestRelease)
{
    SongEvent on;
    on.beat = note.startBeat;
    on.kind = SongEvent::Kind::NoteOn;
    on.part = part;
    on.channel = channel;
    on.key = note.pitch;
    on.velocity = note.velocity;
    events.append(on);
    SongEvent off = on;
    // The cap is applied last, so it wins over the shortest length: start 2, length 1 and
    // latestRelease 2.5 release at 2.5, not 3.
    off.beat = std::min(note.startBeat
                            + std::max(note.durationBeats, audioformat::kShortestNoteBeats),
                        latestRelease);
    off.kind = SongEvent::Kind::NoteOff;
    off.velocity = 0;
    events.append(off);
}

double appendNotes(QList<SongEvent>& events, const QList<NoteEvent>& notes, int part,
                   int channel, double end)
{
    for (const NoteEvent& note : notes) {
        appendNote(events, note, part, channel, std::numeric_limits<double>::infinity());
        // A note of no length adds only its start here, although its off comes later.
        end = std::max(end, note.startBeat + note.durationBeats);
    }
    return end;
}

} // namespace songrender
