#pragma once

#include <QtGlobal>

struct HumanizeSettings
{
    bool enabled = true;
    float intensity = 0.4f; // 0 to 1; above 1 acts as 1
    quint32 seed = 1;       // the same seed always plays the same way

    friend bool operator==(const HumanizeSettings& a, const HumanizeSettings& b)
    {
        return a.enabled == b.enabled && a.intensity == b.intensity && a.seed == b.seed;
    }
    friend bool operator!=(const HumanizeSettings& a, const HumanizeSettings& b) { return !(a == b); }
};
