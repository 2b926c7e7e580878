#pragma once

#include <QColor>

#include <array>

// The colours the views paint with. The numbers are the entries' places in the table.
enum class CanvasColor {
    PianoRollBackground = 0,
    OutOfKeyRow = 1, // tint of the rows outside the key
    RowLine = 2,     // row lines and hatching
    SubdivisionLine = 3,
    BeatLine = 4,
    BarLine = 5,
    NoteFill = 6,
    NoteOutline = 7,
    SelectedNoteFill = 8,
    Playhead = 9,
    WhiteKey = 10,
    BlackKey = 11,
    KeyboardLine = 12,
    WhiteKeyLabel = 13,
    ArrangerBackground = 14,
    OddLane = 15, // odd lanes and group rows
    EvenLane = 16,
    ChordLane = 17,
    LaneSeparator = 18,
    RulerBackground = 19, // the ruler and the lane headers
    RulerText = 20,       // ruler bar lines and numbers, lane-header text, the piano roll's hint
    RulerBeatTick = 21,
    FocusFrame = 22, // the frame of a grid that has the keyboard focus
};

// One constant table per theme exists for the whole run.
struct CanvasColors
{
    static constexpr int kCount = 23;

    std::array<QColor, kCount> entries;

    const QColor& operator[](CanvasColor entry) const { return entries[size_t(entry)]; }
};

static_assert(int(CanvasColor::FocusFrame) + 1 == CanvasColors::kCount, "one entry a name");

// The table of the current theme; a reference taken earlier keeps pointing at the table
// of the theme that was current then.
const CanvasColors& canvasColors();
