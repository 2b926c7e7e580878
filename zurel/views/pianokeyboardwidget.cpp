/*
 * Draws one key per grid row and turns mouse positions into key signals, taking each vertical
 * position from the grid view's own transform instead of keeping a scale or scroll here. Drawing
 * goes from pitch to scene y to viewport y; the mouse handlers go the opposite way. The state of
 * play is pressedPitch, which press, move and release change so that a keyReleased names the key
 * last sent with keyPressed. Nothing here follows the view, so whoever scrolls or zooms it must
 * also call update() on this widget.
 */
#include "zurel/views/pianokeyboardwidget.h"

#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/pianorollgeometry.h"
#include "zurel/views/pianorollgridview.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/model/keysignature.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace pianoroll;

namespace {

QString keyLabel(int pitch)
{
    return QStringLiteral("%1 / %2").arg(KeySignature::letterName(pitch),
                                         KeySignature::solfegeName(pitch));
}

} // namespace

PianoKeyboardWidget::PianoKeyboardWidget(PianoRollCanvas* canvas, QWidget* parent)
    : QWidget(parent)
    , canvas(canvas)
{
    // Measured at 14 px, the largest size paintEvent() picks, so the column's width can stay fixed
    // at any zoom.
    QFont widest = font();
    widest.setPixelSize(14);
    labelWidth = QFontMetrics(widest).horizontalAdvance(QStringLiteral("G# / Sol#")) + 9;
    // The 30 pixels beyond labelWidth are the part of the white keys that shows to the right of
    // the black ones.
    setFixedWidth(labelWidth + 30);
    setAutoFillBackground(true);
}

double PianoKeyboardWidget::viewportY(double sceneY) const
{
    return canvas->view->viewportTransform().map(QPointF(0, sceneY)).y();
}

int PianoKeyboardWidget::pitchAtY(int y) const
{
    return sceneYToPitch(canvas->view->mapToScene(QPoint(0, y)).y());
}

void PianoKeyboardWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int pitch = pitchAtY(int(std::lround(event->position().y())));
    // Stored even when it is -1: a press outside the rows then starts no glide, because
    // mouseMoveEvent() returns at once.
    pressedPitch = pitch;
    if (pitch >= 0)
        emit keyPressed(pitch);
}

void PianoKeyboardWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedPitch < 0)
        return;
    const int pitch = pitchAtY(int(std::lround(event->position().y())));
    // Outside the rows the last key stays pressed, and movement within one key doesn't strike it
    // again.
    if (pitch < 0 || pitch == pressedPitch)
        return;
    emit keyReleased(pressedPitch);
    pressedPitch = pitch;
    emit keyPressed(pitch);
}

void PianoKeyboardWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (pressedPitch < 0)
        return;
    const int pitch = pressedPitch;
    // Cleared before the signal, so a slot that looks at pressedPitch finds no key held.
    pressedPitch = -1;
    emit keyReleased(pitch);
}

void PianoKeyboardWidget::wheelEvent(QWheelEvent* event)
{
    canvas->wheelNotes(event->angleDelta().y());
    event->accept();
}

void PianoKeyboardWidget::paintEvent(QPaintEvent*)
{
    const CanvasColors& colours = canvasColors();
    QPainter painter(this);
    painter.fillRect(rect(), colours[CanvasColor::WhiteKey]);

    QFont labelFont = font();
    // m22() is the vertical scale, so this is a row's height in pixels. A row of 24 gives a 12 px
    // font; a row of 40 would give 20 and is held at 14.
    const int rowPixels = int(kRowHeight * canvas->view->transform().m22());
    labelFont.setPixelSize(std::clamp(int(rowPixels * 0.5), 8, 14));
    painter.setFont(labelFont);
    const QFontMetrics metrics(labelFont);

    // A white key's lower border lies in the middle of the black key below it.
    painter.setPen(colours[CanvasColor::KeyboardLine]);
    for (int pitch = kBottomPitch; pitch <= kTopPitch; ++pitch) {
        if (isBlackKey(pitch))
            continue;
        // Pitch 64 has the black key 63 below it, so its border lies half a row past its own row;
        // pitch 60 has the white 59 below, and its border is the row's end.
        const double y = viewportY(pitchToSceneY(pitch) + kRowHeight
                                   + (isBlackKey(pitch - 1) ? kRowHeight / 2 : 0));
        if (y >= 0 && y <= height())
            painter.drawLine(QLineF(0, y, width(), y));
    }

    // A second pass, because the black keys must cover the border lines, which run across the
    // whole width.
    for (int pitch = kBottomPitch; pitch <= kTopPitch; ++pitch) {
        const double y0 = viewportY(pitchToSceneY(pitch));
        const double y1 = viewportY(pitchToSceneY(pitch) + kRowHeight);
        const double h = y1 - y0;
        if (y1 < 0 || y0 > height() || h < 1)
            continue;
        if (isBlackKey(pitch)) {
            painter.fillRect(QRectF(0, y0, labelWidth, h), colours[CanvasColor::BlackKey]);
            if (h < 10)
                continue;
            const QRectF box(3, y0, labelWidth - 9, h);
            QString label = keyLabel(pitch);
            if (metrics.horizontalAdvance(label) > box.width())
                label = KeySignature::solfegeName(pitch);
            painter.setPen(Qt::white);
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, label);
        } else if (h >= 10) {
            QString label = keyLabel(pitch);
            // Only pitches divisible by 12 carry an octave number: 60 gives 60 / 12 - 1 = 4.
            if (pitch % 12 == 0)
                label += QString::number(pitch / 12 - 1);
            painter.setPen(colours[CanvasColor::WhiteKeyLabel]);
            painter.drawText(QRectF(4, y0, width() - 10, h), Qt::AlignRight | Qt::AlignVCenter,
                             label);
        }
    }

    painter.setPen(colours[CanvasColor::KeyboardLine]);
    painter.drawLine(width() - 1, 0, width() - 1, height());
}
