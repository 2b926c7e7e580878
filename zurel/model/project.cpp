/*
 * Measures the song and builds one from JSON. endBeat takes the furthest end among melody blocks,
 * loops, voice clips and bars with chords, then rounds it up to a whole bar; barCount turns that
 * into a number of bars. fromJson leaves the reading to loadJson.
 */
#include "project.h"

#include "common/saturatedint.h"

#include <algorithm>
#include <cmath>

Project::Project(QObject* parent)
    : QObject(parent)
{
}

double Project::endBeat() const
{
    double end = 0;
    for (const Track& track : tracks) {
        for (const MelodyBlock& block : track.melodyBlocks)
            end = std::max(end, block.startBeat + block.durationBeats);
        for (const LoopBlock& block : track.loopBlocks)
            end = std::max(end, block.startBeat + block.durationBeats);
    }
    for (const AudioTrack& track : audioTracks) {
        for (const AudioClip& clip : track.clips)
            end = std::max(end, clip.offsetBeats + clip.durationBeats);
    }
    const double barLength = timeSignature.barLength();
    for (const HarmonyBlock& block : harmonyTrack.blocks) {
        // A bar with chords counts up to its end: index 2 in 4-beat bars gives 12. The index is
        // widened before 1 is added, so the largest int does not overflow.
        if (!block.events.isEmpty())
            end = std::max(end, (double(block.barIndex) + 1) * barLength);
    }
    return std::ceil(end / barLength) * barLength;
}

int Project::barCount(int minimum) const
{
    const double bars = std::ceil(endBeat() / timeSignature.barLength());
    // A song stretched by a wild file must not overflow the conversion.
    return std::max(orvane::saturatedInt(bars), minimum);
}

// The parent deletes the project; with a null parent the caller owns it.
Project* Project::fromJson(const QJsonObject& object, QObject* parent, SongReadReport* report)
{
    auto* project = new Project(parent);
    project->loadJson(object, report);
    return project;
}
