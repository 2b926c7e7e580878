#include "undostack.h"

#include "project.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

// Notes are nearly all of a song. A snapshot writes only the melody blocks whose notes
// differ from the current entry's and takes everything else, whole tracks included, from
// that entry, so consecutive snapshots share what an edit left alone (Qt's JSON values
// are implicitly shared) and a one-note edit writes one block.

namespace {

// Keys of Project::toJson that the snapshots are taken apart at.
const QString kTracks = QStringLiteral("tracks");
const QString kMelodyBlocks = QStringLiteral("melodyBlocks");
const QString kNotes = QStringLiteral("notes");

// A melody block's notes in an entry and the notes they were written from.
struct NotesRecord
{
    QList<NoteEvent> notes; // the stack's own copy: no pointer into the song reaches it
    QJsonArray json;
};
using NotesTable = QList<QList<NotesRecord>>; // by track, then melody block

struct Entry
{
    QJsonObject json;
    NotesTable notes;
};

struct Written
{
    Entry entry;
    QJsonObject skeleton;
    bool equalsCurrent = false;
};

enum class Match { Same, Differs, Unknown }; // a block's notes against the current entry's

// The song's JSON with every melody block's notes left out.
QJsonObject skeletonOf(const Project& project)
{
    // Every field that Project::toJson writes; a field added there belongs here too.
    Project shell;
    shell.name = project.name;
    shell.bpm = project.bpm;
    shell.timeSignature = project.timeSignature;
    shell.keySignature = project.keySignature;
    shell.tracks = project.tracks;
    shell.audioTracks = project.audioTracks;
    shell.harmonyTrack = project.harmonyTrack;
    shell.collapsedGroups = project.collapsedGroups;
    for (Track& track : shell.tracks) {
        for (MelodyBlock& block : track.melodyBlocks)
            block.notes = QList<NoteEvent>(); // assigned, not cleared: clear() allocates
    }
    return shell.toJson();
}

QJsonObject skeletonOf(const QJsonObject& entry)
{
    QJsonArray tracks = entry.value(kTracks).toArray();
    for (int t = 0; t < tracks.size(); ++t) {
        QJsonObject track = tracks.at(t).toObject();
        QJsonArray blocks = track.value(kMelodyBlocks).toArray();
        for (int b = 0; b < blocks.size(); ++b) {
            QJsonObject block = blocks.at(b).toObject();
            block.insert(kNotes, QJsonArray());
            blocks.replace(b, block);
        }
        track.insert(kMelodyBlocks, blocks);
        tracks.replace(t, track);
    }
    QJsonObject skeleton = entry;
    skeleton.insert(kTracks, tracks);
    return skeleton;
}

QJsonObject withNotes(QJsonObject track, const QList<NotesRecord>& row)
{
    QJsonArray blocks = track.value(kMelodyBlocks).toArray();
    for (int b = 0; b < row.size() && b < blocks.size(); ++b) {
        QJsonObject block = blocks.at(b).toObject();
        block.insert(kNotes, row.at(b).json);
        blocks.replace(b, block);
    }
    track.insert(kMelodyBlocks, blocks);
    return track;
}

// A note as a hash key, for finding the JSON a block's unchanged notes already have.
struct NoteKey
{
    NoteEvent note;
    friend bool operator==(const NoteKey& a, const NoteKey& b) { return a.note == b.note; }
};

size_t qHash(const NoteKey& key, size_t seed = 0)
{
    const NoteEvent& n = key.note;
    return qHashMulti(seed, n.pitch, n.startBeat, n.durationBeats, n.velocity);
}

// A melody block whose notes the current entry does not hold as they are.
struct Unwritten
{
    int track = 0;
    int block = 0;
    QHash<NoteKey, QJsonValue> kept; // the notes the block held in the current entry
};

size_t contentKey(const QList<NoteEvent>& notes)
{
    const NoteEvent& first = notes.first();
    const NoteEvent& last = notes.last();
    return qHashMulti(0, notes.size(), first.pitch, first.startBeat, last.pitch, last.startBeat);
}

const NotesRecord* recordAt(const NotesTable& table, int track, int block)
{
    if (track >= table.size() || block >= table.at(track).size())
        return nullptr;
    return &table.at(track).at(block);
}

// The song's Project::toJson object, sharing with `current` (null for none) what equals it.
Written write(const Project& project, const Entry* current, const QJsonObject& currentSkeleton)
{
    Written out;
    const QJsonObject skeleton = skeletonOf(project);
    const NotesTable noRecords;
    const NotesTable& known = current ? current->notes : noRecords;

    // Notes the current entry holds, in place or moved (a track removed before them), are
    // taken from it; the others are written.
    QList<QList<Match>> matches;
    QMultiHash<size_t, const NotesRecord*> byContent;
    bool indexed = false;
    QList<Unwritten> unwritten;
    Track carrier;
    for (int t = 0; t < project.tracks.size(); ++t) {
        QList<NotesRecord>& row = out.entry.notes.emplaceBack();
        QList<Match>& rowMatches = matches.emplaceBack();
        const QList<MelodyBlock>& blocks = project.tracks.at(t).melodyBlocks;
        for (int b = 0; b < blocks.size(); ++b) {
            const QList<NoteEvent>& notes = blocks.at(b).notes;
            NotesRecord& record = row.emplaceBack();
            Match& match = rowMatches.emplaceBack(Match::Differs);
            const NotesRecord* inPlace = recordAt(known, t, b);
            if (notes.isEmpty()) {
                if (inPlace && inPlace->json.isEmpty())
                    match = Match::Same;
                continue;
            }
            if (inPlace && inPlace->notes == notes) {
                record = *inPlace;
                match = Match::Same;
                continue;
            }
            if (!indexed) {
                for (const QList<NotesRecord>& knownRow : known) {
                    for (const NotesRecord& knownRecord : knownRow) {
                        if (!knownRecord.notes.isEmpty())
                            byContent.insert(contentKey(knownRecord.notes), &knownRecord);
                    }
                }
                indexed = true;
            }
            const auto [first, last] = byContent.equal_range(contentKey(notes));
            const auto moved = std::find_if(first, last, [&](const NotesRecord* candidate) {
                return candidate->notes == notes;
            });
            if (moved != last) {
                record = **moved;
                match = Match::Unknown;
                continue;
            }
            record.notes = notes;
            record.notes.detach();
            // Notes the block held before keep their JSON; only new ones are written.
            Unwritten& pending = unwritten.emplaceBack();
            pending.track = t;
            pending.block = b;
            if (inPlace) {
                for (int i = 0; i < inPlace->notes.size(); ++i)
                    pending.kept.insert(NoteKey{inPlace->notes.at(i)}, inPlace->json.at(i));
            }
            MelodyBlock carried;
            for (const NoteEvent& note : notes) {
                if (!pending.kept.contains(NoteKey{note}))
                    carried.notes.append(note);
            }
            carrier.melodyBlocks.append(carried);
        }
    }
    if (!unwritten.isEmpty()) {
        Project scratch;
        scratch.tracks.append(carrier);
        const QJsonArray written = scratch.toJson()
                                       .value(kTracks).toArray().first().toObject()
                                       .value(kMelodyBlocks).toArray();
        for (int i = 0; i < unwritten.size(); ++i) {
            const Unwritten& pending = unwritten.at(i);
            const int t = pending.track;
            const int b = pending.block;
            NotesRecord& record = out.entry.notes[t][b];
            const QJsonArray fresh = written.at(i).toObject().value(kNotes).toArray();
            int next = 0;
            for (const NoteEvent& note : record.notes) {
                const auto kept = pending.kept.constFind(NoteKey{note});
                record.json.append(kept != pending.kept.cend() ? *kept : fresh.at(next++));
            }
            const NotesRecord* inPlace = recordAt(known, t, b);
            if (inPlace && inPlace->json == record.json) {
                record.json = inPlace->json;
                matches[t][b] = Match::Same;
            }
        }
    }

    const QJsonArray skeletonTracks = skeleton.value(kTracks).toArray();
    const QJsonArray currentSkeletonTracks = currentSkeleton.value(kTracks).toArray();
    const QJsonArray currentTracks = current ? current->json.value(kTracks).toArray() : QJsonArray();
    bool equal = current && current->json.size() == skeleton.size()
                 && currentTracks.size() == skeletonTracks.size();
    QJsonArray tracks;
    for (int t = 0; t < skeletonTracks.size(); ++t) {
        bool same = t < currentTracks.size() && t < currentSkeletonTracks.size()
                    && skeletonTracks.at(t) == currentSkeletonTracks.at(t);
        for (int b = 0; same && b < matches.at(t).size(); ++b) {
            Match& match = matches[t][b];
            if (match == Match::Unknown) {
                const NotesRecord* inPlace = recordAt(known, t, b);
                const bool equalJson = inPlace && inPlace->json == out.entry.notes.at(t).at(b).json;
                match = equalJson ? Match::Same : Match::Differs;
            }
            same = match == Match::Same;
        }
        if (same) {
            tracks.append(currentTracks.at(t));
            out.entry.notes[t] = known.at(t);
        } else {
            equal = false;
            tracks.append(withNotes(skeletonTracks.at(t).toObject(), out.entry.notes.at(t)));
        }
    }

    out.entry.json = skeleton;
    out.entry.json.insert(kTracks, tracks);
    for (const QString& key : skeleton.keys()) {
        if (key == kTracks)
            continue;
        const QJsonValue old = current ? current->json.value(key) : QJsonValue(QJsonValue::Undefined);
        if (old == skeleton.value(key))
            out.entry.json.insert(key, old);
        else
            equal = false;
    }
    out.skeleton = skeleton;
    out.equalsCurrent = equal;
    return out;
}

} // namespace

struct UndoStack::History
{
    QList<Entry> entries; // oldest first
    int index = -1;       // the entry equal to the live song
    QJsonObject skeleton; // that entry without its notes

    const Entry* current() const { return index >= 0 ? &entries.at(index) : nullptr; }
    void moveTo(int newIndex)
    {
        index = newIndex;
        skeleton = skeletonOf(entries.at(index).json);
    }
};

UndoStack::UndoStack(QObject* parent)
    : QObject(parent)
    , m_history(std::make_unique<History>())
{
}

UndoStack::~UndoStack() = default;

int UndoStack::currentIndex() const
{
    return m_history->index;
}

int UndoStack::count() const
{
    return int(m_history->entries.size());
}

void UndoStack::snapshot(const Project& project)
{
    History& h = *m_history;
    Written state = write(project, h.current(), h.skeleton);
    if (h.index >= 0 && state.equalsCurrent)
        return;
    h.entries.erase(h.entries.begin() + (h.index + 1), h.entries.end());
    h.entries.append(std::move(state.entry));
    if (h.entries.size() > kMaxSnapshots)
        h.entries.removeFirst();
    h.index = int(h.entries.size()) - 1;
    h.skeleton = state.skeleton;
    emitAvailability();
}

QJsonObject UndoStack::undo(const Project& project)
{
    History& h = *m_history;
    if (h.index <= 0)
        return QJsonObject();
    // Keeps changes made since the last snapshot (mixing takes none) for redo.
    h.entries[h.index] = write(project, h.current(), h.skeleton).entry;
    h.moveTo(h.index - 1);
    emitAvailability();
    return h.entries.at(h.index).json;
}

QJsonObject UndoStack::redo()
{
    History& h = *m_history;
    if (h.index >= int(h.entries.size()) - 1)
        return QJsonObject();
    h.moveTo(h.index + 1);
    emitAvailability();
    return h.entries.at(h.index).json;
}

void UndoStack::reset(const Project& project)
{
    History& h = *m_history;
    Written state = write(project, nullptr, QJsonObject());
    h.entries = {std::move(state.entry)};
    h.index = 0;
    h.skeleton = state.skeleton;
    emitAvailability();
}

void UndoStack::notify()
{
    emitAvailability();
}

void UndoStack::emitAvailability()
{
    emit availabilityChanged(m_history->index >= 1,
                             m_history->index < int(m_history->entries.size()) - 1);
}
