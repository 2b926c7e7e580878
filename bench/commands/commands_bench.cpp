// The editor commands' edit step on large songs: 13 tracks of 2,000 and of 5,000 notes.
// First the undo history alone: one snapshot after a one-note edit, the first snapshot
// after an undo, and the memory of one snapshot against that of 100 snapshots after
// one-note edits. Then the real window (offscreen) with the song open and the views
// bound: a loop placed at the playhead (its whole edit step, and with the repaint that
// follows), stopped and playing, and the same snapshot and memory figures. While playing,
// the engine's share of an edit (after a loop placed, with nothing changed, after a chord
// changed) against the 8 ms tick, the whole render and sort a full rebuild pays, and a start.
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
    std::sort(afterUndo.begin(), afterUndo.end());
    const double afterUndoMs = afterUndo[afterUndo.size() / 2];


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
    const double stoppedMs = medianMs(placeLoop);
    const double stoppedPaintMs = medianMs(placeAndPaint);
    window.engine->play(0);
    const bool playing = window.engine->isPlaying();
    const double playingMs = medianMs(placeLoop);
    // Where the playing step's extra time goes: the engine's part of the step, then the
    // whole song render and its sort into a schedule, which a full rebuild pays each time.
    const auto refresh = [&] {
        window.engine->refreshChannels();
        window.engine->rescheduleIfPlaying();
    };
    const double unchangedMs = medianMs(refresh);
    Track& bass = window.project->tracks.last();
    const double refreshMs = benchtiming::measure(kRuns, [&](int) { refresh(); }, [&] {
        LoopBlock loop = bassLoop();
        loop.startBeat = 0;
        bass.loopBlocks.append(loop);
    }).median;
    const int rendered = window.engine->renderedTrackCount();
    // A chord changes what every loop plays: every track is rendered again.
    HarmonyDegreeEvent& chord = window.project->harmonyTrack.blocks.first().events.first();
    const double chordMs = benchtiming::measure(kRuns, [&](int) { refresh(); }, [&] {
        chord.degree = chord.degree % 7 + 1;
    }).median;
    const int chordRendered = window.engine->renderedTrackCount();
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
                " (target <= 16 at 2,000), %6.1f ms with the repaint, %6.1f ms playing%s |"
                " snapshot %5.2f ms | one snapshot %6.1f MiB, 100 snapshots %6.1f MiB = %.2fx\n",
                kTracks, notesPerTrack, stoppedMs, stoppedPaintMs, playingMs,
                playing ? "" : " (the engine did not start: no synthesiser)", snapshotMs, memory.oneMiB,
                memory.hundredMiB, memory.hundredMiB / memory.oneMiB);
    std::printf("  while playing, the engine's refresh: after a loop placed %6.2f ms (%d track"
                " rendered again; target <= %d, one tick of the playback timer), with nothing"
                " changed %6.2f ms, after a chord changed %6.2f ms (%d tracks); a full rebuild's render %6.2f ms and sort %6.2f ms of %lld"
                " events | a start %6.2f ms, the schedule built whole %6.2f ms\n",
                refreshMs, rendered, kTickMsecs, unchangedMs, chordMs, chordRendered, renderMs, sortMs,
                qlonglong(whole.events.size()), startMs, buildMs);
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
