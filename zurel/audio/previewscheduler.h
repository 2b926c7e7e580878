#pragma once

#include "playbackclock.h"

#include <QList>
#include <QObject>

#include <memory>

class QTimer;
class SoundfontPlayer;

// The preview notes still to come (a chord's release, a loop variation's notes), each
// sent to the player once the preview clock reaches its time. The clock is the same seam
// as the transport's: a test sets its own and calls sendDue(). GUI thread only.
class PreviewScheduler : public QObject
{
    Q_OBJECT

public:
    // Neither is owned; notes go to `channel` of `player`.
    PreviewScheduler(SoundfontPlayer* player, int channel, QObject* parent = nullptr);
    ~PreviewScheduler() override;

    // Strikes `key` at `velocity` (1 to 127), or lets it go (0), `afterMsecs` from now.
    // Notes due at the same time go in the order they were scheduled.
    void schedule(double afterMsecs, int key, int velocity);
    // Sends every note whose time has come, then waits for the next one.
    void sendDue();
    bool hasPending() const { return !m_pending.isEmpty(); }

    // Replaces the clock; only while nothing is pending.
    void setClock(std::unique_ptr<PlaybackClock> clock);

private:
    struct Note
    {
        qint64 dueNsecs = 0;
        int key = 0;
        int velocity = 0;
    };

    void arm();

    SoundfontPlayer* m_player = nullptr;
    int m_channel = 0;
    std::unique_ptr<PlaybackClock> m_clock;
    QTimer* m_timer = nullptr;
    QList<Note> m_pending; // by due time
};
