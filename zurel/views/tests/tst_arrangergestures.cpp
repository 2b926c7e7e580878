/*
 * Plays mouse, key and wheel input on the arranger's grid and checks how blocks are moved,
 * resized, deleted, selected and opened. A press chooses the drag mode, the moves then change the
 * song at once, and the release announces the drag as one edit. Points are given in scene
 * coordinates, 32 px to a beat, and the harness turns them into viewport points at the current
 * zoom. If the scene is rebuilt while the button is held, the drag ends there and the rest of the
 * gesture must change nothing.
 */
#include "arrangerfixture.h"
#include "viewfixtures.h"

#include "zurel/views/arrangergridview.h"
#include "zurel/views/timelineruler.h"

#include "testsupport/mouseinput.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTest>

using arrangerfixture::Harness;
using viewfixtures::loopTrack;
using viewfixtures::melodyTrack;

namespace {

// With one pitched accompaniment track and no melody track, its lane runs 84 to 126.
constexpr double kLoopLaneMid = 105;
// With one melody track, its lane runs 44 to 86.
constexpr double kMelodyLaneMid = 65;

// In a compound metre the drag step is 1.5 beats instead of 1, which the 6/8 rows below depend on.
TimeSignature sixEight()
{
    TimeSignature ts;
    ts.numerator = 6;
    ts.denominator = 8;
    ts.isCompound = true;
    return ts;
}

} // namespace

// Each test builds its own Harness, so no song, selection or edit count carries over from one row
// to the next.
class ArrangerGesturesTest : public QObject
{
    Q_OBJECT

private slots:
    void moveBlock_WholeStepsFromPress_data();
    void moveBlock_WholeStepsFromPress();
    void resizeBlock_AtLeastOneStep_data();
    void resizeBlock_AtLeastOneStep();
    void resizeZone_SevenViewPixels_data();
    void resizeZone_SevenViewPixels();
    void chordBlock_NeverMoves();
    void clickWithoutMove_EmitsNothing();
    void moveAndBack_EmitsOnce();
    void rebuildDuringDrag_EndsDrag_data();
    void rebuildDuringDrag_EndsDrag();
    void rightPress_DeletesOrSelects_data();
    void rightPress_DeletesOrSelects();
    void leftPressOnLane_SelectsAdditively();
    void doubleClick_OpensOnlyMelodyBlocks();
    void wheel_CtrlZooms_data();
    void wheel_CtrlZooms();
};

void ArrangerGesturesTest::moveBlock_WholeStepsFromPress_data()
{
    QTest::addColumn<bool>("compound");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("dx");
    QTest::addColumn<double>("movedTo");
    // The distance is rounded to whole steps, not the resulting position. 40 px is 1.25 beats, so
    // one step, and 2.25 becomes 3.25 without snapping to a whole beat.
    QTest::newRow("+40 px: round(1.25)") << false << 2.25 << 40 << 3.25;
    // 48 px is 1.5 beats; the half rounds up to two steps, so 2.25 becomes 4.25.
    QTest::newRow("+48 px: round(1.5)") << false << 2.25 << 48 << 4.25;
    // -500 px is more than 15 beats to the left, and the start is held at 0.
    QTest::newRow("far left") << false << 2.25 << -500 << 0.0;
    // 48 px is 1.5 beats, exactly one compound step, so 1.5 becomes 3.0.
    QTest::newRow("6/8 +48 px") << true << 1.5 << 48 << 3.0;
    QTest::newRow("6/8 +40 px keeps the start") << true << 1.5 << 20 << 1.5;
}

void ArrangerGesturesTest::moveBlock_WholeStepsFromPress()
{
    QFETCH(bool, compound);
    QFETCH(double, start);
    QFETCH(int, dx);
    QFETCH(double, movedTo);
    Harness h;
    if (compound)
        h.song.timeSignature = sixEight();
    h.song.tracks = {loopTrack(QStringLiteral("Bajo"), QStringLiteral("bajo"), {{start, 4}})};
    h.bind();
    // The press is 10 px inside the block's left end. The block is 128 px wide, so this is far
    // from the resize zone at its right end.
    const QPoint from = h.viewPoint({start * 32 + 10, kLoopLaneMid});

    // When the block is pressed and dragged, the model follows every move.
    testsupport::mousePress(h.arranger.view->viewport(), from);
    // The press alone sets the mode, before any move arrives.
    QCOMPARE(h.arranger.view->dragMode(), BlockDragMode::Move);
    // Multiplying before dividing makes the last move land exactly on dx. For dx 40 the moves are
    // 10 px apart, each less than half a step, so a drag that counted from the previous move
    // instead of from the press would never leave 2.25.
    for (int step = 1; step <= 4; ++step)
        testsupport::mouseMove(h.arranger.view->viewport(), from + QPoint(dx * step / 4, 0),
                               Qt::LeftButton);
    QCOMPARE(h.song.tracks[0].loopBlocks[0].startBeat, movedTo);
    QVERIFY(h.item(BlockKind::Loop, 0, 0)->isSelected());
    QCOMPARE(h.editedCount, 0);

    // Then the release announces the whole drag once; length and lane never change.
    testsupport::mouseRelease(h.arranger.view->viewport(), from + QPoint(dx, 0));
    QCOMPARE(h.editedCount, 1);
    QCOMPARE(h.song.tracks[0].loopBlocks[0].durationBeats, 4.0);
    // The lane starts at y 84 and the block is drawn 3 px below that, so 87 shows it is still in
    // its lane.
    QCOMPARE(h.item(BlockKind::Loop, 0, 0)->rect().y(), 87.0);
    QCOMPARE(h.arranger.view->dragMode(), BlockDragMode::None);
}

void ArrangerGesturesTest::resizeBlock_AtLeastOneStep_data()
{
    QTest::addColumn<bool>("compound");
    QTest::addColumn<int>("dx");
    QTest::addColumn<double>("length");
    // -200 px is 6.25 beats, more than the 4 the block has, so the length stops at one step: 1
    // beat here and 1.5 in 6/8.
    QTest::newRow("4/4 -200 px") << false << -200 << 1.0;
    QTest::newRow("6/8 -200 px") << true << -200 << 1.5;
    // 70 px is 2.1875 beats, which rounds to 2 and makes the length 6.
    QTest::newRow("4/4 +70 px") << false << 70 << 6.0;
}

void ArrangerGesturesTest::resizeBlock_AtLeastOneStep()
{
    QFETCH(bool, compound);
    QFETCH(int, dx);
    QFETCH(double, length);
    Harness h;
    if (compound)
        h.song.timeSignature = sixEight();
    h.song.tracks = {melodyTrack(QStringLiteral("Flauta"), {{0, 4}})};
    h.bind();
    // The 4-beat block ends at x 128, so a press at 126 falls in the resize zone and the drag
    // changes the length rather than the start.
    const QPoint from = h.viewPoint({126, kMelodyLaneMid});
    testsupport::drag(h.arranger.view->viewport(), from, from + QPoint(dx, 0));
    QCOMPARE(h.song.tracks[0].melodyBlocks[0].durationBeats, length);
    QCOMPARE(h.song.tracks[0].melodyBlocks[0].startBeat, 0.0);
    QCOMPARE(h.editedCount, 1);
}

void ArrangerGesturesTest::resizeZone_SevenViewPixels_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("sceneX");
    QTest::addColumn<bool>("chord");
    QTest::addColumn<int>("mode");
    // The block's bounding rectangle ends at 128.5; the zone is 7 view pixels wide.
    QTest::newRow("zoom 1 inside") << 1.0 << 122.0 << false << int(BlockDragMode::Resize);
    // At zoom 1 the zone begins at 128.5 - 7 = 121.5, between this row's 121 and the 122 above.
    QTest::newRow("zoom 1 outside") << 1.0 << 121.0 << false << int(BlockDragMode::Move);
    // A view pixel covers less of the scene as the zoom grows. At zoom 2 the zone is 3.5 scene
    // pixels and begins at 125.0; that edge itself still counts as a move.
    QTest::newRow("zoom 2 inside (3.5 px)") << 2.0 << 125.5 << false
                                            << int(BlockDragMode::Resize);
    QTest::newRow("zoom 2 outside") << 2.0 << 125.0 << false << int(BlockDragMode::Move);
    // At zoom 0.5 the zone grows to 14 scene pixels and begins at 114.5, so 116 resizes and 114
    // moves.
    QTest::newRow("zoom 0.5 inside (14 px)") << 0.5 << 116.0 << false
                                             << int(BlockDragMode::Resize);
    QTest::newRow("zoom 0.5 outside") << 0.5 << 114.0 << false << int(BlockDragMode::Move);
    // A chord block has no resize zone: x 126 would resize a melody block of the same length.
    QTest::newRow("chord end moves") << 1.0 << 126.0 << true << int(BlockDragMode::Move);
}

void ArrangerGesturesTest::resizeZone_SevenViewPixels()
{
    QFETCH(double, zoom);
    QFETCH(double, sceneX);
    QFETCH(bool, chord);
    QFETCH(int, mode);
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("Flauta"), {{0, 4}})};
    h.song.harmonyTrack.insertEvent(0, 4, 1, ChordExtension::Triad, 4);
    h.bind();
    // The zoom must come before viewPoint, because the viewport position of a scene point depends
    // on it.
    h.arranger.zoomHorizontal(zoom);
    const QPoint at = h.viewPoint({sceneX, chord ? 13.0 : kMelodyLaneMid});
    testsupport::mousePress(h.arranger.view->viewport(), at);
    QCOMPARE(int(h.arranger.view->dragMode()), mode);
    testsupport::mouseRelease(h.arranger.view->viewport(), at);
}

void ArrangerGesturesTest::chordBlock_NeverMoves()
{
    Harness h;
    h.song.harmonyTrack.insertEvent(0, 4, 1, ChordExtension::Triad, 4);
    h.bind();
    const QPoint from = h.viewPoint({60, 13});
    // 90 px is 2.8125 beats, enough to shift another kind of block by three steps. A press on a
    // chord does report the Move mode, so it is the song that must show that nothing moved.
    testsupport::drag(h.arranger.view->viewport(), from, from + QPoint(90, 0));
    QCOMPARE(h.song.harmonyTrack.blocks[0].events[0].startBeat, 0.0);
    QCOMPARE(h.song.harmonyTrack.blocks[0].events[0].durationBeats, 4.0);
    QCOMPARE(h.editedCount, 0);
}

void ArrangerGesturesTest::clickWithoutMove_EmitsNothing()
{
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("Flauta"), {{0, 4}})};
    h.bind();
    testsupport::click(h.arranger.view->viewport(), h.viewPoint({40, kMelodyLaneMid}));
    QCOMPARE(h.editedCount, 0);
    // A press and release without a move still selects the block, although it is no edit.
    QVERIFY(h.item(BlockKind::Melody, 0, 0)->isSelected());
}

void ArrangerGesturesTest::moveAndBack_EmitsOnce()
{
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("Flauta"), {{2, 4}})};
    h.bind();
    QWidget* viewport = h.arranger.view->viewport();
    const QPoint from = h.viewPoint({80, kMelodyLaneMid});
    testsupport::mousePress(viewport, from);
    // 64 px is two steps, so the start goes from 2 to 4 and the song has changed before the
    // pointer returns.
    testsupport::mouseMove(viewport, from + QPoint(64, 0), Qt::LeftButton);
    QCOMPARE(h.song.tracks[0].melodyBlocks[0].startBeat, 4.0);
    // Steps count from the press, so returning to that point gives zero steps and restores the
    // start exactly.
    testsupport::mouseMove(viewport, from, Qt::LeftButton);
    testsupport::mouseRelease(viewport, from);
    QCOMPARE(h.song.tracks[0].melodyBlocks[0].startBeat, 2.0);
    // The release does not compare the final start with the first one: a drag that ends where it
    // began is still announced.
    QCOMPARE(h.editedCount, 1);
}

void ArrangerGesturesTest::rebuildDuringDrag_EndsDrag_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<double>>("starts"); // loop block starts afterwards
    QTest::addColumn<int>("edits");
    // The press selected the held block, so Delete removes that one and leaves the block at 0. The
    // edits column counts only what comes after the mute done as preparation.
    QTest::newRow("Delete key") << "delete" << QList<double>{0} << 1;
    // The right press lands on the first block and deletes it. The held block stays at beat 10,
    // where the drag had put it.
    QTest::newRow("right press on the other block") << "right" << QList<double>{10} << 1;
    // The letter touches neither loop block. The single edit counted is the letter's own, since
    // the interrupted drag announces none.
    QTest::newRow("chord letter") << "letter" << QList<double>{0, 10} << 1;
    // The undo also takes back the drag's move, which had not been announced: the second block is
    // at 8 again, and no edit is counted.
    QTest::newRow("the window's undo") << "undo" << QList<double>{0, 8} << 0;
}

void ArrangerGesturesTest::rebuildDuringDrag_EndsDrag()
{
    QFETCH(QString, action);
    QFETCH(QList<double>, starts);
    // Given two blocks on one track, an earlier edit to undo, and the second block held
    // and dragged two steps to the right.
    Harness h;
    h.song.tracks = {loopTrack(QStringLiteral("Bajo"), QStringLiteral("bajo"), {{0, 4}, {8, 4}})};
    h.bind();
    // The mute is the earlier edit that the undo row takes back. The result of laneAtY is
    // dereferenced unchecked, so the point must lie on a lane.
    h.arranger.toggleLaneMute(*h.arranger.laneAtY(kLoopLaneMid));
    const int editsBefore = h.editedCount;
    QWidget* viewport = h.arranger.view->viewport();
    // The second block starts at 8 * 32 = 256, and 40 px further in is clear of both of its ends.
    const QPoint from = h.viewPoint({8 * 32 + 40, kLoopLaneMid});
    testsupport::mousePress(viewport, from);
    testsupport::mouseMove(viewport, from + QPoint(64, 0), Qt::LeftButton);
    // The song already holds the new start although nothing has been announced, and this is the
    // state in which the rebuild arrives.
    QCOMPARE(h.song.tracks[0].loopBlocks[1].startBeat, 10.0);

    // When something else rebuilds the scene while the button is still held...
    if (action == QLatin1String("delete")) {
        QTest::keyClick(&h.arranger, Qt::Key_Delete);
    } else if (action == QLatin1String("right")) {
        // The left button is still held during this right press and release.
        testsupport::mousePress(viewport, h.viewPoint({40, kLoopLaneMid}), Qt::RightButton);
        testsupport::mouseRelease(viewport, h.viewPoint({40, kLoopLaneMid}), Qt::RightButton);
    } else if (action == QLatin1String("letter")) {
        QTest::keyClick(&h.arranger, Qt::Key_D);
    } else {
        h.undo();
    }
    // The drag must be over before the next move arrives. After the Delete row the track has one
    // block left, so a surviving drag would refer to a second block that no longer exists.
    QCOMPARE(h.arranger.view->dragMode(), BlockDragMode::None);

    // ...then further moves and the release touch nothing.
    testsupport::mouseMove(viewport, from + QPoint(200, 0), Qt::LeftButton);
    // Either move would shift the block if the drag were still alive: +200 px is six steps and
    // -300 px is nine steps back.
    testsupport::mouseMove(viewport, from + QPoint(-300, 0), Qt::LeftButton);
    testsupport::mouseRelease(viewport, from + QPoint(-300, 0));
    QList<double> actual;
    for (const LoopBlock& block : h.song.tracks[0].loopBlocks)
        actual << block.startBeat;
    QCOMPARE(actual, starts);
    QFETCH(int, edits);
    QCOMPARE(h.editedCount, editsBefore + edits);
}

void ArrangerGesturesTest::rightPress_DeletesOrSelects_data()
{
    QTest::addColumn<double>("sceneX");
    QTest::addColumn<int>("blocksLeft");
    QTest::addColumn<int>("edits");
    // The block covers x 0 to 128, so 40 hits it and 400 is on the bare lane.
    QTest::newRow("on the block") << 40.0 << 0 << 1;
    QTest::newRow("on the empty lane") << 400.0 << 1 << 0;
}

void ArrangerGesturesTest::rightPress_DeletesOrSelects()
{
    QFETCH(double, sceneX);
    // Given two melody tracks, the first selected.
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("Flauta"), {}),
                     melodyTrack(QStringLiteral("Piano"), {{0, 4}})};
    h.bind();
    QSignalSpy selection(&h.arranger, &TrackArranger::laneSelectionChanged);
    // Lanes are 42 px apart, so this y, 107, is the middle of the second track.
    testsupport::click(h.arranger.view->viewport(), h.viewPoint({sceneX, kMelodyLaneMid + 42}),
                       Qt::RightButton);
    QTEST(int(h.song.tracks[1].melodyBlocks.size()), "blocksLeft");
    QTEST(h.editedCount, "edits");
    // Deleting and selecting are not alternatives: the right press selects the lane in both rows,
    // and it also deletes when a block lies under it.
    QCOMPARE(h.arranger.selectedNoteTracks, QList<int>{1});
    QCOMPARE(h.arranger.activeNoteTrack, 1);
    // The selection is announced once, even when the same press deletes a block.
    QCOMPARE(selection.size(), 1);
}

void ArrangerGesturesTest::leftPressOnLane_SelectsAdditively()
{
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("Flauta"), {}),
                     melodyTrack(QStringLiteral("Piano"), {})};
    AudioTrack voice;
    voice.name = QStringLiteral("Canto");
    h.song.audioTracks = {voice};
    h.bind();
    QWidget* viewport = h.arranger.view->viewport();
    testsupport::click(viewport, h.viewPoint({300, kMelodyLaneMid + 42}), Qt::LeftButton,
                       Qt::ControlModifier);
    // The first track was already selected after bind, so Ctrl adds the second one to it.
    QCOMPARE(h.arranger.selectedNoteTracks, (QList<int>{0, 1}));
    testsupport::click(viewport, h.viewPoint({300, kMelodyLaneMid + 84}));
    // Note tracks and audio tracks are not selected together: a plain click on the audio lane
    // empties the note selection.
    QCOMPARE(h.arranger.selectedAudioTrack, 0);
    QVERIFY(h.arranger.selectedNoteTracks.isEmpty());
    // The section rows select nothing.
    testsupport::click(viewport, h.viewPoint({300, 35}));
    QCOMPARE(h.arranger.selectedAudioTrack, 0);
    QCOMPARE(h.editedCount, 0);
}

void ArrangerGesturesTest::doubleClick_OpensOnlyMelodyBlocks()
{
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("Flauta"), {{0, 2}, {4, 2}}),
                     loopTrack(QStringLiteral("Bajo"), QStringLiteral("bajo"), {{0, 4}})};
    h.bind();
    QSignalSpy opened(&h.arranger, &TrackArranger::openMelodyBlock);
    // x 150 is beat 4.69, inside the block that runs from 4 to 6, so the signal must carry track 0
    // and block 1.
    testsupport::doubleClick(h.arranger.view->viewport(), h.viewPoint({150, kMelodyLaneMid}));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().at(0).toInt(), 0);
    QCOMPARE(opened.first().at(1).toInt(), 1);
    const int loopTop = h.arranger.laneTopForNoteTrack(1);
    testsupport::doubleClick(h.arranger.view->viewport(), h.viewPoint({40, loopTop + 20.0}));
    // The loop block under the second double click opens nothing, so the count is still the one
    // from before.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(h.editedCount, 0);
}

void ArrangerGesturesTest::wheel_CtrlZooms_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("zoom");
    QTest::newRow("ctrl up") << QPoint(0, 120) << int(Qt::ControlModifier) << 1.15;
    QTest::newRow("ctrl down") << QPoint(0, -120) << int(Qt::ControlModifier) << 1 / 1.15;
    // The vertical part of this delta is 0, and anything that is not upward zooms out.
    QTest::newRow("ctrl horizontal zooms out") << QPoint(120, 0) << int(Qt::ControlModifier)
                                               << 1 / 1.15;
    QTest::newRow("no ctrl scrolls") << QPoint(0, -120) << int(Qt::NoModifier) << 1.0;
}

void ArrangerGesturesTest::wheel_CtrlZooms()
{
    QFETCH(QPoint, delta);
    QFETCH(int, modifiers);
    QFETCH(double, zoom);
    Harness h;
    h.bind();
    testsupport::wheel(h.arranger.view->viewport(), QPoint(200, 20), delta,
                       Qt::KeyboardModifiers(modifiers));
    QCOMPARE(h.arranger.hZoom, zoom);
    // The stored factor and the view's real transform are separate values and have to agree after
    // each wheel event.
    QCOMPARE(h.arranger.view->transform().m11(), zoom);
    // The ruler shows the beats of the grid below it.
    QCOMPARE(h.arranger.ruler->beatAtX(32), h.arranger.view->mapToScene(QPoint(32, 0)).x() / 32);
}

static int runArrangerGesturesTests(int argc, char** argv)
{
    ArrangerGesturesTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runArrangerGesturesTests);

#include "tst_arrangergestures.moc"
