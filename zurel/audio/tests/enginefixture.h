#pragma once

#include "zurel/audio/playbackclock.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

class PlaybackEngine;
class Project;
class SoundfontPlayer;
struct Track;

namespace enginefixture {

// A clock the test sets by hand; restart() goes back to 0.
class ManualClock : public PlaybackClock
{
public:
    void restart() override
    {
        m_nsecs = 0;
        ++restarts;
        if (onRestart)
            onRestart();
    }
    qint64 nsecsElapsed() const override { return m_nsecs; }
    void setSeconds(double seconds) { m_nsecs = qint64(seconds * 1e9 + 0.5); }

    int restarts = 0;
    std::function<void()> onRestart;

private:
    qint64 m_nsecs = 0;
};

// Gives the engine a manual clock and returns it (owned by the engine).
ManualClock* installClock(PlaybackEngine& engine);
// Runs one tick of the transport now.
void tick(PlaybackEngine& engine);
// Gives the engine's previews a manual clock of their own (at 0) and returns it; null
// while preview notes are still to come.
ManualClock* installPreviewClock(PlaybackEngine& engine);
// Sends the preview notes due on that clock now.
void tickPreviews(PlaybackEngine& engine);
// Whether preview notes are still to come.
bool previewsPending(PlaybackEngine& engine);
// Renders a little of the player and tells the dominant frequency, 0 when silent.
double soundingHz(SoundfontPlayer& player);
bool isNear(double hz, double expected);
// Piano (program 0) of the tiny bank at a key.
double pianoHz(int key);

// One melody block of `blockBeats` holding the notes (pitch, start, length), no humanizer.
Track melodyTrack(const QList<QVector<double>>& notes, const QString& instrumentId,
                  double blockBeats = 64);

// "playing true", "playing false", "head 3" in the order the engine emits them.
class SignalLog : public QObject
{
public:
    explicit SignalLog(PlaybackEngine& engine);
    QStringList entries;
};

} // namespace enginefixture
