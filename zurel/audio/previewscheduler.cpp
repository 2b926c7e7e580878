/*
 * Holds preview notes in a list sorted by due time and sends them from a single-shot timer set for
 * the first one. Scheduling inserts a note and sets the timer again; each timeout sends what is
 * due, drops it and sets the timer for the rest. Due times are readings of the current clock, so
 * they mean nothing on another.
 */
#include "previewscheduler.h"

#include "soundfontplayer.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

PreviewScheduler::PreviewScheduler(SoundfontPlayer* player, int channel, QObject* parent)
    : QObject(parent)
    , m_player(player)
    , m_channel(channel)
    , m_clock(std::make_unique<SteadyPlaybackClock>())
    , m_timer(new QTimer(this))
{
    m_clock->restart();
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &PreviewScheduler::sendDue);
}

PreviewScheduler::~PreviewScheduler() = default;

void PreviewScheduler::schedule(double afterMsecs, int key, int velocity)
{
    // A negative or NaN delay becomes 0. The cap at half the range leaves room to add the clock's
    // reading without overflow.
    const double nsecs = afterMsecs > 0 ? std::min(afterMsecs * 1e6, double(LLONG_MAX / 2)) : 0.0;
    const Note note{m_clock->nsecsElapsed() + qint64(nsecs), key, velocity};
    // After every note due at the same time: those were scheduled first.
    const auto at = std::upper_bound(m_pending.begin(), m_pending.end(), note,
                                     [](const Note& a, const Note& b) {
                                         return a.dueNsecs < b.dueNsecs;
                                     });
    m_pending.insert(at, note);
    arm();
}

void PreviewScheduler::sendDue()
{
    const qint64 now = m_clock->nsecsElapsed();
    qsizetype sent = 0;
    while (sent < m_pending.size() && m_pending.at(sent).dueNsecs <= now) {
        const Note& note = m_pending.at(sent);
        // Without a player the due notes are still dropped from the list.
        if (m_player) {
            if (note.velocity > 0)
                m_player->noteOn(m_channel, note.key, note.velocity);
            else
                m_player->noteOff(m_channel, note.key);
        }
        ++sent;
    }
    m_pending.remove(0, sent);
    arm();
}

void PreviewScheduler::arm()
{
    if (m_pending.isEmpty()) {
        m_timer->stop();
        return;
    }
    // Rounded up, so the timer never fires before the first note is due.
    const double msecs = double(m_pending.first().dueNsecs - m_clock->nsecsElapsed()) / 1e6;
    // With 1.2 ms left the timer waits 2; a note already overdue gets 0. A wait cut to INT_MAX
    // fires early, finds nothing due and is set again.
    m_timer->start(msecs > 0 ? int(std::min(std::ceil(msecs), double(INT_MAX))) : 0);
}

void PreviewScheduler::setClock(std::unique_ptr<PlaybackClock> clock)
{
    Q_ASSERT(clock && m_pending.isEmpty());
    if (!clock || !m_pending.isEmpty())
        return;
    m_clock = std::move(clock);
}
