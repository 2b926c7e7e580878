#pragma once

#include "bench/firstpaint/monotonicclock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>

// Installed on the application by the start-up benchmarks: the program quits right after
// the first paint of any widget, so hyperfine times start-up to the first picture. With
// ORVANE_FIRSTPAINT_CLOCK set it also prints the monotonic clock at that paint, so a
// benchmark can time the start to the picture alone, without what the program does when
// it quits (the music editor waits there for a bank still loading).
class QuitAtFirstPaint : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            if (qEnvironmentVariableIsSet("ORVANE_FIRSTPAINT_CLOCK")) {
                std::printf("firstpaint %lld\n", firstpaint::monotonicNs());
                std::fflush(stdout);
            }
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
