/*
 * Turns a project or an already rendered song into the sorted note list a player sends. The live
 * path renders with preview options and then goes through the same filter and sort as any other
 * song, so both give the same kind of schedule.
 */
#include "playbackschedule.h"

#include "songrender/songrender.h"

#include <algorithm>

PlaybackSchedule PlaybackSchedule::build(const Project* project, const LoopLibrary* loops,
                                         const Options& options, LessThan lessThan)
{
    if (!project)
        return {};
    SongRenderOptions live;
    live.preview = true;
    live.metronome = options.metronomeEnabled;
    live.metronomeUntilBeat = options.loopEnabled ? options.loopEndBeat : 0;
    return fromSong(songrender::render(*project, loops, nullptr, live), lessThan);
}

PlaybackSchedule PlaybackSchedule::fromSong(const RenderedSong& song, LessThan lessThan)
{
    PlaybackSchedule schedule;
    schedule.endBeat = song.endBeat;
    schedule.events.reserve(song.events.size());
    for (const SongEvent& e : song.events) {
        if (e.isNote())
            schedule.events.append({e.beat, e.kind == SongEvent::Kind::NoteOn, e.channel, e.key,
                                    e.velocity});
    }
    // The sort is not stable: events that `lessThan` finds equal may end in either order.
    std::sort(schedule.events.begin(), schedule.events.end(), lessThan);
    return schedule;
}
