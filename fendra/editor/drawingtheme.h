#pragma once

#include <QColor>
#include <QString>

// The drawing editor's two looks in one place: the saved choice ("modoOscuro", dark until
// one is saved), the application-wide style sheet of each and the colours the canvas
// paints around the shapes.
namespace drawingtheme {

struct CanvasColors
{
    QColor background; // outside the artboard
    QColor artboard;
    QColor grid;
    QColor outline; // artboard outline
    QColor focus;   // frame inside the view's edge while it has the keyboard focus, 3:1
                    // against the background and the artboard
};

CanvasColors canvasColors(bool dark);

QString styleSheet(bool dark);

bool savedDark();
void saveDark(bool dark);

} // namespace drawingtheme
