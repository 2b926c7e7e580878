#include "liveschedule.h"

#include "audioformat.h"
#include "songrender/audibility.h"

#include "zurel/model/project.h"

#include <QtConcurrentMap>

#include <algorithm>
#include <iterator>

namespace {

// Anything a track's render may read; mute and solo only decide whether it is heard.
bool sameContent(const Track& a, const Track& b)
{
    return a.name == b.name && a.instrumentId == b.instrumentId && a.volume == b.volume
           && a.isAccompaniment == b.isAccompaniment && a.layerId == b.layerId
           && a.humanize == b.humanize && a.melodyBlocks == b.melodyBlocks
           && a.loopBlocks == b.loopBlocks;
}

// Copies that share no data with the song: an editor writing through a reference it took
// before the copy would otherwise change the copy too, and the change would go unseen.
Track ownCopy(const Track& track)
{
    Track copy = track;
    copy.melodyBlocks.detach();
    for (MelodyBlock& block : copy.melodyBlocks)
        block.notes.detach();
    copy.loopBlocks.detach();
    return copy;
}

QList<HarmonyBlock> ownCopy(const QList<HarmonyBlock>& blocks)
{
    QList<HarmonyBlock> copy = blocks;
    copy.detach();
    for (HarmonyBlock& block : copy)
        block.events.detach();
    return copy;
}

QList<AudioTrack> ownCopy(const QList<AudioTrack>& tracks)
{
    QList<AudioTrack> copy = tracks;
    copy.detach();
    for (AudioTrack& track : copy)
        track.clips.detach();
    return copy;
}

// The song's tempo, meter, key and chords with no note content: a part rendered from it
// with only its own content gives the events the whole song's render gives that part, as
// each part has a channel of its own in a player.
void copySongWide(Project& only, const Project& song)
{
    only.bpm = song.bpm;
    only.timeSignature = song.timeSignature;
    only.keySignature = song.keySignature;
    only.harmonyTrack = song.harmonyTrack;
}

// Track `index` alone; the others stay in the list (their solo counts) without blocks.
PlaybackSchedule renderTrack(const Project& song, int index, const LoopLibrary* loops)
{
    Project only;
    copySongWide(only, song);
    only.harmonyTrack.muted = true;
    only.tracks = song.tracks;
    for (int i = 0; i < int(only.tracks.size()); ++i) {
        if (i == index)
            continue;
        only.tracks[i].melodyBlocks.clear();
        only.tracks[i].loopBlocks.clear();
    }
    return PlaybackSchedule::build(&only, loops, {}, ScheduledEvent::lessThanTotal);
}

PlaybackSchedule renderChords(const Project& song)
{
    Project only;
    copySongWide(only, song);
    return PlaybackSchedule::build(&only, nullptr, {}, ScheduledEvent::lessThanTotal);
}

// The clicks of the whole song, whose notes end at `notesEnd`. Without blocks the copy ends
// no later than the song, so the song's own end and the notes' end are handed in as the
// beat the clicks reach at least.
PlaybackSchedule renderMetronome(const Project& song, const PlaybackSchedule::Options& options,
                                 double notesEnd)
{
    Project only;
    copySongWide(only, song);
    only.harmonyTrack.muted = true;
    PlaybackSchedule::Options clicks;
    clicks.metronomeEnabled = true;
    clicks.loopEnabled = true;
    clicks.loopEndBeat = std::max(song.endBeat(), notesEnd);
    if (options.loopEnabled)
        clicks.loopEndBeat = std::max(clicks.loopEndBeat, options.loopEndBeat);
    return PlaybackSchedule::build(&only, nullptr, clicks, ScheduledEvent::lessThanTotal);
}

// Pairwise, so each event is moved about log2(parts) times.
QList<ScheduledEvent> mergeParts(QList<QList<ScheduledEvent>> parts)
{
    if (parts.isEmpty())
        return {};
    while (parts.size() > 1) {
        QList<QList<ScheduledEvent>> merged;
        merged.reserve(parts.size() / 2 + 1);
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            const QList<ScheduledEvent>& a = parts.at(i);
            const QList<ScheduledEvent>& b = parts.at(i + 1);
            QList<ScheduledEvent> both;
            both.reserve(a.size() + b.size());
            std::merge(a.cbegin(), a.cend(), b.cbegin(), b.cend(), std::back_inserter(both),
                       ScheduledEvent::lessThanTotal);
            merged.append(std::move(both));
        }
        if (parts.size() % 2 != 0)
            merged.append(parts.last());
        parts = std::move(merged);
    }
    return parts.first();
}

// `kept` without the events of the channels outside `keptChannels` (a bit per channel),
// merged with `added`, in one pass.
QList<ScheduledEvent> mergeKept(const QList<ScheduledEvent>& kept, quint32 keptChannels,
                                const QList<ScheduledEvent>& added)
{
    if (keptChannels == 0)
        return added;
    QList<ScheduledEvent> merged;
    merged.reserve(kept.size() + added.size());
    const auto isKept = [keptChannels](const ScheduledEvent& e) {
        return (keptChannels >> e.channel & 1u) != 0;
    };
    auto from = kept.cbegin();
    auto add = added.cbegin();
    while (from != kept.cend()) {
        if (!isKept(*from)) {
            ++from;
            continue;
        }
        if (add != added.cend() && ScheduledEvent::lessThanTotal(*add, *from))
            merged.append(*add++);
        else
            merged.append(*from++);
    }
    merged.append(QList<ScheduledEvent>(add, added.cend()));
    return merged;
}

} // namespace

LiveSchedule::Source LiveSchedule::copySource(const Project& project, const Source& previous)
{
    Source source;
    source.bpm = project.bpm;
    source.timeSignature = project.timeSignature;
    source.keySignature = project.keySignature;
    source.harmonyTrack = project.harmonyTrack;
    source.harmonyTrack.blocks = ownCopy(project.harmonyTrack.blocks);
    source.audioTracks = ownCopy(project.audioTracks);
    source.tracks.reserve(project.tracks.size());
    for (int i = 0; i < int(project.tracks.size()); ++i) {
        const Track& track = project.tracks.at(i);
        const bool same = i < previous.tracks.size() && sameContent(previous.tracks.at(i), track)
                          && previous.tracks.at(i).muted == track.muted
                          && previous.tracks.at(i).solo == track.solo;
        source.tracks.append(same ? previous.tracks.at(i) : ownCopy(track));
    }
    return source;
}

void LiveSchedule::update(const Source& source, const LoopLibrary* loops,
                          const PlaybackSchedule::Options& options)
{
    Project song;
    song.bpm = source.bpm;
    song.timeSignature = source.timeSignature;
    song.keySignature = source.keySignature;
    song.harmonyTrack = source.harmonyTrack;
    song.tracks = source.tracks;
    song.audioTracks = source.audioTracks;
    update(&song, loops, options);
}

void LiveSchedule::build(const Project* project, const LoopLibrary* loops,
                         const PlaybackSchedule::Options& options)
{
    refresh(project, loops, options, false);
}

void LiveSchedule::update(const Project* project, const LoopLibrary* loops,
                          const PlaybackSchedule::Options& options)
{
    refresh(project, loops, options, true);
}

void LiveSchedule::forget()
{
    m_tracks.clear();
    m_hasSong = false;
    m_events.clear();
}

void LiveSchedule::renderTracks(const Project& song, const LoopLibrary* loops,
                                const QList<int>& indices)
{
    // Taken here: the workers must not detach the list.
    TrackPart* parts = m_tracks.data();
    const auto renderOne = [&song, loops, parts](int index) {
        PlaybackSchedule rendered = renderTrack(song, index, loops);
        TrackPart& part = parts[index];
        part.source = ownCopy(song.tracks.at(index));
        part.kept = true;
        part.events = std::move(rendered.events);
        part.endBeat = rendered.endBeat;
    };
    // Each track renders from data nothing writes meanwhile, into a part of its own; after
    // a tempo, meter, key or chord change every track does, so they share the cores.
    if (indices.size() > 1)
        QtConcurrent::blockingMap(indices, renderOne);
    else if (!indices.isEmpty())
        renderOne(indices.first());
}

void LiveSchedule::refresh(const Project* project, const LoopLibrary* loops,
                           const PlaybackSchedule::Options& options, bool reuse)
{
    m_endBeat = 0;
    m_renderedTracks = 0;
    if (!project || !reuse)
        forget();
    if (!project)
        return;

    const bool sameSong = reuse && m_hasSong && loops == m_song.loops
                          && project->bpm == m_song.bpm
                          && project->timeSignature == m_song.timeSignature
                          && project->keySignature == m_song.keySignature
                          && project->harmonyTrack.blocks == m_song.chords;
    if (!sameSong) {
        m_song = SongInputs{loops, project->bpm, project->timeSignature, project->keySignature,
                            ownCopy(project->harmonyTrack.blocks)};
        m_hasSong = true;
    }

    const int played = int(std::min<qsizetype>(project->tracks.size(),
                                               audioformat::kMaxNoteTracks));
    m_tracks.resize(played);
    const Audibility audibility(*project, SongRenderOptions::SoloRule::NoteTracks);
    // The tracks already in the schedule that stay as they are keep their events there (a
    // player gives each track a channel of its own); the rest is merged in anew.
    quint32 keptChannels = 0;
    QList<int> added;      // tracks heard now that are not in the schedule
    QList<int> unrendered; // those of them with nothing kept
    double notesEnd = 0;
    for (int i = 0; i < played; ++i) {
        const Track& track = project->tracks.at(i);
        TrackPart& part = m_tracks[i];
        if (!(sameSong && part.kept && sameContent(part.source, track)))
            part = TrackPart();
        const bool wasScheduled = part.scheduled;
        part.scheduled = false;
        // A silent track is rendered only once it is heard.
        if (!audibility.isHeard(track))
            continue;
        part.scheduled = true;
        if (wasScheduled) {
            notesEnd = std::max(notesEnd, part.endBeat);
            if (!part.events.isEmpty())
                keptChannels |= 1u << part.events.first().channel;
            continue;
        }
        added.append(i);
        if (!part.kept)
            unrendered.append(i);
    }
    renderTracks(*project, loops, unrendered);
    m_renderedTracks = int(unrendered.size());

    QList<QList<ScheduledEvent>> parts;
    parts.reserve(added.size() + 2);
    for (int i : added) {
        parts.append(m_tracks.at(i).events);
        notesEnd = std::max(notesEnd, m_tracks.at(i).endBeat);
    }

    if (audibility.areChordsHeard()) {
        PlaybackSchedule chords = renderChords(*project);
        notesEnd = std::max(notesEnd, chords.endBeat);
        parts.append(std::move(chords.events));
    }
    if (options.metronomeEnabled)
        parts.append(renderMetronome(*project, options, notesEnd).events);

    m_events = mergeKept(m_events, keptChannels, mergeParts(std::move(parts)));
    m_endBeat = notesEnd;
}
