#pragma once

#include <QtGlobal>

struct HumanizeSettings
{
    bool enabled = true;
    float intensity = 0.4f; // 0 to 1; above 1 acts as 1
    quint32 seed = 1;       // the same seed always plays the same way
};
