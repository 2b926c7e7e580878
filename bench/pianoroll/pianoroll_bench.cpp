// Times the piano roll on an active block of 5,000 notes, with and without 4 ghost tracks
// of 2,000: a scene rebuild, a repaint of a 1200 x 600 grid at zoom 1.0 and 0.2 (labels,
// hatching, chord tints, quarter-beat lines) and one Move step with 50 notes selected
// (write, rebuild, repaint). The peer is a bare scene of 5,000 plain rectangles in a plain
// view, rebuilt and painted the same way in the same run.
#include "bench/timing/timing.h"
#include "zurel/views/noteitem.h"
#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/pianorollgridview.h"

#include "zurel/model/project.h"

#include "testsupport/mouseinput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kActiveNotes = 5000;
constexpr int kGhostTracks = 4;
constexpr int kGhostNotes = 2000;
constexpr int kSelected = 50;
const QSize kGrid(1200, 600);

using benchtiming::Figures;
using benchtiming::measure;
using benchtiming::print;

// Four notes a beat, half a beat long, over 13 rows from pitch 60.
Track noteTrack(int count, int pitchOffset)
{
    Track track;
    track.humanize.enabled = false;
    MelodyBlock block;
    for (int i = 0; i < count; ++i) {
        NoteEvent note;
        note.pitch = 60 + (i * 5 + pitchOffset) % 13;
        note.startBeat = i * 0.25;
        note.durationBeats = 0.5;
        block.notes.append(note);
    }
    block.fitDurationToNotes(1.0);
    track.melodyBlocks.append(block);
    return track;
}

// A chord in every bar, degrees I to VII in turn, with sevenths.
void fillChords(Project& song)
{
    const int bars = song.barCount(8);
    for (int bar = 0; bar < bars; ++bar)
        song.harmonyTrack.insertEvent(bar * 4.0, 4.0, bar % 7 + 1, ChordExtension::Seventh, 4.0);
}

// Grows the canvas until its grid viewport is kGrid.
void sizeGrid(PianoRollCanvas& canvas)
{
    canvas.resize(kGrid + QSize(200, 120));
    canvas.show();
    QCoreApplication::processEvents();
    const QSize viewport = canvas.view->viewport()->size();
    canvas.resize(canvas.size() + kGrid - viewport);
    QCoreApplication::processEvents();
}

struct Peer
{
    Figures rebuild;
    Figures paint;
};

Peer bareScene()
{
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    view.resize(kGrid);
    view.show();
    QCoreApplication::processEvents();
    const auto build = [&] {
        // As the canvas does: polish first, or clearing unpolished items is quadratic.
        QCoreApplication::sendPostedEvents(&scene, QEvent::MetaCall);
        scene.clear();
        scene.setSceneRect(0, 0, 1250 * 64, 1168);
        for (int i = 0; i < kActiveNotes; ++i) {
            scene.addRect(QRectF(i * 16.0, (96 - (60 + i * 5 % 13)) * 16 + 1, 32, 14),
                          QPen(Qt::black), QBrush(Qt::green));
        }
    };
    Peer peer;
    peer.rebuild = measure(20, [&](int) { build(); });
    view.horizontalScrollBar()->setValue(0);
    view.verticalScrollBar()->setValue(300);
    peer.paint = measure(30, [&](int) { view.viewport()->repaint(); });
    return peer;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const Peer peer = bareScene();
    std::printf("peer: bare scene of %d rectangles, view %d x %d\n", kActiveNotes, kGrid.width(),
                kGrid.height());
    print("  rebuild", peer.rebuild);
    print("  repaint", peer.paint);

    for (bool ghosts : {false, true}) {
        Project song;
        song.tracks.append(noteTrack(kActiveNotes, 0));
        song.tracks.append(noteTrack(0, 0)); // an empty block to switch to
        QList<int> visible{0};
        if (ghosts) {
            for (int g = 1; g <= kGhostTracks; ++g) {
                song.tracks.append(noteTrack(kGhostNotes, g * 3));
                visible.append(g + 1);
            }
        }
        fillChords(song);
        PianoRollCanvas canvas;
        sizeGrid(canvas);
        canvas.setContext(&song, nullptr);
        canvas.setVisibleTracks(visible, 0);
        canvas.setSubdivisionLevel(GridSubdivisionLevel::Quarter);
        canvas.scrollToTopPitch(72, false);
        QWidget* viewport = canvas.view->viewport();
        std::printf("\n%s: active block of %d notes%s, grid %d x %d, %d scene items\n",
                    ghosts ? "with ghosts" : "without ghosts", kActiveNotes,
                    ghosts ? ", 4 ghost tracks of 2,000" : "", viewport->width(),
                    viewport->height(), int(canvas.scene->items().size()));

        const Figures rebuild = measure(20, [&](int) { canvas.rebuildScene(); });
        print("rebuildScene, nothing changed", rebuild);
        // Every note moved (an undo of a large paste, another block opened).
        MelodyBlock& active = song.tracks[0].melodyBlocks[0];
        const Figures rebuildAll = measure(20, [&](int r) {
            for (NoteEvent& note : active.notes)
                note.startBeat += r % 2 ? -1.0 : 1.0;
            canvas.rebuildScene();
        });
        print("rebuildScene, every note moved", rebuildAll);
        std::printf("  ratio to the peer's rebuild %.2f\n", rebuildAll.median / peer.rebuild.median);
        // Opening another block and coming back: every note item goes, then comes anew.
        const Figures reopen = measure(10, [&](int) {
            canvas.setActiveBlock(1, 0);
            canvas.setActiveBlock(0, 0);
        });
        print("open an empty block, then this one again", reopen);
        canvas.setVisibleTracks(visible, 0);
        for (double zoom : {1.0, 0.2}) {
            canvas.zoomHorizontal(zoom / canvas.hZoom);
            canvas.view->horizontalScrollBar()->setValue(0);
            const Figures paint = measure(30, [&](int) { viewport->repaint(); });
            char label[64];
            std::snprintf(label, sizeof label, "repaint at zoom %.1f", zoom);
            print(label, paint);
            std::printf("  ratio to the peer's repaint %.2f\n", paint.median / peer.paint.median);
        }

        // Hovering looks the note under the pointer up among all items (no scene index).
        const Figures hover = measure(100, [&](int r) {
            testsupport::mouseMove(viewport, QPoint(100 + r % 400, 100 + r % 300));
        });
        print("hover move (note lookup, cursor)", hover);

        // Move: 50 notes in view selected, the press on one of them, then steps.
        canvas.zoomHorizontal(1.0 / canvas.hZoom);
        canvas.view->horizontalScrollBar()->setValue(0);
        canvas.rebuildScene();
        QList<NoteItem*> inView;
        for (QGraphicsItem* item : canvas.scene->items(canvas.view->mapToScene(viewport->rect()))) {
            if (item->type() == NoteItem::Type)
                inView.append(static_cast<NoteItem*>(item));
        }
        for (int i = 0; i < kSelected && i < inView.size(); ++i)
            inView.at(i)->setSelected(true);
        const QPoint press = canvas.view->mapFromScene(inView.first()->rect().center()
                                                       - QPointF(8, 0));
        testsupport::mousePress(viewport, press);
        if (canvas.view->mode != NoteDragMode::Move || canvas.view->dragOriginals.size() != kSelected)
            std::printf("(the press did not start a move of %d notes)\n", kSelected);
        const Figures move = measure(40, [&](int r) {
            testsupport::mouseMove(viewport, press + QPoint(16 + 16 * (r % 8), 0), Qt::LeftButton);
            viewport->repaint();
        });
        testsupport::mouseRelease(viewport, press);
        print("Move step, 50 notes selected", move);
        const double target = ghosts ? 33.0 : 16.0;
        std::printf("  target %.0f ms: %s\n", target, move.median <= target ? "met" : "MISSED");
    }
    return 0;
}
