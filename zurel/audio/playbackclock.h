#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// Time since the current playback run started. The transport reads it at every tick; a
// test puts a clock of its own in its place to land ticks on exact beats.
class PlaybackClock
{
public:
    virtual ~PlaybackClock() = default;
    virtual void restart() = 0;
    virtual qint64 nsecsElapsed() const = 0;
};

// The monotonic clock the editor plays by.
class SteadyPlaybackClock : public PlaybackClock
{
public:
    void restart() override { m_timer.restart(); }
    qint64 nsecsElapsed() const override
    {
        return m_timer.isValid() ? m_timer.nsecsElapsed() : 0;
    }

private:
    QElapsedTimer m_timer;
};
