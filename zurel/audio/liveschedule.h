#pragma once

#include "playbackschedule.h"
#include "scheduledevent.h"

#include "zurel/model/audiotrack.h"
#include "zurel/model/harmonytrack.h"
#include "zurel/model/keysignature.h"
#include "zurel/model/timesignature.h"
#include "zurel/model/track.h"

#include <QList>

class LoopLibrary;
class Project;

// Live playback's schedule, kept between edits so that a reschedule while playing renders
// again only what an edit changed. Each note track's events are kept with the fields they
// came from; an update renders the tracks whose fields (anything but mute and solo) or
// whose song-wide inputs (tempo, meter, key, chords, the loop library) changed, renders the
// chords and the metronome anew (a few events a bar), and merges the parts. Several tracks
// to render are rendered side by side on the global thread pool; the call returns when all
// are done. What is kept shares no data with the song.
//
// The events are those of PlaybackSchedule::build on the same song and options, in
// ScheduledEvent::lessThanTotal order, so any mix of kept and new parts gives one list.
class LiveSchedule
{
public:
    // The fields of a song its schedule is rendered from, in copies that share no data with
    // the song: another thread may render them while the song is edited.
    struct Source
    {
        int bpm = 0;
        TimeSignature timeSignature;
        KeySignature keySignature;
        HarmonyTrack harmonyTrack;
        QList<Track> tracks;
        QList<AudioTrack> audioTracks; // their clips end the song too
    };
    // The song's source; its tracks equal to those of `previous` share the copies there.
    static Source copySource(const Project& project, const Source& previous);

    // Renders every part anew. Without a project the schedule is empty.
    void build(const Project* project, const LoopLibrary* loops,
               const PlaybackSchedule::Options& options);
    // Renders only the parts whose inputs changed since the last build or update.
    void update(const Project* project, const LoopLibrary* loops,
                const PlaybackSchedule::Options& options);
    // update() on a song holding the source's fields.
    void update(const Source& source, const LoopLibrary* loops,
                const PlaybackSchedule::Options& options);
    // Drops what is kept: the next update renders everything (the loop library changed).
    void forget();

    const QList<ScheduledEvent>& events() const { return m_events; }
    double endBeat() const { return m_endBeat; }
    // Note tracks the last build or update rendered.
    int renderedTrackCount() const { return m_renderedTracks; }

private:
    struct TrackPart
    {
        Track source;   // what the events were rendered from; mute and solo aside
        bool kept = false;      // the events are those of `source`
        bool scheduled = false; // the events are in the schedule
        QList<ScheduledEvent> events;
        double endBeat = 0;
    };

    // What every track's notes depend on beyond the track itself.
    struct SongInputs
    {
        const LoopLibrary* loops = nullptr;
        int bpm = 0;
        TimeSignature timeSignature;
        KeySignature keySignature;
        QList<HarmonyBlock> chords;
    };

    void refresh(const Project* project, const LoopLibrary* loops,
                 const PlaybackSchedule::Options& options, bool reuse);
    // Renders the tracks at `indices` into their parts, side by side when several.
    void renderTracks(const Project& song, const LoopLibrary* loops, const QList<int>& indices);

    QList<TrackPart> m_tracks; // by track index, the tracks a player sounds
    SongInputs m_song;
    bool m_hasSong = false;
    QList<ScheduledEvent> m_events;
    double m_endBeat = 0;
    int m_renderedTracks = 0;
};
