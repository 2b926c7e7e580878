#pragma once

#include <QColor>
#include <QMetaType>

// The canvas tools, in the order the tool selector lists them. The numbers are what the
// tool selector and the canvas exchange.
enum class Tool : int {
    Select = 0,
    Pen = 1,
    Pencil = 2,
    Rectangle = 3,
    Ellipse = 4,
    Line = 5,
    Polygon = 6,
    Text = 7,
};

Q_DECLARE_METATYPE(Tool)

// Accent of every tool overlay and of the gradient editor: #00838F, opaque.
inline const QColor kAccentColor = QColor(0x00, 0x83, 0x8F);
