#include "humanizer.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTimingSpreadBeats = 0.035;
constexpr double kVelocitySpread = 12.0;
constexpr double kGrooveWindowBeats = 0.125000001;

// Offset of the groove point nearest to the note's phase, or null when none is close enough.
const GrooveOffset* grooveOffsetFor(double startBeat, const GrooveTemplate& groove,
                                    double cycleBeats)
{
    double phase = std::fmod(startBeat, cycleBeats);
    if (phase < 0)
        phase += cycleBeats;
    const GrooveOffset* best = nullptr;
    double bestDistance = 1e9;
    for (const GrooveOffset& offset : groove.offsets) {
        const double distance = std::abs(offset.position - phase);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &offset;
        }
    }
    return bestDistance <= kGrooveWindowBeats ? best : nullptr;
}

} // namespace

QList<NoteEvent> Humanizer::apply(const QList<NoteEvent>& notes, const HumanizeSettings& settings,
                                  const GrooveTemplate* groove, double cycleBeats)
{
    if (!settings.enabled || !(settings.intensity > 0))
        return notes;
    const double amount = std::min(double(settings.intensity), 1.0);
    const bool useGroove = groove && !groove->offsets.isEmpty() && cycleBeats > 0;

    // One generator per call, so every call with the same seed draws the same sequence.
    QRandomGenerator random(settings.seed);
    QList<NoteEvent> result = notes;
    for (NoteEvent& note : result) {
        double timing = 0;
        double velocity = note.velocity;
        if (useGroove) {
            if (const GrooveOffset* offset = grooveOffsetFor(note.startBeat, *groove, cycleBeats)) {
                timing = offset->timingOffsetBeats * amount;
                velocity += offset->velocityOffset * amount;
            }
        }
        // Both draws happen for every note, so a groove never shifts the sequence.
        const double r1 = random.generateDouble();
        const double r2 = random.generateDouble();

        const double start = note.startBeat + timing + (2 * r1 - 1) * kTimingSpreadBeats * amount;
        note.startBeat = start > 0 ? start : 0;
        const double rounded = std::round(velocity + (2 * r2 - 1) * kVelocitySpread * amount);
        note.velocity = int(std::clamp(rounded, 1.0, 127.0));
    }
    return result;
}
