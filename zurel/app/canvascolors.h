#pragma once

#include <QColor>

#include <array>

// The colours the views paint with, by entry number (0 piano-roll background ... 21 ruler
// beat ticks, 22 the frame of a grid that has the keyboard focus). One constant table per
// theme exists for the whole run.
struct CanvasColors
{
    static constexpr int kCount = 23;

    std::array<QColor, kCount> entries;

    const QColor& operator[](int index) const { return entries[size_t(index)]; }
};

// The table of the current theme; a reference taken earlier keeps pointing at the table
// of the theme that was current then.
const CanvasColors& canvasColors();
