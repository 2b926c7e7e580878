/*
 * Polls with a timer on the application until the wanted widget is visible, then runs the action
 * once; on time-out it gives up silently. The public functions differ only in how they find the
 * widget.
 */
#include "modaldriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace testsupport {

namespace {

void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [=]() {
        QWidget* widget = find();
        const bool shown = widget && widget->isVisible();
        if (!shown && clock->elapsed() < timeoutMs)
            return;
        // Stopped before `act`, which may run an event loop of its own where further ticks would
        // call it again.
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (shown)
            act(widget);
    });
    timer->start();
}

} // namespace

void whenModalShown(std::function<void(QWidget*)> act, int timeoutMs)
{
    whenShown([]() { return QApplication::activeModalWidget(); }, std::move(act), timeoutMs);
}

void whenPopupShown(std::function<void(QWidget*)> act, int timeoutMs)
{
    whenShown([]() { return QApplication::activePopupWidget(); }, std::move(act), timeoutMs);
}

} // namespace testsupport
