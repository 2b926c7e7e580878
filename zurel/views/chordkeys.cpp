/*
 * Turns a letter key into a chord in two steps: first its pitch class, then the degree and
 * extension from the modifiers and the song's key.
 */
#include "zurel/views/chordkeys.h"

int chordLetterPitchClass(int key)
{
    switch (key) {
    case Qt::Key_A: return 9;
    case Qt::Key_B: return 11;
    case Qt::Key_C: return 0;
    case Qt::Key_D: return 2;
    case Qt::Key_E: return 4;
    case Qt::Key_F: return 5;
    case Qt::Key_G: return 7;
    default: return -1;
    }
}

ChordKey chordForLetter(int pitchClass, Qt::KeyboardModifiers modifiers, const KeySignature& key)
{
    // Shift on B wraps from 12 to 0. Rule out -1 before calling, since Shift would turn it into 0,
    // a C.
    const int note = (modifiers & Qt::ShiftModifier) ? (pitchClass + 1) % 12 : pitchClass;
    ChordKey chord;
    chord.degree = key.degreeOfPitchClass(note);
    if (modifiers & Qt::AltModifier)
        chord.extension = ChordExtension::Ninth;
    else if (modifiers & Qt::ControlModifier)
        chord.extension = ChordExtension::Seventh;
    return chord;
}
