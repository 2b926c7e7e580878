/*
 * Lets tests drive a PlaybackEngine step by step instead of in real time. A test installs a manual
 * clock, sets its time, runs a tick by hand and then listens to the player or reads the SignalLog.
 * The transport and the previews have separate clocks and separate ticks, so moving one leaves the
 * other alone.
 */
#include "enginefixture.h"

#include "audiofixtures.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/audio/previewscheduler.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/model/project.h"

#include <QMetaObject>

#include <cmath>
#include <memory>

namespace enginefixture {

ManualClock* installClock(PlaybackEngine& engine)
{
    auto clock = std::make_unique<ManualClock>();
    // The plain pointer is taken before the move, as the unique_ptr is null afterwards. It is
    // valid only while the engine keeps this clock.
    ManualClock* raw = clock.get();
    engine.setClock(std::move(clock));
    return raw;
}

void tick(PlaybackEngine& engine)
{
    // The slot is called by name, so renaming onTick still compiles but stops the ticks. The
    // direct connection finishes the tick before this returns.
    QMetaObject::invokeMethod(&engine, "onTick", Qt::DirectConnection);
}

ManualClock* installPreviewClock(PlaybackEngine& engine)
{
    PreviewScheduler* previews = engine.findChild<PreviewScheduler*>();
    if (previews->hasPending())
        return nullptr; // notes timed on the old clock are still to come
    auto clock = std::make_unique<ManualClock>();
    ManualClock* raw = clock.get();
    previews->setClock(std::move(clock));
    return raw;
}

void tickPreviews(PlaybackEngine& engine)
{
    engine.findChild<PreviewScheduler*>()->sendDue();
}

bool previewsPending(PlaybackEngine& engine)
{
    return engine.findChild<PreviewScheduler*>()->hasPending();
}

double soundingHz(SoundfontPlayer& player)
{
    // The first block lets a note-on or note-off take effect.
    audiofixtures::render(player, 256);
    const QVector<float> block = audiofixtures::render(player, 2048);
    if (audiofixtures::rms(block, 0) < 0.01)
        return 0;
    // Over 2048 frames one crossing is worth about 10.8 Hz, which the 3 percent of isNear() covers
    // at 441 Hz (13.2 Hz).
    return audiofixtures::frequency(block, 0);
}

bool isNear(double hz, double expected)
{
    return std::fabs(hz - expected) < expected * 0.03;
}

double pianoHz(int key)
{
    // Twelve keys double the frequency: key 81 gives 882 Hz.
    return audiofixtures::kPianoHz * std::pow(2.0, (key - 69) / 12.0);
}

Track melodyTrack(const QList<QVector<double>>& notes, const QString& instrumentId,
                  double blockBeats)
{
    Track track;
    track.instrumentId = instrumentId;
    track.humanize.enabled = false;
    MelodyBlock block;
    block.durationBeats = blockBeats;
    for (const QVector<double>& n : notes) {
        NoteEvent note;
        // Each inner vector needs at least three values.
        note.pitch = int(n.at(0));
        note.startBeat = n.at(1);
        note.durationBeats = n.at(2);
        note.velocity = 100;
        block.notes.append(note);
    }
    track.melodyBlocks.append(block);
    return track;
}

SignalLog::SignalLog(PlaybackEngine& engine)
{
    connect(&engine, &PlaybackEngine::playingChanged, this, [this](bool playing) {
        entries.append(playing ? QStringLiteral("playing true") : QStringLiteral("playing false"));
    });
    connect(&engine, &PlaybackEngine::playheadChanged, this, [this](double beat) {
        entries.append(QStringLiteral("head %1").arg(beat));
    });
}

} // namespace enginefixture
