#pragma once

#include "zurel/model/groovetemplate.h"
#include "zurel/model/noteevent.h"
#include "zurel/model/songenums.h"
#include "zurel/model/timesignature.h"

#include <QList>
#include <QString>

// The records of a content package. Plain values; ids are compared exactly, case included.

struct MusicalStyle
{
    QString id;
    QString displayName;
};

struct Rhythm
{
    QString id;
    QString displayName;
    QString styleId;
    TimeSignature timeSignature; // a pattern lasts `durationBars` bars of this meter
    int referenceBpm = 120;
    int bpmMin = 100;
    int bpmMax = 140;
    // Kept as the package gives it; grooves are always looked up by rhythm id.
    QString grooveTemplateId;
};

struct LoopLayer
{
    QString id;
    QString rhythmId;
    QString label;
    QString instrumentId;
    // Fitted to the song's key and chords; false for drum parts, whose keys are drum sounds.
    bool pitched = true;
};

// Shortest pattern played, in beats: a pattern repeats over its whole block, and a shorter
// one would make millions of notes. A package whose rhythm has a shorter bar is refused.
inline constexpr double kShortestPatternBeats = 1.0 / 64;

// A bar of a rhythm's meter in beats, unchecked as packages give it: 0 for a denominator
// of 0, negative or tiny for other wild meters.
inline double rhythmBarBeats(const TimeSignature& meter)
{
    return meter.denominator == 0 ? 0.0 : meter.numerator * 4.0 / meter.denominator;
}

struct LoopVariant
{
    QString layerId;
    LoopSection section = LoopSection::Normal;
    int variantIndex = 1;   // counted from 1 within its layer and section
    QList<NoteEvent> notes; // timed in beats from the start of the pattern
    int durationBars = 1;   // in bars of the rhythm's meter
};
