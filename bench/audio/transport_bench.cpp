// Plays a dense 60-second song (13 tracks of sixteenth notes and a chord a bar, 120 bpm)
// through the transport on its real 8 ms timer, with a render pump pulling the synth's
// audio on the same thread as a sound driver would, and prints how late every sent event
// was against its ideal time. Then times play, seek and reschedule on that song.
#include "zurel/audio/playbackengine.h"
#include "zurel/audio/playbackschedule.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/model/project.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kBpm = 120;
constexpr double kSongBeats = 120; // 60 seconds
constexpr int kTracks = 13;
// FluidSynth's own driver renders in periods of 64 frames (1.5 ms); the pump pulls about as
// often. An interval in milliseconds on the command line replaces it.
constexpr int kPumpMsecs = 2;
constexpr int kCostRuns = 30;

void fillSong(Project& song)
{
    song.bpm = kBpm;
    static const char* const instruments[] = {"gm_piano", "gm_bajo", "gm_cuerdas", "gm_flauta",
                                              "gm_trompeta", "gm_saxo", "gm_marimba",
                                              "gm_guitarra_nylon", "gm_violin", "gm_pad",
                                              "gm_epiano", "gm_sintetizador", "gm_bateria"};
    for (int t = 0; t < kTracks; ++t) {
        Track track;
        track.instrumentId = QString::fromLatin1(instruments[t]);
        track.humanize.enabled = false;
        MelodyBlock block;
        block.durationBeats = kSongBeats;
        for (int i = 0; i < int(kSongBeats * 4); ++i)
            block.notes.append({48 + (t * 3 + i) % 36, i * 0.25, 0.2, 90});
        track.melodyBlocks.append(block);
        song.tracks.append(track);
    }
    HarmonyBlock chords;
    for (int bar = 0; bar < int(kSongBeats / 4); ++bar) {
        HarmonyDegreeEvent chord;
        chord.degree = 1 + bar % 7;
        chord.startBeat = 0;
        chord.durationBeats = 4;
        chords.barIndex = bar;
        chords.events = {chord};
        song.harmonyTrack.blocks.append(chords);
    }
}

double percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    const size_t index = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[index];
}

void printCost(const char* what, std::vector<double> msecs)
{
    std::sort(msecs.begin(), msecs.end());
    std::printf("%-12s median %7.3f ms   max %7.3f ms   (%zu runs)\n", what,
                percentile(msecs, 0.5), msecs.back(), msecs.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    InstrumentLibrary instruments(dir.filePath(QStringLiteral("sf")));
    instruments.loadBuiltinGmInstruments();
    SoundfontPlayer player(SoundfontPlayer::Mode::OfflineRender);
    if (!player.loadGmBank(QStringLiteral(ZUREL_GM_BANK))) {
        std::fprintf(stderr, "cannot load %s\n", ZUREL_GM_BANK);
        return 1;
    }
    const int pumpMsecs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : kPumpMsecs;
    PlaybackEngine engine(&player, nullptr, &instruments);
    Project song;
    fillSong(song);
    engine.setProject(&song);

    // The same schedule the engine builds, to know which events each tick sent.
    const QList<ScheduledEvent> events = PlaybackSchedule::build(&song, nullptr, {}).events;
    std::printf("song: %d tracks, %.0f s, %lld scheduled events; render pump every %d ms\n",
                kTracks, kSongBeats * 60 / kBpm, qlonglong(events.size()), pumpMsecs);

    // Each tick emits the playhead right after sending what is due by it: an event sent at
    // that tick is late by the time between its beat and the tick's beat.
    std::vector<double> lateness;
    lateness.reserve(size_t(events.size()));
    qsizetype next = 0;
    const double msPerBeat = 60000.0 / kBpm;
    QObject::connect(&engine, &PlaybackEngine::playheadChanged, &engine, [&](double beat) {
        if (!engine.isPlaying())
            return;
        while (next < events.size() && events.at(next).beat <= beat + 1e-9) {
            lateness.push_back((beat - events.at(next).beat) * msPerBeat);
            ++next;
        }
    });

    // The render pump: as many frames as wall time asks for.
    QElapsedTimer wall;
    qint64 rendered = 0;
    std::vector<float> block;
    QTimer pump;
    pump.setTimerType(Qt::PreciseTimer);
    pump.setInterval(pumpMsecs);
    QObject::connect(&pump, &QTimer::timeout, &engine, [&] {
        const qint64 due = wall.nsecsElapsed() * 44100 / 1000000000 - rendered;
        if (due <= 0)
            return;
        block.resize(size_t(due) * 2);
        player.renderFloat(block.data(), int(due));
        rendered += due;
    });
    QObject::connect(&engine, &PlaybackEngine::playingChanged, &app, [&](bool playing) {
        if (!playing)
            app.quit();
    });

    wall.start();
    pump.start();
    engine.play(0);
    app.exec();
    pump.stop();

    std::sort(lateness.begin(), lateness.end());
    std::printf("sent %zu events in %.1f s, rendered %.1f s of audio\n", lateness.size(),
                wall.elapsed() / 1000.0, rendered / 44100.0);
    std::printf("lateness     median %6.3f ms   95th %6.3f ms   99th %6.3f ms   max %6.3f ms"
                "   (target: 99th within 8 ms)\n",
                percentile(lateness, 0.5), percentile(lateness, 0.95),
                percentile(lateness, 0.99), lateness.empty() ? 0.0 : lateness.back());

    // Costs on the same song, no voices.
    std::vector<double> play;
    std::vector<double> seek;
    std::vector<double> reschedule;
    QElapsedTimer timer;
    for (int i = 0; i < kCostRuns; ++i) {
        timer.start();
        engine.play(0);
        play.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        engine.setPlayheadBeat(60);
        seek.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        engine.rescheduleIfPlaying();
        reschedule.push_back(timer.nsecsElapsed() / 1e6);
        engine.stop();
    }
    printCost("play", play);
    printCost("seek", seek);
    printCost("reschedule", reschedule);
    std::printf("(target: play and seek under 20 ms)\n");
    return 0;
}
