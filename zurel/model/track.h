#pragma once

#include "humanizesettings.h"
#include "loopblock.h"
#include "melodyblock.h"

#include <QList>
#include <QString>

// A note track; its position in Project::tracks is its playback channel.
struct Track
{
    QString name;
    QString instrumentId;
    float volume = 0.8f;
    bool muted = false;
    bool solo = false;
    bool isAccompaniment = false;
    QString layerId;                 // the loop layer of an accompaniment track
    HumanizeSettings humanize;
    QList<MelodyBlock> melodyBlocks; // in no particular order
    QList<LoopBlock> loopBlocks;     // in no particular order
};
