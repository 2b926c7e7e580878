#include "playbackschedule.h"

#include "audioexporter.h"
#include "channelplan.h"
#include "playbackengine.h"

#include "zurel/model/project.h"

#include <algorithm>

namespace {

constexpr double kShortestSoundingBeats = 0.05;
constexpr double kTolerance = 1e-9;
constexpr int kAccentKey = 76; // General MIDI high wood block
constexpr int kAccentVelocity = 110;
constexpr int kClickKey = 77;  // low wood block
constexpr int kClickVelocity = 80;
constexpr double kClickBeats = 0.1;
constexpr int kMetronomeMinimumBars = 4;

void addNotes(PlaybackSchedule& schedule, const QList<NoteEvent>& notes, int channel)
{
    for (const NoteEvent& note : notes) {
        schedule.events.append({note.startBeat, true, channel, note.pitch, note.velocity});
        schedule.events.append({note.startBeat + std::max(note.durationBeats,
                                                          kShortestSoundingBeats),
                                false, channel, note.pitch, 0});
        schedule.endBeat = std::max(schedule.endBeat, note.startBeat + note.durationBeats);
    }
}

void addMetronome(PlaybackSchedule& schedule, const Project& project,
                  const PlaybackSchedule::Options& options)
{
    const TimeSignature& meter = project.timeSignature;
    const double barLength = meter.barLength();
    double step = 1.0;
    int clicksPerBar = meter.numerator;
    if (meter.isCompound) {
        step = 1.5;
        clicksPerBar = meter.numerator / 3;
    }
    double end = std::max({project.endBeat(), schedule.endBeat,
                           kMetronomeMinimumBars * barLength});
    if (options.loopEnabled)
        end = std::max(end, options.loopEndBeat);
    // A block far out must not make clicks all the way there.
    end = std::min(end, AudioExporter::maxSongBeats(project.bpm) - kTolerance);
    if (!(end + kTolerance > 0))
        return;
    for (qint64 i = 0;; ++i) {
        const double beat = double(i) * step;
        if (!(beat < end + kTolerance))
            break;
        // A meter with no whole click per bar (numerator 0, or below 3 when compound) has
        // no bar to accent.
        const bool accent = clicksPerBar != 0 && i % clicksPerBar == 0;
        const int key = accent ? kAccentKey : kClickKey;
        schedule.events.append({beat, true, channelplan::kMetronomeChannel, key,
                                accent ? kAccentVelocity : kClickVelocity});
        schedule.events.append({beat + kClickBeats, false, channelplan::kMetronomeChannel, key, 0});
    }
}

} // namespace

PlaybackSchedule PlaybackSchedule::build(const Project* project, const LoopLibrary* loops,
                                         const Options& options)
{
    PlaybackSchedule schedule;
    if (!project)
        return schedule;

    // Every note track's solo counts, also those past the live limit; voice tracks do not.
    const bool anySolo = std::any_of(project->tracks.cbegin(), project->tracks.cend(),
                                     [](const Track& track) { return track.solo; });
    const int live = std::min(int(project->tracks.size()), channelplan::kLiveTrackLimit);
    for (int i = 0; i < live; ++i) {
        const Track& track = project->tracks.at(i);
        if (track.muted || (anySolo && !track.solo))
            continue;
        addNotes(schedule, PlaybackEngine::renderTrackNotes(*project, track, loops), i);
    }
    // Solo never silences the chords.
    if (!project->harmonyTrack.muted)
        addNotes(schedule, PlaybackEngine::renderHarmonyNotes(*project),
                 channelplan::kChordChannel);
    if (options.metronomeEnabled)
        addMetronome(schedule, *project, options);

    std::sort(schedule.events.begin(), schedule.events.end(), ScheduledEvent::lessThan);
    return schedule;
}
