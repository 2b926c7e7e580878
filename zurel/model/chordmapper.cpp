#include "chordmapper.h"

#include "pitchmath.h"

namespace {

// Step of a C major pitch class in the pattern, -1 for the chromatic ones.
int patternStep(qint64 pitchClass)
{
    static const int kSteps[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
    return kSteps[pitchClass];
}

} // namespace

int ChordMapper::transposeToKey(int pitch, const KeySignature& key)
{
    return pitchmath::foldToMidi(qint64(pitch) + key.rootPitchClass);
}

int ChordMapper::mapPitch(int pitch, const KeySignature& key, int degree)
{
    if (degree < 1 || degree > 7)
        return transposeToKey(pitch, key);

    const qint64 rel = qint64(pitch) - 60;
    const qint64 octave = pitchmath::floorDiv(rel, 12);
    const qint64 pc = rel - 12 * octave;
    const auto& intervals = pitchmath::modeIntervals(key.mode);

    const int step = patternStep(pc);
    const qint64 target = step >= 0 ? pitchmath::scaleStep(intervals, step + degree - 1)
                                    : intervals[size_t(degree - 1)] + pc;

    qint64 candidate = 60 + 12 * octave + key.rootPitchClass + target;
    const qint64 reference = qint64(pitch) + key.rootPitchClass;
    // candidate - reference is target - pc, a few octaves at most.
    while (candidate - reference > 6)
        candidate -= 12;
    while (reference - candidate > 6)
        candidate += 12;
    return pitchmath::foldToMidi(candidate);
}
