#pragma once

#include "keysignature.h"

// Fits accompaniment pattern notes, written in C major over chord I, to the song's key
// and to the chord under them.
class ChordMapper
{
public:
    ChordMapper() = delete;

    static int transposeToKey(int pitch, const KeySignature& key);
    // The pattern pitch moved to the key and to the chord on `degree` (1 to 7); any other
    // degree only transposes. The result stays within 6 semitones of the plain transposition.
    static int mapPitch(int pitch, const KeySignature& key, int degree);
};
