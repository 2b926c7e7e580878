#pragma once

#include <QMetaType>

// Small values the side panels send to the main window. The numbers are fixed.

enum class HorizontalAlign : int {
    Left = 0,   // left edges
    Center = 1, // horizontal centres
    Right = 2,  // right edges
};

enum class VerticalAlign : int {
    Top = 0,
    Middle = 1,
    Bottom = 2,
};

// Where a colour picked from the palette goes.
enum class ColorTarget : int {
    Fill = 0,
    Stroke = 1,
};

Q_DECLARE_METATYPE(HorizontalAlign)
Q_DECLARE_METATYPE(VerticalAlign)
Q_DECLARE_METATYPE(ColorTarget)
