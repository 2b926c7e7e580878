#include "keyrelease.h"

#include "songevent.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

struct Strike
{
    double beat;
    int part;
    int note;
};

} // namespace

namespace songrender {

double appendReleasedBeforeRestrike(QList<SongEvent>& events, const QList<PartNotes>& parts,
                                    double end)
{
    // Strikes by channel and key; parts in song order and each part's notes in its own
    // order, so that strikes at one beat keep the order their events are written in.
    QHash<qint64, std::vector<Strike>> byKey;
    QList<QList<double>> nextStrike; // per part and note; infinity when none follows
    for (int p = 0; p < int(parts.size()); ++p) {
        const PartNotes& part = parts.at(p);
        nextStrike.append(QList<double>(part.notes.size(),
                                        std::numeric_limits<double>::infinity()));
        for (int n = 0; n < int(part.notes.size()); ++n) {
            const NoteEvent& note = part.notes.at(n);
            byKey[qint64(part.channel) << 32 | quint32(note.pitch)].push_back(
                {note.startBeat, p, n});
        }
    }
    for (std::vector<Strike>& strikes : byKey) {
        std::stable_sort(strikes.begin(), strikes.end(),
                         [](const Strike& a, const Strike& b) { return a.beat < b.beat; });
        for (size_t i = 0; i + 1 < strikes.size(); ++i)
            nextStrike[strikes[i].part][strikes[i].note] = strikes[i + 1].beat;
    }

    for (int p = 0; p < int(parts.size()); ++p) {
        const PartNotes& part = parts.at(p);
        for (int n = 0; n < int(part.notes.size()); ++n) {
            const NoteEvent& note = part.notes.at(n);
            const double next = nextStrike[p][n];
            appendNote(events, note, part.part, part.channel, next);
            end = std::max(end, std::min(note.startBeat + note.durationBeats, next));
        }
    }
    return end;
}

} // namespace songrender
