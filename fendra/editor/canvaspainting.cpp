#include "fendra/editor/canvaspainting.h"

namespace canvaspainting {

CanvasColors canvasColors(bool darkTheme)
{
    if (darkTheme)
        return {QColor(13, 39, 44), QColor(240, 238, 232), QColor(255, 255, 255, 34),
                QColor(94, 154, 162), QColor(0x00, 0x95, 0x9f)};
    return {QColor(191, 220, 224), QColor(250, 246, 241), QColor(0, 0, 0, 40),
            QColor(42, 85, 92), QColor(0x00, 0x1c, 0x20)};
}

QList<QLineF> gridLines(const QRectF& artboard)
{
    QList<QLineF> lines;
    // The half unit lets the far edge through despite rounding.
    const double right = artboard.left() + artboard.width() + 0.5;
    for (int i = 0; artboard.left() + i * kGridStep <= right; ++i) {
        const double x = artboard.left() + i * kGridStep;
        lines.append(QLineF(x, artboard.top(), x, artboard.bottom()));
    }
    const double bottom = artboard.top() + artboard.height() + 0.5;
    for (int i = 0; artboard.top() + i * kGridStep <= bottom; ++i) {
        const double y = artboard.top() + i * kGridStep;
        lines.append(QLineF(artboard.left(), y, artboard.right(), y));
    }
    return lines;
}

QRectF referenceTarget(const QSizeF& imageSize, const QRectF& artboard)
{
    const QSizeF size = imageSize.scaled(artboard.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(artboard.center());
    return target;
}

} // namespace canvaspainting
