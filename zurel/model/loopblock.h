#pragma once

#include "songenums.h"

#include <QString>

// An accompaniment loop on a note track; the content lives in the loop library.
struct LoopBlock
{
    double startBeat = 0;       // absolute; negative only in a request meaning "at the playhead"
    double durationBeats = 0;   // the pattern repeats to fill it
    QString rhythmId;
    QString layerId;
    LoopSection section = LoopSection::Normal;
    int variantIndex = 1;       // as numbered in the loop content

    friend bool operator==(const LoopBlock& a, const LoopBlock& b)
    {
        return a.startBeat == b.startBeat && a.durationBeats == b.durationBeats
               && a.rhythmId == b.rhythmId && a.layerId == b.layerId && a.section == b.section
               && a.variantIndex == b.variantIndex;
    }
    friend bool operator!=(const LoopBlock& a, const LoopBlock& b) { return !(a == b); }
};
