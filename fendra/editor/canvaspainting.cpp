/*
 * Computes the background geometry of the canvas from the artboard rectangle alone: the grid
 * lines, and the centred rectangle a reference image is fitted into.
 */
#include "fendra/editor/canvaspainting.h"

namespace canvaspainting {

QList<QLineF> gridLines(const QRectF& artboard)
{
    QList<QLineF> lines;
    // The half unit lets the far edge through despite rounding.
    const double right = artboard.left() + artboard.width() + 0.5;
    // Each position is computed from the index, so rounding does not add up. An artboard 800 wide
    // from 0 gets 41 vertical lines; one 810 wide ends at 800.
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
