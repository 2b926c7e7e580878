#pragma once

#include "keysignature.h"
#include "songenums.h"

#include <QList>
#include <QString>

// The diatonic chords of the chord track. Degrees outside 1..7 give empty results.
class ChordVoicer
{
public:
    ChordVoicer() = delete;

    // Chord root first; octave 4 puts chord I of C major at 48, 52, 55.
    static QList<int> chordPitches(const KeySignature& key, int degree, ChordExtension extension,
                                   int octave);
    // Distinct pitch classes of the chord at octave 4, in order of first appearance.
    static QList<int> chordPitchClasses(const KeySignature& key, int degree,
                                        ChordExtension extension);
    // Roman numeral: upper case for a major third, "°" for a diminished fifth, then "7" or "9".
    static QString degreeLabel(const KeySignature& key, int degree, ChordExtension extension);
};
