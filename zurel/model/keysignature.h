#pragma once

#include "songenums.h"

#include <QList>
#include <QMetaType>
#include <QString>

struct KeySignature
{
    int rootPitchClass = 0; // 0 (C) to 11 (B)
    KeyMode mode = KeyMode::Major;

    // The seven pitch classes of the scale, degree 1 first.
    QList<int> scalePitchClasses() const;
    // 1-based scale degree of a pitch class (any integer, reduced into 0..11), 0 when outside.
    int degreeOfPitchClass(int pitchClass) const;

    static QString letterName(int pitchClass);
    static QString solfegeName(int pitchClass);

    friend bool operator==(const KeySignature& a, const KeySignature& b)
    {
        return a.rootPitchClass == b.rootPitchClass && a.mode == b.mode;
    }
    friend bool operator!=(const KeySignature& a, const KeySignature& b) { return !(a == b); }
};

Q_DECLARE_METATYPE(KeySignature)
