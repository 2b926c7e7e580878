/*
 * Derives a key's scale from its root and mode, and names pitch classes by letter or solfege.
 * Every pitch class is reduced into 0..11 first, so negative or large values work in lookups and
 * name tables alike.
 */
#include "keysignature.h"

#include "pitchmath.h"

namespace {

int pitchClassOf(int pitch)
{
    return int(pitchmath::floorMod(pitch, 12));
}

} // namespace

QList<int> KeySignature::scalePitchClasses() const
{
    QList<int> classes;
    classes.reserve(7);
    // Root 9 in Minor gives 9, 11, 0, 2, 4, 5, 7; the order must stay, since degreeOfPitchClass
    // reads the degree from the position.
    for (int interval : pitchmath::modeIntervals(mode))
        classes.append(int(pitchmath::floorMod(qint64(rootPitchClass) + interval, 12)));
    return classes;
}

int KeySignature::degreeOfPitchClass(int pitchClass) const
{
    const int index = int(scalePitchClasses().indexOf(pitchClassOf(pitchClass)));
    return index + 1; // indexOf gives -1 outside the scale
}

QString KeySignature::letterName(int pitchClass)
{
    static const char* const kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                           "F#", "G",  "G#", "A",  "A#", "B"};
    return QString::fromLatin1(kNames[pitchClassOf(pitchClass)]);
}

QString KeySignature::solfegeName(int pitchClass)
{
    static const char* const kNames[12] = {"Do",   "Do#", "Re",   "Re#", "Mi",  "Fa",
                                           "Fa#", "Sol", "Sol#", "La",  "La#", "Si"};
    return QString::fromLatin1(kNames[pitchClassOf(pitchClass)]);
}
