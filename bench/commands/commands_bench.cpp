// The undo history on large songs: 13 tracks of 2,000 and of 5,000 notes. Prints the time
// of one snapshot after a one-note edit, the first snapshot after an undo, and the memory
// of one snapshot against that of 100 snapshots taken after one-note edits.
#include "zurel/model/project.h"
#include "zurel/model/undostack.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kTracks = 13;
constexpr int kRuns = 21;

// Blocks of `notesPerBlock` sixteenths, one after the other, with a loop per 8 bars.
void fillSong(Project& song, int notesPerTrack, int notesPerBlock)
{
    song.name = QStringLiteral("Canción grande");
    for (int t = 0; t < kTracks; ++t) {
        Track track;
        track.name = QStringLiteral("Zurel %1").arg(t + 1);
        track.instrumentId = QStringLiteral("gm_piano");
        for (int first = 0; first < notesPerTrack; first += notesPerBlock) {
            MelodyBlock block;
            block.startBeat = first * 0.25;
            block.durationBeats = notesPerBlock * 0.25;
            for (int n = 0; n < notesPerBlock; ++n)
                block.notes.append({48 + (n * 7 + t) % 36, n * 0.25, 0.2, 60 + (n * 13) % 60});
            track.melodyBlocks.append(block);
        }
        for (int bar = 0; bar < notesPerTrack / 16; bar += 8)
            track.loopBlocks.append({bar * 4.0, 32.0, QStringLiteral("cumbia"),
                                     QStringLiteral("bajo"), LoopSection::Normal, 1});
        song.tracks.append(track);
    }
    for (int bar = 0; bar < notesPerTrack / 16; ++bar)
        song.harmonyTrack.insertEvent(bar * 4.0, 4.0, bar % 7 + 1, ChordExtension::Triad, 4.0);
}

double medianMs(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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

void measure(int notesPerTrack, int notesPerBlock)
{
    Project song;
    fillSong(song, notesPerTrack, notesPerBlock);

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

    const double beforeOne = heapMiB();
    const QJsonObject one = song.toJson();
    const double oneMiB = heapMiB() - beforeOne;

    const double beforeHundred = heapMiB();
    double hundredMiB = 0;
    {
        UndoStack stack;
        stack.reset(song);
        for (int i = 0; stack.count() < UndoStack::kMaxSnapshots; ++i) {
            noteOf(song, i).velocity = 1 + (noteOf(song, i).velocity + 1) % 126;
            stack.snapshot(song);
        }
        hundredMiB = heapMiB() - beforeHundred;
    }

    std::printf("%d x %5d notes, blocks of %4d: toJson %6.1f ms | snapshot %5.2f ms (target <= 10"
                " at 5,000), after an undo %5.2f ms | one snapshot %6.1f MiB, 100 snapshots %6.1f"
                " MiB = %.2fx (target <= 3x)\n",
                kTracks, notesPerTrack, notesPerBlock, toJsonMs, snapshotMs, afterUndoMs, oneMiB,
                hundredMiB, hundredMiB / oneMiB);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("UndoStack, medians of %d runs, memory as heap in use\n", kRuns);
    measure(2000, 100);
    measure(5000, 100);
    measure(5000, 5000);
    return 0;
}
