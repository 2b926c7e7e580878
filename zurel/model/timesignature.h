#pragma once

#include <QMetaType>

struct TimeSignature
{
    int numerator = 4;
    int denominator = 4;
    bool isCompound = false; // snap and click in steps of 1.5 beats

    // Both parts at least 1; files may hold anything else.
    bool isValid() const { return numerator >= 1 && denominator >= 1; }

    // Quarter-note beats per bar; an invalid meter counts as 4/4, so this is always above 0.
    double barLength() const { return isValid() ? numerator * 4.0 / denominator : 4.0; }

    friend bool operator==(const TimeSignature& a, const TimeSignature& b)
    {
        return a.numerator == b.numerator && a.denominator == b.denominator
               && a.isCompound == b.isCompound;
    }
    friend bool operator!=(const TimeSignature& a, const TimeSignature& b) { return !(a == b); }
};

Q_DECLARE_METATYPE(TimeSignature)
