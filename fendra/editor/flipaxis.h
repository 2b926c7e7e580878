#pragma once

#include <QMetaType>

// Which way the main window mirrors the selection.
enum class FlipAxis : int {
    Horizontal = 0, // left to right
    Vertical = 1,   // top to bottom
};

Q_DECLARE_METATYPE(FlipAxis)
