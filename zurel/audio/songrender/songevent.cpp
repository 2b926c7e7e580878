#include "songevent.h"

#include "zurel/audio/audioformat.h"
#include "zurel/model/noteevent.h"

#include <algorithm>

namespace songrender {

double appendNotes(QList<SongEvent>& events, const QList<NoteEvent>& notes, int part,
                   int channel, double end)
{
    for (const NoteEvent& note : notes) {
        SongEvent on;
        on.beat = note.startBeat;
        on.kind = SongEvent::Kind::NoteOn;
        on.part = part;
        on.channel = channel;
        on.key = note.pitch;
        on.velocity = note.velocity;
        events.append(on);
        SongEvent off = on;
        off.beat = note.startBeat + std::max(note.durationBeats, audioformat::kShortestNoteBeats);
        off.kind = SongEvent::Kind::NoteOff;
        off.velocity = 0;
        events.append(off);
        end = std::max(end, note.startBeat + note.durationBeats);
    }
    return end;
}

} // namespace songrender
