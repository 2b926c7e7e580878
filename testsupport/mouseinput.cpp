/*
 * Sends mouse and wheel events straight to a widget, without moving the real pointer. Clicks,
 * double clicks and drags are built from the press, move and release calls, which share one helper
 * that works out the global position.
 */
#include "mouseinput.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace testsupport {

namespace {

void send(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    QMouseEvent event(type, local, local, global, button, buttons, modifiers);
    // sendEvent delivers before it returns, so the event can live on the stack and the effects are
    // there for the caller to check.
    QApplication::sendEvent(widget, &event);
}

} // namespace

void mousePress(QWidget* widget, const QPoint& pos, Qt::MouseButton button,
                Qt::KeyboardModifiers modifiers)
{
    send(widget, QEvent::MouseButtonPress, pos, button, button, modifiers);
}

void mouseMove(QWidget* widget, const QPoint& pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    // A move is caused by no button; the ones held down go in `buttons`.
    send(widget, QEvent::MouseMove, pos, Qt::NoButton, buttons, modifiers);
}

void mouseRelease(QWidget* widget, const QPoint& pos, Qt::MouseButton button,
                  Qt::KeyboardModifiers modifiers)
{
    // The state after the event is reported, so the released button is no longer among those held.
    send(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
}

void click(QWidget* widget, const QPoint& pos, Qt::MouseButton button,
           Qt::KeyboardModifiers modifiers)
{
    mousePress(widget, pos, button, modifiers);
    mouseRelease(widget, pos, button, modifiers);
}

void doubleClick(QWidget* widget, const QPoint& pos, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers)
{
    mousePress(widget, pos, button, modifiers);
    mouseRelease(widget, pos, button, modifiers);
    // Takes the place of the second press, as Qt does for a real double click.
    send(widget, QEvent::MouseButtonDblClick, pos, button, button, modifiers);
    mouseRelease(widget, pos, button, modifiers);
}

void drag(QWidget* widget, const QPoint& from, const QPoint& to, Qt::MouseButton button,
          Qt::KeyboardModifiers modifiers, int steps)
{
    mousePress(widget, from, button, modifiers);
    // Keeps the division below from dividing by zero and guarantees one move.
    steps = qMax(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying first keeps the rounding small: 0 to 10 in 4 steps gives 3, 5, 8, 10, ending
        // exactly on `to`.
        const QPoint p = from + (to - from) * i / steps;
        mouseMove(widget, p, button, modifiers);
    }
    mouseRelease(widget, to, button, modifiers);
}

bool wheel(QWidget* widget, const QPoint& pos, const QPoint& angleDelta,
           Qt::KeyboardModifiers modifiers)
{
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    QWheelEvent event(local, global, QPoint(), angleDelta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // Events start out accepted, so without this the result could be true though no widget handled
    // it.
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace testsupport
