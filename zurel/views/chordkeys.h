#pragma once

#include "zurel/model/keysignature.h"
#include "zurel/model/songenums.h"

#include <Qt>

// A chord the arrangement's letter keys enter: degree 0 when the note is outside the key.
struct ChordKey
{
    int degree = 0;
    ChordExtension extension = ChordExtension::Triad;
};

// The pitch class of a chord letter (A 9, B 11, C 0, D 2, E 4, F 5, G 7); -1 for any other key.
int chordLetterPitchClass(int key);

// The chord of a letter's pitch class in the song's key: Shift raises the note a semitone,
// Alt makes a ninth, else Ctrl a seventh.
ChordKey chordForLetter(int pitchClass, Qt::KeyboardModifiers modifiers, const KeySignature& key);
