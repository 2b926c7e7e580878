// The editor commands' edit step on large songs: 13 tracks of 2,000 and of 5,000 notes.
// First the undo history alone: one snapshot after a one-note edit, the first snapshot
// after an undo, and the memory of one snapshot against that of 100 snapshots after
// one-note edits. Then the real window (offscreen) with the song open and the views
// bound: a loop placed at the playhead (its whole edit step, and with the repaint that
// follows), stopped and playing, and the same snapshot and memory figures. While playing,
// the engine's share of an edit (after a loop placed, with nothing changed, after a chord
// changed), rendered on the GUI thread or in the background, against the 8 ms tick, the
// whole render and sort a full rebuild pays, and a start.
#include "bench/songs/largesong.h"
#include "bench/timing/timing.h"
#include "zurel/app/editorservices.h"
#include "zurel/app/mainwindow.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/audio/playbackschedule.h"
#include "zurel/audio/songrender/songrender.h"
#include "zurel/app/projectstorageprovider.h"
#include "zurel/model/project.h"
#include "zurel/model/undostack.h"
#include "zurel/views/trackarranger.h"

#include "testsupport/copyfolder.h"
#include "testsupport/temporaryhome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kTracks = benchsongs::kLargeSongTracks;
constexpr int kRuns = 21;
constexpr int kTickMsecs = 8; // the playback timer's interval

double medianMs(const std::function<void()>& work)
{
    return benchtiming::measure(kRuns, [&](int) { work(); }).median;
}

// An edit step as a user makes it: the events the last step posted (the scene's polish, the
// repaint, the playback ticks) are handled before it, untimed, as the event loop does
// between two edits. Steps run back to back without them pile up work no user meets.
double stepMs(const std::function<void()>& step)
{
    return benchtiming::measure(kRuns, [&](int) { step(); },
                                [] { QApplication::processEvents(); }).median;
}

double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The engine's part of an edit step while playing.
struct EngineShare
{
    double inlineMs = 0;     // rendered on the GUI thread
    double backgroundMs = 0; // the GUI thread's part of a render in the background
    double readyMs = 0;      // from the call until the new schedule plays
    int rendered = 0;        // note tracks rendered again
};

double heapMiB()
{
    return mallinfo2().uordblks / 1048576.0;
}

NoteEvent& noteOf(Project& song, int edit)
{
    Track& track = song.tracks[edit % kTracks];
    MelodyBlock& block = track.melodyBlocks[(edit / kTracks) % track.melodyBlocks.size()];
    return block.notes[edit % block.notes.size()];
}

struct SnapshotMemory
{
    double oneMiB = 0;     // the song's JSON alone
    double hundredMiB = 0; // a history of 100 snapshots after one-note edits
};

SnapshotMemory snapshotMemory(Project& song)
{
    SnapshotMemory memory;
    const double beforeOne = heapMiB();
    const QJsonObject one = song.toJson();
    memory.oneMiB = heapMiB() - beforeOne;
    const double beforeHundred = heapMiB();
    UndoStack stack;
    stack.reset(song);
    for (int i = 0; stack.count() < UndoStack::kMaxSnapshots; ++i) {
        noteOf(song, i).velocity = 1 + (noteOf(song, i).velocity + 1) % 126;
        stack.snapshot(song);
    }
    memory.hundredMiB = heapMiB() - beforeHundred;
    return memory;
}

void measure(int notesPerTrack, int notesPerBlock)
{
    Project song;
    benchsongs::fillLargeSong(song, notesPerTrack, notesPerBlock);

    const double toJsonMs = medianMs([&] { song.toJson(); });
    UndoStack timed;
    timed.reset(song);
    int edit = 0;
    const double snapshotMs = medianMs([&] {
        ++edit;
        noteOf(song, edit).velocity = 1 + edit % 127;
        timed.snapshot(song);
    });
    // Undo loads a new copy of the song; the first edit after it is compared note by note.
    std::vector<double> afterUndo;
    for (int i = 0; i < kRuns; ++i) {
        song.loadJson(timed.undo(song));
        ++edit;
        noteOf(song, edit).pitch = edit % 128;
        QElapsedTimer timer;
        timer.start();
        timed.snapshot(song);
        afterUndo.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double afterUndoMs = medianOf(afterUndo);


    const SnapshotMemory memory = snapshotMemory(song);

    std::printf("%d x %5d notes, blocks of %4d: toJson %6.1f ms | snapshot %5.2f ms (target <= 10"
                " at 5,000), after an undo %5.2f ms | one snapshot %6.1f MiB, 100 snapshots %6.1f"
                " MiB = %.2fx (target <= 3x)\n",
                kTracks, notesPerTrack, notesPerBlock, toJsonMs, snapshotMs, afterUndoMs, memory.oneMiB,
                memory.hundredMiB, memory.hundredMiB / memory.oneMiB);
}

LoopBlock bassLoop()
{
    return {-1, 8.0, QStringLiteral("tropical_cumbia"), QStringLiteral("tropical_cumbia_bajo"),
            LoopSection::Normal, 2};
}

// The window with the song opened from the store, as a user opens it.
void measureWindow(EditorServices& services, int notesPerTrack)
{
    MainWindow window(services);
    Project song;
    benchsongs::fillLargeSong(song, notesPerTrack, 100);
    const QString id = QStringLiteral("grande");
    window.storage->saveProject(id, song);
    window.openProject(id);
    window.show();
    QApplication::processEvents();

    const auto placeLoop = [&] {
        window.handleLoopChosen(bassLoop(), QStringLiteral("gm_bajo"), QStringLiteral("Cumbia · Bajo"));
    };
    const auto placeAndPaint = [&] {
        placeLoop();
        QApplication::processEvents();
    };
    // A chord typed at the playhead, as the chord letters do: every track follows it.
    int degree = 0;
    const auto changeChord = [&] {
        degree = degree % 7 + 1;
        window.arranger->insertHarmonyAtPlayhead(degree, ChordExtension::Triad);
    };
    const double stoppedMs = stepMs(placeLoop);
    const double stoppedPaintMs = stepMs(placeAndPaint);
    const double chordStoppedMs = stepMs(changeChord);
    window.engine->play(0);
    const bool playing = window.engine->isPlaying();
    const double playingMs = stepMs(placeLoop);
    const double chordPlayingMs = stepMs(changeChord);
    // The engine's part of the step, after each kind of edit: rendered on the GUI thread
    // (rescheduleIfPlaying), and in the background: its GUI-thread part and the time until
    // the new schedule plays.
    const auto engineShare = [&](const std::function<void()>& edit) {
        EngineShare share;
        share.inlineMs = benchtiming::measure(kRuns, [&](int) {
            window.engine->refreshChannels();
            window.engine->rescheduleIfPlaying();
        }, edit).median;
        share.rendered = window.engine->renderedTrackCount();
        std::vector<double> gui;
        std::vector<double> ready;
        for (int i = 0; i < kRuns; ++i) {
            edit();
            QElapsedTimer timer;
            timer.start();
            window.engine->refreshChannels();
            window.engine->rescheduleInBackground();
            gui.push_back(timer.nsecsElapsed() / 1e6);
            while (window.engine->isRescheduling())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ready.push_back(timer.nsecsElapsed() / 1e6);
        }
        share.backgroundMs = medianOf(gui);
        share.readyMs = medianOf(ready);
        return share;
    };
    const EngineShare unchanged = engineShare([] {});
    Track& bass = window.project->tracks.last();
    const EngineShare loopShare = engineShare([&] {
        LoopBlock loop = bassLoop();
        loop.startBeat = 0;
        bass.loopBlocks.append(loop);
    });
    // A chord changes what every loop plays: every track is rendered again.
    HarmonyDegreeEvent& chord = window.project->harmonyTrack.blocks.first().events.first();
    const EngineShare chordShare = engineShare([&] { chord.degree = chord.degree % 7 + 1; });
    // A start renders every track: against the song's schedule built whole.
    const double startMs = medianMs([&] { window.engine->play(0); });
    const double buildMs = medianMs(
        [&] { PlaybackSchedule::build(window.project, window.loops, {}); });
    RenderedSong whole;
    SongRenderOptions liveOptions;
    liveOptions.preview = true;
    const double renderMs = medianMs([&] {
        whole = songrender::render(*window.project, window.loops, nullptr, liveOptions);
    });
    const double sortMs = medianMs([&] { PlaybackSchedule::fromSong(whole); });
    window.engine->stop();

    Project& live = *window.project;
    int edit = 0;
    const double snapshotMs = medianMs([&] {
        ++edit;
        noteOf(live, edit).velocity = 1 + edit % 127;
        window.undoStack->snapshot(live);
    });

    const SnapshotMemory memory = snapshotMemory(live);

    std::printf("window, %d x %5d notes, views bound: placed loop's edit step %6.1f ms stopped"
                " (target <= 16 at 2,000), %6.1f ms with the repaint, %6.1f ms playing%s"
                " (target <= 8); a chord's edit step %6.1f ms stopped, %6.1f ms playing (target <= 8) |"
                " snapshot %5.2f ms | one snapshot %6.1f MiB, 100 snapshots %6.1f MiB = %.2fx\n",
                kTracks, notesPerTrack, stoppedMs, stoppedPaintMs, playingMs,
                playing ? "" : " (the engine did not start: no synthesiser)", chordStoppedMs,
                chordPlayingMs, snapshotMs, memory.oneMiB,
                memory.hundredMiB, memory.hundredMiB / memory.oneMiB);
    const auto printShare = [](const char* after, const EngineShare& share) {
        std::printf("    after %-18s %2d tracks rendered: %6.2f ms rendered on the GUI thread,"
                    " in the background %5.2f ms on the GUI thread (target <= %d, one tick of"
                    " the playback timer), playing after %6.2f ms\n",
                    after, share.rendered, share.inlineMs, share.backgroundMs, kTickMsecs,
                    share.readyMs);
    };
    std::printf("  while playing, the engine's refresh:\n");
    printShare("a loop placed", loopShare);
    printShare("nothing changed", unchanged);
    printShare("a chord changed", chordShare);
    std::printf("    a full rebuild's render %6.2f ms and sort %6.2f ms of %lld events | a start"
                " %6.2f ms, the schedule built whole %6.2f ms\n",
                renderMs, sortMs, qlonglong(whole.events.size()), startMs, buildMs);
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::TemporaryHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Zurel"));

    std::printf("UndoStack, medians of %d runs, memory as heap in use\n", kRuns);
    measure(2000, 100);
    measure(5000, 100);
    measure(5000, 5000);

    // A copy of the staged content, whose manifest the loop library rewrites.
    QTemporaryDir folder;
    const QString staged = QStringLiteral(ZUREL_STAGED_RESOURCES_DIR);
    const QString resources = folder.path() + QStringLiteral("/resources");
    if (!testsupport::copyFolder(staged + QStringLiteral("/loops"), resources + QStringLiteral("/loops"))
        || !QDir().mkpath(resources + QStringLiteral("/soundfonts"))
        || !QFile::link(QFileInfo(staged + QStringLiteral("/soundfonts/zurel_bank_gm.sf2")).canonicalFilePath(),
                        resources + QStringLiteral("/soundfonts/zurel_bank_gm.sf2"))) {
        std::fprintf(stderr, "cannot stage the resources\n");
        return 1;
    }
    EditorServices services(resources);
    services.loadBank();
    measureWindow(services, 2000);
    measureWindow(services, 5000);
    return 0;
}
