// Times the song's JSON form and the snapshot undo on a large song:
// 13 tracks of 5,000 notes each, plus loop blocks, voice clips and a chord per bar.
#include "bench/timing/timing.h"
#include "zurel/model/project.h"
#include "zurel/model/undostack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kTracks = 13;
constexpr int kNotesPerTrack = 5000;
// Must divide kNotesPerTrack evenly, since the block count is an integer division. Here that gives
// 50 blocks a track and 65,000 notes in the song.
constexpr int kNotesPerBlock = 100;
constexpr int kRuns = 15;

// All values follow from the loop counters, including the humanize seeds 1000 to 1012, so each run
// of the program measures the same song.
void fillSong(Project& song)
{
    song.name = QStringLiteral("Canción de prueba");
    song.bpm = 96;
    for (int t = 0; t < kTracks; ++t) {
        Track track;
        track.name = QStringLiteral("Pista %1").arg(t + 1);
        track.instrumentId = QStringLiteral("gm_piano");
        track.humanize.seed = quint32(1000 + t);
        for (int b = 0; b < kNotesPerTrack / kNotesPerBlock; ++b) {
            MelodyBlock block;
            block.startBeat = b * 16.0;
            block.durationBeats = 16.0;
            for (int n = 0; n < kNotesPerBlock; ++n) {
                NoteEvent note;
                note.pitch = 48 + (n * 7 + t) % 36;
                // The last note of a block starts at 99 x 0.16 = 15.84 and ends at 15.99, just
                // inside the 16 beats of the block.
                note.startBeat = n * 0.16;
                note.durationBeats = 0.15;
                note.velocity = 60 + (n * 13) % 60;
                block.notes.append(note);
            }
            track.melodyBlocks.append(block);
        }
        for (int l = 0; l < 20; ++l) {
            LoopBlock loop;
            loop.startBeat = l * 8.0;
            loop.durationBeats = 8.0;
            loop.rhythmId = QStringLiteral("cumbia");
            loop.layerId = QStringLiteral("bajo");
            track.loopBlocks.append(loop);
        }
        song.tracks.append(track);
    }
    AudioTrack voice;
    voice.name = QStringLiteral("Voz");
    for (int c = 0; c < 10; ++c) {
        AudioClip clip;
        clip.audioFilePath = QStringLiteral("toma_%1.wav").arg(c);
        clip.offsetBeats = c * 32.0;
        clip.durationBeats = 16.0;
        voice.clips.append(clip);
    }
    song.audioTracks.append(voice);
    // 200 bars of 4 beats cover the same 800 beats as the 50 melody blocks. The third argument
    // cycles through 1 to 7: bar 6 passes 7 and bar 7 passes 1 again.
    for (int bar = 0; bar < 200; ++bar)
        song.harmonyTrack.insertEvent(bar * 4.0, 4.0, bar % 7 + 1, ChordExtension::Triad, 4.0);
}

double medianMs(const std::function<void()>& work)
{
    return benchtiming::measure(kRuns, [&](int) { work(); }).median;
}

// Reads glibc's count of allocated bytes. It covers the whole process, so it is useful as a
// difference between two readings.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Project song;
    fillSong(song);

    QByteArray text;
    // The text of the last run is kept, as the read timing below parses it.
    const double writeMs = medianMs([&] { text = QJsonDocument(song.toJson()).toJson(); });

    Project* read = nullptr;
    // fromJson hands back an object that the caller deletes. Each run frees the previous one
    // inside the timed part, and the last survives for the comparison.
    const double readMs = medianMs([&] {
        delete read;
        read = Project::fromJson(QJsonDocument::fromJson(text).object());
    });
    // The two songs are compared through their JSON, so a field that toJson does not write would
    // go unnoticed.
    const bool roundTrip = read->toJson() == song.toJson();
    delete read;

    // Each snapshot follows a one-note edit, as after a real edit step.
    UndoStack timedStack;
    timedStack.reset(song);
    int edit = 0;
    const double snapshotMs = medianMs([&] {
        // The pitch moves from 41 up to 55 over the 15 runs, so no snapshot sees the same song as
        // the one before.
        song.tracks[0].melodyBlocks[0].notes[0].pitch = 40 + (++edit % 40);
        timedStack.snapshot(song);
    });

    // Taken while the song, the text and timedStack are already allocated, so their memory cancels
    // out of the difference.
    const size_t before = heapInUse();
    {
        UndoStack stack;
        stack.reset(song);
        for (int i = 0; i < UndoStack::kMaxSnapshots; ++i) {
            // The edits go round the tracks, one note each time: i = 14 sets velocity 15 in track
            // 1. Successive snapshots therefore differ in a single track.
            song.tracks[i % kTracks].melodyBlocks[1].notes[1].velocity = 1 + i;
            stack.snapshot(song);
        }
        // Has to be read inside this scope, while the stack still holds its snapshots.
        const size_t after = heapInUse();
        std::printf("song: %d tracks x %d notes, project.json %.1f MiB, round trip %s\n", kTracks,
                    kNotesPerTrack, text.size() / 1048576.0, roundTrip ? "equal" : "DIFFERENT");
        std::printf("toJson + text:         %8.1f ms (median of %d)\n", writeMs, kRuns);
        std::printf("parse + fromJson:      %8.1f ms (median of %d)\n", readMs, kRuns);
        std::printf("UndoStack::snapshot:   %8.1f ms (median of %d)\n", snapshotMs, kRuns);
        // The 100 in the label is fixed text; the number of entries in brackets comes from the
        // stack itself.
        std::printf("100 snapshots held:    %8.1f MiB (%d entries, heap in use)\n",
                    (after - before) / 1048576.0, stack.count());
    }
    // The timings do not affect the exit code; a round trip that differs gives 1.
    return roundTrip ? 0 : 1;
}
