#pragma once

#include <QList>
#include <QString>

struct GrooveOffset
{
    double position = 0;          // beats within the groove's cycle
    double timingOffsetBeats = 0; // negative is earlier
    int velocityOffset = 0;
};

// The timing and accent feel of one rhythm.
struct GrooveTemplate
{
    QString rhythmId;
    QList<GrooveOffset> offsets; // in file order
};
