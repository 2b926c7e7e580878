// Times the arrangement timeline on a song of 13 tracks x 64 blocks and 256 chords in an
// 1100 x 400 arranger: a scene rebuild, one step of a block drag (model write, rebuild,
// repaint), one scroll step's repaint of grid, ruler and lane headers at zoom 0.2 and 1.0,
// and one playhead tick (line move, ruler repaint).
#include "bench/timing/timing.h"
#include "zurel/model/project.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/arrangerheadercolumn.h"
#include "zurel/views/timelineruler.h"
#include "zurel/views/trackarranger.h"

#include "testsupport/mouseinput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kTracks = 13;
constexpr int kBlocksPerTrack = 64;
constexpr int kChords = 256;

using benchtiming::Figures;
using benchtiming::measure;
using benchtiming::print;

// Six melody tracks, then seven accompaniment tracks; blocks of 2 beats every 4 beats, a
// chord on every beat of the first 64 bars.
void fillSong(Project& song)
{
    for (int t = 0; t < kTracks; ++t) {
        Track track;
        track.name = QStringLiteral("Pista %1").arg(t + 1);
        track.isAccompaniment = t >= 6;
        for (int b = 0; b < kBlocksPerTrack; ++b) {
            if (track.isAccompaniment) {
                LoopBlock block;
                block.startBeat = b * 4.0;
                block.durationBeats = 2.0;
                block.layerId = QStringLiteral("capa");
                track.loopBlocks.append(block);
            } else {
                MelodyBlock block;
                block.startBeat = b * 4.0;
                block.durationBeats = 2.0;
                for (int n = 0; n < 8; ++n)
                    block.notes.append({60 + n, n * 0.25, 0.25, 100});
                track.melodyBlocks.append(block);
            }
        }
        song.tracks.append(track);
    }
    for (int c = 0; c < kChords; ++c)
        song.harmonyTrack.insertEvent(c, 1.0, c % 7 + 1, ChordExtension::Triad, 4.0);
}

void repaintAll(TrackArranger& arranger)
{
    arranger.view->viewport()->repaint();
    arranger.ruler->repaint();
    arranger.header->repaint();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Project song;
    fillSong(song);
    TrackArranger arranger;
    arranger.resize(1100, 400);
    arranger.show();
    arranger.setContext(&song, nullptr, nullptr);
    QCoreApplication::processEvents();
    std::printf("arranger_bench: %d tracks x %d blocks, %d chords, %d scene items, %d x %d px\n",
                kTracks, kBlocksPerTrack, kChords, int(arranger.scene->items().size()),
                arranger.width(), arranger.height());

    // Between two rebuilds the event loop runs (and polishes the new items), as in the editor.
    print("rebuildScene",
          measure(40, [&](int) { arranger.rebuildScene(); },
                  [] { QCoreApplication::processEvents(); }),
          0);

    // A drag of the first melody block, back and forth by one beat per move.
    QWidget* viewport = arranger.view->viewport();
    const QPoint press = arranger.view->mapFromScene(QPointF(20, 65));
    testsupport::mousePress(viewport, press);
    print("drag move (write, rebuild, repaint)", measure(60, [&](int r) {
              testsupport::mouseMove(viewport, press + QPoint(r % 2 == 0 ? 32 : 0, 0),
                                     Qt::LeftButton);
              viewport->repaint();
          }),
          16);
    testsupport::mouseRelease(viewport, press);

    for (double zoom : {0.2, 1.0}) {
        arranger.zoomHorizontal(zoom / arranger.hZoom);
        QScrollBar* bar = arranger.view->horizontalScrollBar();
        bar->setValue(0);
        repaintAll(arranger);
        const int step = bar->singleStep() * 3;
        const QByteArray label = QStringLiteral("scroll step repaint at zoom %1").arg(zoom).toUtf8();
        print(label.constData(), measure(60, [&](int r) {
                  bar->setValue(bar->minimum() + (r % 20) * step);
                  repaintAll(arranger);
              }),
              16);
        print("  of which the grid", measure(30, [&](int) { viewport->repaint(); }), 0);
        print("  of which the ruler", measure(30, [&](int) { arranger.ruler->repaint(); }), 0);
        print("  of which the lane headers", measure(30, [&](int) { arranger.header->repaint(); }),
              0);
    }

    arranger.zoomHorizontal(1.0 / arranger.hZoom);
    arranger.view->horizontalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    // One tick of the 8 ms playback timer at 120 bpm moves the playhead by 1/64 beat.
    print("playhead tick (line move, ruler repaint)", measure(200, [&](int r) {
              arranger.updatePlayhead(1.0 + r / 64.0);
              QCoreApplication::processEvents();
          }),
          1);
    return 0;
}
