#pragma once

#include <QPoint>
#include <Qt>

class QWidget;

// Mouse input as a window system delivers it, for the cases QTest gets wrong: QTest's
// mouseDClick sends only the double-click event, its mouseMove carries no modifiers and
// it has no wheel. Every event goes straight to `widget` (for a graphics view: its
// viewport), with the global position taken from the widget.
namespace testsupport {

void mousePress(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// `buttons` are the buttons still held during the move.
void mouseMove(QWidget* widget, const QPoint& pos, Qt::MouseButtons buttons = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void mouseRelease(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Press, release, double-click, release at one point.
void doubleClick(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Press and release at one point.
void click(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Press at `from`, `steps` moves evenly to `to` with the button held, release at `to`;
// every event carries `modifiers`.
void drag(QWidget* widget, const QPoint& from, const QPoint& to,
          Qt::MouseButton button = Qt::LeftButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier, int steps = 4);

// One wheel notch (or any angle delta, in eighths of a degree) with modifiers; returns
// whether the widget accepted the event.
bool wheel(QWidget* widget, const QPoint& pos, const QPoint& angleDelta,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
inline bool ctrlWheel(QWidget* widget, const QPoint& pos, const QPoint& angleDelta)
{
    return wheel(widget, pos, angleDelta, Qt::ControlModifier);
}

} // namespace testsupport
