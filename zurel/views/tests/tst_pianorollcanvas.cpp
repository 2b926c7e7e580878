/*
 * Drives a piano roll canvas through the rig and checks its state, scene items, signals and, in
 * places, grabbed pixels. A beat is a quarter note and 64 scene units wide, a row is 16 high, and
 * pitch 96 is at the top with 24 at the bottom, so a pitch's row starts at y = (96 - pitch) * 16.
 * Tests fill the rig's song before binding it, since binding builds the scene, and show the window
 * where the result depends on the viewport's size. Later edits of a bound song reach the canvas
 * through the song's changed signal.
 */
#include "pianorollfixture.h"

#include "zurel/views/noteitem.h"
#include "zurel/views/pianokeyboardwidget.h"
#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/pianorollgridview.h"
#include "zurel/views/timelineruler.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/audio/playbackengine.h"

#include "testsupport/mouseinput.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSet>
#include <QTest>

#include <climits>
#include <cmath>

using pianorollfixture::Rig;

namespace {

// Picks ghosts by exact item type. Notes report their own type, 65537, so they are left out
// although they also have a rect(), and the type test is what makes the static_cast valid.
// Ascending order lists the items from the bottom of the stack to the top.
QList<QGraphicsRectItem*> ghostItems(const PianoRollCanvas& canvas)
{
    QList<QGraphicsRectItem*> ghosts;
    for (QGraphicsItem* item : canvas.scene->items(Qt::AscendingOrder)) {
        if (item->type() == QGraphicsRectItem::Type)
            ghosts.append(static_cast<QGraphicsRectItem*>(item));
    }
    return ghosts;
}

QList<NoteItem*> noteItems(const PianoRollCanvas& canvas)
{
    QList<NoteItem*> notes;
    for (QGraphicsItem* item : canvas.scene->items(Qt::AscendingOrder)) {
        if (item->type() == NoteItem::Type)
            notes.append(static_cast<NoteItem*>(item));
    }
    return notes;
}

// Returns nullptr when the scene holds no simple text item. The tests use that as the sign that no
// hint is shown, so another text item of this type in the scene would break them.
QGraphicsSimpleTextItem* hintItem(const PianoRollCanvas& canvas)
{
    for (QGraphicsItem* item : canvas.scene->items()) {
        if (item->type() == QGraphicsSimpleTextItem::Type)
            return static_cast<QGraphicsSimpleTextItem*>(item);
    }
    return nullptr;
}

} // namespace

// Each slot builds its own canvas, directly or through a Rig, so no song, zoom or scroll position
// carries over from one test to the next.
class PianoRollCanvasTest : public QObject
{
    Q_OBJECT

private slots:
    void unbound_EmptySceneHalfBeatSnap()
    {
        PianoRollCanvas canvas;
        // The snap step has a value even with no song to take a meter from: half a beat.
        QCOMPARE(canvas.snapBeats(), 0.5);
        QCOMPARE(canvas.activeTrack, -1);
        QVERIFY(canvas.scene->items().isEmpty());
        QVERIFY(canvas.caption->text().isEmpty());
    }

    void noteItem_RectangleFromBlockAndNoteStart()
    {
        // Given pitch 60, one beat at beat 2 of a block that starts at beat 4.
        Rig rig;
        rig.addMelodyTrack({{60, 2, 1}}, 4, QString(), 28);
        rig.bind();

        const QList<NoteItem*> notes = noteItems(*rig.canvas);
        QCOMPARE(notes.size(), 1);
        // x is (4 + 2) * 64 = 384, since a note's start counts from its block. Pitch 60's row
        // starts at (96 - 60) * 16 = 576, and the note is inset by 1 above and below, which gives
        // y 577 and height 14.
        QCOMPARE(notes.first()->rect(), QRectF(384, 577, 64, 14));
        QCOMPARE(notes.first()->pitch, 60);
        QCOMPARE(notes.first()->data(0).toInt(), 0);
        QCOMPARE(notes.first()->type(), 65537);
        // The flags are compared as a whole, so making the item movable or focusable as well would
        // fail here.
        QCOMPARE(notes.first()->flags(), QGraphicsItem::ItemIsSelectable);
        // 4/4, 8 bars at least, plus 8: 16 bars of 4 beats.
        QCOMPARE(rig.canvas->scene->sceneRect(), QRectF(0, 0, 16 * 4 * 64, 1168));
    }

    void ghosts_KeptTracksTakeColoursInOrder()
    {
        // Five tracks, each with one note at its own pitch; track 0 is edited.
        Rig rig;
        for (int t = 0; t < 5; ++t)
            rig.addMelodyTrack({{double(60 + t), 0, 1}});
        rig.bind();
        // Of the list 2, 0, 5, 1, track 0 is the edited one and track 5 does not exist, so neither
        // gets a ghost. Colours go by position among the tracks that are left: 2 takes the first
        // and 1 the second, although 1 stands fourth in the list.
        rig.canvas->setVisibleTracks({2, 0, 5, 1}, 0);

        const QList<QGraphicsRectItem*> ghosts = ghostItems(*rig.canvas);
        QCOMPARE(ghosts.size(), 2);
        QMap<int, QColor> colourByPitch;
        for (QGraphicsRectItem* ghost : ghosts) {
            QCOMPARE(ghost->zValue(), -1.0);
            QVERIFY(ghost->pen().isCosmetic());
            QCOMPARE(ghost->brush().color().alpha(), 170);
            // Inverts the row formula. The integer cast drops any inset inside the row: a y of 545
            // gives 545 / 16 = 34, hence pitch 62.
            const int pitch = 96 - int(ghost->rect().y() / 16);
            // The outline is derived from the opaque fill colour, so alpha is restored before
            // darker() is compared.
            QColor opaque = ghost->brush().color();
            opaque.setAlpha(255);
            QCOMPARE(ghost->pen().color(), opaque.darker(140));
            colourByPitch.insert(pitch, opaque);
        }
        QCOMPARE(colourByPitch.value(62), QColor(0x1e, 0x88, 0xe5)); // track 2
        QCOMPARE(colourByPitch.value(61), QColor(0x43, 0xa0, 0x47)); // track 1
        QCOMPARE(noteItems(*rig.canvas).size(), 1);
    }

    void snapBeats_PerMeterAndLevel_data()
    {
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<bool>("compound");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("step");
        // In simple meters the levels halve the beat: 1, 0.5, 0.25. In compound meters the beat is
        // a dotted quarter of 1.5, which splits into three eighths of 0.5 and then into sixteenths
        // of 0.25.
        QTest::newRow("4/4 beat") << 4 << 4 << false << 0 << 1.0;
        QTest::newRow("4/4 half") << 4 << 4 << false << 1 << 0.5;
        QTest::newRow("4/4 quarter") << 4 << 4 << false << 2 << 0.25;
        QTest::newRow("6/8 dotted quarter") << 6 << 8 << true << 0 << 1.5;
        QTest::newRow("6/8 eighth") << 6 << 8 << true << 1 << 0.5;
        QTest::newRow("6/8 sixteenth") << 6 << 8 << true << 2 << 0.25;
        // A level outside the known ones falls back to the whole beat, so the step never becomes
        // zero or undefined here.
        QTest::newRow("3/4 unknown level") << 3 << 4 << false << 9 << 1.0;
    }
    void snapBeats_PerMeterAndLevel()
    {
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(bool, compound);
        QFETCH(int, level);
        QFETCH(double, step);
        Rig rig;
        rig.song.timeSignature = {numerator, denominator, compound};
        rig.bind();
        rig.canvas->setSubdivisionLevel(GridSubdivisionLevel(level));
        QCOMPARE(rig.canvas->snapBeats(), step);
    }

    void activeBlock_AccompanimentShowsHint_EmptyTrackGetsBlock()
    {
        Rig rig;
        Track accompaniment;
        accompaniment.isAccompaniment = true;
        rig.song.tracks.append(accompaniment);
        rig.song.tracks.append(Track());
        // Connected before bind(), so a signal sent while binding would be counted too.
        QSignalSpy edited(rig.canvas, &PianoRollCanvas::edited);
        rig.bind();

        // The accompaniment track: the hint, no notes, no block added.
        QVERIFY(!rig.canvas->activeBlock());
        QGraphicsSimpleTextItem* hint = hintItem(*rig.canvas);
        QVERIFY(hint);
        QCOMPARE(hint->text(),
                 QStringLiteral("Elegí una zurel de melodía en la línea de tiempo para editarla acá."));
        QCOMPARE(hint->pos(), QPointF(32, 288));
        QCOMPARE(hint->brush().color(), canvasColors()[CanvasColor::RulerText]);
        QVERIFY(rig.song.tracks.at(0).melodyBlocks.isEmpty());
        QVERIFY(rig.canvas->caption->text().isEmpty());

        // The melody track without blocks silently gets one of 8 bars at beat 0.
        rig.canvas->setActiveBlock(1, 0);
        QCOMPARE(rig.song.tracks.at(1).melodyBlocks.size(), 1);
        QCOMPARE(rig.song.tracks.at(1).melodyBlocks.first().startBeat, 0.0);
        QCOMPARE(rig.song.tracks.at(1).melodyBlocks.first().durationBeats, 32.0);
        QVERIFY(!hintItem(*rig.canvas));
        QCOMPARE(edited.count(), 0);

        // A voice track selected: no active track, no list, so the hint again; with ghosts
        // and no active track the ghosts stand alone.
        rig.canvas->setVisibleTracks({}, -1);
        QVERIFY(hintItem(*rig.canvas));
        rig.canvas->setVisibleTracks({1}, -1);
        QVERIFY(!hintItem(*rig.canvas));
    }

    void zoom_ClampedBothWays()
    {
        Rig rig;
        rig.addMelodyTrack({{60, 0, 1}});
        rig.bind();
        rig.showActive();
        // The argument is a factor on the current zoom, not a target: 1 * 10 is held at 6, then 6
        // * 0.01 = 0.06 is held at 0.2. The last check in this test starts from that 0.2.
        rig.canvas->zoomHorizontal(10);
        QCOMPARE(rig.canvas->hZoom, 6.0);
        QCOMPARE(rig.canvas->view->transform().m11(), 6.0);
        rig.canvas->zoomHorizontal(0.01);
        QCOMPARE(rig.canvas->hZoom, 0.2);

        // Ctrl+Shift+wheel: a row fewer per notch away from the user, within 8 to 73.
        const QPoint middle = rig.viewport()->rect().center();
        // Ten notches from the default 13 rows would reach 3, so the lower limit of 8 must hold.
        // The 70 notches back would reach 78 and stop at 73, the whole grid.
        for (int i = 0; i < 10; ++i)
            QVERIFY(testsupport::wheel(rig.viewport(), middle, QPoint(0, 120),
                                       Qt::ControlModifier | Qt::ShiftModifier));
        QCOMPARE(rig.canvas->visibleRows, 8);
        for (int i = 0; i < 70; ++i)
            testsupport::wheel(rig.viewport(), middle, QPoint(0, -120),
                               Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(rig.canvas->visibleRows, 73);
        // The vertical zoom is derived from the row count: the visible rows, 16 units each, fill
        // the viewport's height exactly.
        QCOMPARE(rig.canvas->vZoom, rig.viewport()->height() / (73 * 16.0));

        // Ctrl+wheel zooms time by 1.15.
        testsupport::ctrlWheel(rig.viewport(), middle, QPoint(0, 120));
        QCOMPARE(rig.canvas->hZoom, 0.2 * 1.15);
    }

    void scrollToTopPitch_ClampsToGrid_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("top");
        QTest::newRow("above the grid") << 200 << 96;
        // The lowest top pitch depends on the rows in view: 13 rows that end at pitch 24 start at
        // 24 + 12 = 36.
        QTest::newRow("below the grid") << 0 << 36;
        QTest::newRow("inside") << 60 << 60;
    }
    void scrollToTopPitch_ClampsToGrid()
    {
        QFETCH(int, requested);
        QFETCH(int, top);
        Rig rig;
        rig.bind();
        rig.showActive();
        QCOMPARE(rig.canvas->visibleRows, 13);
        // With false the scroll bar has its final value on return, so it can be compared right
        // away. An animated scroll has to be waited for.
        rig.canvas->scrollToTopPitch(requested, false);
        QCOMPARE(rig.canvas->topPitch, top);
        QCOMPARE(rig.canvas->view->verticalScrollBar()->value(),
                 int(std::lround((96 - top) * 16 * rig.canvas->vZoom)));
        // The top visible row is that pitch's row.
        QCOMPARE(rig.canvas->sceneYToPitch(rig.canvas->view->mapToScene(QPoint(0, 1)).y()), top);
    }

    void showWholeMelody_FitsPitchRange_data()
    {
        QTest::addColumn<QList<int>>("pitches");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("rows");
        // The fit adds one row above and below the melody, shows at least 13 rows and centres what
        // is spare. Pitch 60 needs 61 to 59, and the 10 spare rows split 5 and 5, giving 66 down
        // to 54. Pitches 48 and 60 need 61 to 47, 15 rows, with nothing to spare.
        QTest::newRow("one note") << QList<int>{60} << 66 << 13;
        QTest::newRow("whole grid") << QList<int>{24, 96} << 96 << 73;
        // Centring would put the top at 30, but the window may not pass the grid's lower end, so
        // it moves up to 36. For pitch 96 the top is held at 96 in the same way.
        QTest::newRow("lowest row") << QList<int>{24} << 36 << 13;
        QTest::newRow("highest row") << QList<int>{96} << 96 << 13;
        QTest::newRow("an octave") << QList<int>{48, 60} << 61 << 15;
        QTest::newRow("no notes") << QList<int>{} << 72 << 13;
    }
    void showWholeMelody_FitsPitchRange()
    {
        QFETCH(QList<int>, pitches);
        QFETCH(int, top);
        QFETCH(int, rows);
        Rig rig;
        QList<QVector<double>> notes;
        for (int p : pitches)
            notes.append({double(p), 0, 1});
        rig.addMelodyTrack(notes);
        rig.bind();
        rig.showActive();
        // Moves the window away first, so the expected values can only come from showWholeMelody()
        // and not from what bind() already set.
        rig.canvas->scrollToTopPitch(90, false);
        rig.canvas->showWholeMelody();
        QCOMPARE(rig.canvas->topPitch, top);
        QCOMPARE(rig.canvas->visibleRows, rows);
        QVERIFY(rig.canvas->melodyVisible());
        QCOMPARE(rig.canvas->vZoom, rig.viewport()->height() / (rows * 16.0));
    }

    void setContext_StartsAtSongStartAndShowsMelody()
    {
        // Given a melody far below the default window (72 down to 60).
        Rig rig;
        rig.addMelodyTrack({{40, 0, 1}, {43, 1, 1}});
        rig.showActive();
        // Scrolled away before binding, so the 0 below shows that bind() resets the position.
        rig.canvas->view->horizontalScrollBar()->setValue(500);
        rig.bind();
        QCOMPARE(rig.canvas->view->horizontalScrollBar()->value(), 0);
        QCOMPARE(rig.canvas->view->mapToScene(QPoint(0, 0)).x(), 0.0);
        // Pitches 40 and 43 need rows 44 to 39, 6 in all. The 7 spare ones split 4 above and 3
        // below, so the top is 48.
        QCOMPARE(rig.canvas->topPitch, 48);
        QCOMPARE(rig.canvas->visibleRows, 13);
        QVERIFY(rig.canvas->melodyVisible());
        // The ruler shows the same beats as the grid.
        QCOMPARE(rig.canvas->ruler->beatAtX(128), 2.0);

        // Bound before the window is first shown, as the shell does.
        Rig early;
        early.addMelodyTrack({{60, 0, 1}});
        early.bind();
        early.showActive();
        QCOMPARE(early.canvas->view->mapToScene(QPoint(0, 0)).x(), 0.0);
        // Pitch 60 is the last row of the default window, 72 down to 60. The melody is visible
        // already, so the window stays where it is; a full fit would give 66.
        QCOMPARE(early.canvas->topPitch, 72);
        QCOMPARE(early.canvas->sceneYToPitch(early.canvas->view->mapToScene(QPoint(0, 2)).y()), 72);
    }

    void rebinding_OldSongNoLongerRebuilds()
    {
        Rig rig;
        rig.addMelodyTrack({{60, 0, 1}});
        rig.bind();
        Project other;
        other.tracks.append(enginefixture::melodyTrack({{62, 0, 1}, {64, 1, 1}}, QString()));
        rig.canvas->setContext(&other, rig.engine.get());
        // Binding the same song twice must replace the scene's notes and not add to them: 2 items,
        // not 4.
        rig.canvas->setContext(&other, rig.engine.get());
        QCOMPARE(noteItems(*rig.canvas).size(), 2);
        // Edits of the old song reach the canvas no more; the new song's do.
        rig.block().notes.clear();
        emit rig.song.changed();
        QCOMPARE(noteItems(*rig.canvas).size(), 2);
        // The note is removed directly in the data. The changed() signal on the next line is what
        // makes the canvas rebuild from it.
        other.tracks[0].melodyBlocks[0].notes.removeLast();
        emit other.changed();
        QCOMPARE(noteItems(*rig.canvas).size(), 1);
    }

    void buttons_ScrollRowsAndShowWholeMelody()
    {
        Rig rig;
        rig.addMelodyTrack({{60, 0, 1}, {84, 1, 1}});
        rig.bind();
        rig.showActive();
        rig.canvas->scrollToTopPitch(72, false);
        QToolButton* up = nullptr;
        QToolButton* down = nullptr;
        for (QToolButton* button : rig.canvas->findChildren<QToolButton*>()) {
            QCOMPARE(button->objectName(), QStringLiteral("btn_toolbar"));
            (button->text() == QStringLiteral("▲") ? up : down) = button;
        }
        QVERIFY(up && down);
        QCOMPARE(up->toolTip(), QStringLiteral("Subir una nota (flecha arriba)"));
        QTest::mouseClick(up, Qt::LeftButton);
        QTest::mouseClick(up, Qt::LeftButton);
        QTest::mouseClick(down, Qt::LeftButton);
        // 72 plus two steps up and one down.
        QCOMPARE(rig.canvas->topPitch, 73);

        // A QToolButton is not a QPushButton, so the arrow buttons cannot be found here.
        QPushButton* whole = rig.canvas->findChild<QPushButton*>();
        QCOMPARE(whole->text(), QStringLiteral("Ver toda la melodía"));
        QTest::mouseClick(whole, Qt::LeftButton);
        // Pitches 60 to 84 with one row on each side are 85 down to 59, 27 rows.
        QCOMPARE(rig.canvas->topPitch, 85);
        QCOMPARE(rig.canvas->visibleRows, 27);
    }

    void wheel_FortyDeltaStepsEveryThirdEvent()
    {
        Rig rig;
        rig.bind();
        rig.showActive();
        const QPoint middle = rig.viewport()->rect().center();
        QCOMPARE(rig.canvas->topPitch, 72);
        QWidget* keyboard = rig.canvas->keyboard;
        // Grid and keyboard share one remainder.
        testsupport::wheel(rig.viewport(), middle, QPoint(0, 40));
        testsupport::wheel(keyboard, QPoint(10, 50), QPoint(0, 40));
        QCOMPARE(rig.canvas->topPitch, 72);
        testsupport::wheel(rig.viewport(), middle, QPoint(0, 40));
        QCOMPARE(rig.canvas->topPitch, 73);
        QCOMPARE(rig.canvas->wheelRemainder, 0);

        // Two more forward, then one back: the turn back drops what was kept.
        testsupport::wheel(rig.viewport(), middle, QPoint(0, 40));
        testsupport::wheel(rig.viewport(), middle, QPoint(0, 40));
        testsupport::wheel(rig.viewport(), middle, QPoint(0, -40));
        // The 80 collected forward is dropped at the turn, leaving -40, and two more events reach
        // -120 and step down. Were the 80 kept, the sum after all three would be 80 - 120 = -40
        // and the row would not move.
        QCOMPARE(rig.canvas->wheelRemainder, -40);
        testsupport::wheel(rig.viewport(), middle, QPoint(0, -40));
        testsupport::wheel(rig.viewport(), middle, QPoint(0, -40));
        QCOMPARE(rig.canvas->topPitch, 72);

        // A mostly sideways turn scrolls time instead.
        const int before = rig.canvas->view->horizontalScrollBar()->value();
        testsupport::wheel(rig.viewport(), middle, QPoint(-120, 10));
        QCOMPARE(rig.canvas->view->horizontalScrollBar()->value(), before + 120);
        QCOMPARE(rig.canvas->topPitch, 72);
        // The animated scroll lands on the row.
        QTRY_COMPARE(rig.canvas->view->verticalScrollBar()->value(),
                     int(std::lround((96 - 72) * 16 * rig.canvas->vZoom)));
    }

    void caption_NameKeyAndLength_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("root");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<QVector<double>>>("notes");
        QTest::addColumn<double>("blockStart");
        QTest::addColumn<QString>("caption");
        QTest::newRow("two bars")
            << QString() << 0 << 0 << QList<QVector<double>>{{60, 3.5, 1}} << 0.0
            << QStringLiteral("Melodía · Do mayor · 2 compases");
        // The name is trimmed before it is shown, and without notes the length gives way to a text
        // of its own.
        QTest::newRow("no notes") << QStringLiteral("  Voz  ") << 9 << 1
                                  << QList<QVector<double>>{} << 0.0
                                  << QStringLiteral("Voz · La menor · sin notas todavía");
        QTest::newRow("one bar, block start counts")
            << QStringLiteral("Flauta") << 2 << 2 << QList<QVector<double>>{{62, 0, 4}} << 8.0
            << QStringLiteral("Flauta · Re dórico · 1 compás");
        QTest::newRow("three bars lydian")
            << QString() << 5 << 3 << QList<QVector<double>>{{65, 0, 1}, {67, 11, 1}} << 0.0
            << QStringLiteral("Melodía · Fa lidio · 3 compases");
    }
    void caption_NameKeyAndLength()
    {
        QFETCH(QString, name);
        QFETCH(int, root);
        QFETCH(int, mode);
        QFETCH(QList<QVector<double>>, notes);
        QFETCH(double, blockStart);
        QFETCH(QString, caption);
        Rig rig;
        rig.song.keySignature = {root, KeyMode(mode)};
        rig.addMelodyTrack(notes, blockStart, name);
        rig.bind();
        QCOMPARE(rig.canvas->caption->text(), caption);
    }

    void stretchedSong_SceneAndCaptionStayDefined()
    {
        // A song built in code may hold what the file reader now holds to range: a block
        // and a note of 1e300 beats (INT_MAX bars), a pitch of INT_MIN.
        Rig rig;
        // The values test the steps from double to int: 1e300 beats do not fit an int bar count,
        // so it has to stop at INT_MAX.
        rig.addMelodyTrack({{60, 0, 1e300}}, 0, QString(), 1e300);
        rig.addMelodyTrack({{double(INT_MIN), 2, 1}});
        rig.bind();
        rig.canvas->setVisibleTracks({0, 1}, 0);
        QCOMPARE(rig.song.barCount(8), INT_MAX);
        // The 8 extra bars are added in double. INT_MAX + 8 in int would overflow, which is
        // undefined behaviour in C++.
        QCOMPARE(rig.canvas->scene->sceneRect().width(), 4 * (double(INT_MAX) + 8) * 64);
        QCOMPARE(rig.canvas->caption->text(),
                 QStringLiteral("Melodía · Do mayor · 2147483647 compases"));
        QCOMPARE(ghostItems(*rig.canvas).size(), 1);
        // 96 minus INT_MIN does not fit an int either. A positive y shows that the row was worked
        // out without wrapping round.
        QVERIFY(ghostItems(*rig.canvas).first()->rect().y() > 0);
    }

    void rulerClick_StoppedStartsPlaybackThere()
    {
        Rig rig;
        rig.addMelodyTrack({{60, 0, 1}});
        rig.bind();
        rig.showActive();
        QVERIFY(!rig.engine->isPlaying());
        // 64 px a beat at zoom 1: x 130 is nearest beat 2.
        QTest::mouseClick(rig.canvas->ruler, Qt::LeftButton, {}, QPoint(130, 20));
        QVERIFY(rig.engine->isPlaying());
        QCOMPARE(rig.engine->playheadBeat(), 2.0);
        QCOMPARE(rig.canvas->playheadLine->pos().x(), 128.0);

        // The engine moving the playhead moves the line.
        rig.engine->pause();
        rig.engine->setPlayheadBeat(5);
        QCOMPARE(rig.canvas->playheadLine->pos().x(), 320.0);
    }

    void engineGone_CanvasKeepsWorking()
    {
        Rig rig;
        rig.addMelodyTrack({{60, 0, 1}});
        rig.bind();
        // The rig owns the engine, so reset() destroys it while the canvas is still alive. The
        // canvas must then see a null pointer and not a dangling one, and a rebuild places the
        // playhead line at 0.
        rig.engine.reset();
        QVERIFY(!rig.canvas->engine);
        rig.canvas->rebuildScene();
        QCOMPARE(rig.canvas->playheadLine->pos().x(), 0.0);
    }

    void noteLabel_OnlyWhereLegible_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("length");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("label"); // invalid: no label
        QTest::newRow("13 rows, white on the fill") << 13 << 2.0 << false << QColor(Qt::white);
        QTest::newRow("selected, dark on the light fill")
            << 13 << 2.0 << true << QColor(0x22, 0x22, 0x22);
        QTest::newRow("73 rows, too low") << 73 << 2.0 << false << QColor();
        QTest::newRow("too narrow for Sol") << 13 << 0.25 << false << QColor();
    }
    void noteLabel_OnlyWhereLegible()
    {
        QFETCH(int, rows);
        QFETCH(double, length);
        QFETCH(bool, selected);
        QFETCH(QColor, label);
        Rig rig;
        rig.addMelodyTrack({{67, 1, length}});
        rig.bind();
        rig.showActive();
        // The label depends on the size on screen, so the fit must be applied before the grab.
        rig.canvas->visibleRows = rows;
        rig.canvas->applyVerticalFit();
        noteItems(*rig.canvas).first()->setSelected(selected);
        const QImage grid = rig.grabGrid();
        // The middle band, clear of the rounded corners.
        const QRect whole =
            rig.canvas->view->mapFromScene(noteItems(*rig.canvas).first()->rect()).boundingRect();
        // Takes 3 px off each side and a quarter of the height off top and bottom, leaving the
        // middle half, where only fill and label can appear.
        const QRect note = whole.adjusted(3, whole.height() / 4, -3, -whole.height() / 4);
        const QColor fill =
            canvasColors()[selected ? CanvasColor::SelectedNoteFill : CanvasColor::NoteFill];
        // Collects the colours that differ from the fill. Without a label the set must be empty.
        // With one it also holds the blended edge pixels of the glyphs, so the test asks only that
        // the pure label colour is among them.
        QSet<QRgb> others;
        for (int y = note.top(); y <= note.bottom(); ++y) {
            for (int x = note.left(); x <= note.right(); ++x) {
                const QColor c = grid.pixelColor(x, y);
                if (c != fill)
                    others.insert(grid.pixel(x, y));
            }
        }
        if (!label.isValid())
            QVERIFY2(others.isEmpty(), qPrintable(QColor(others.isEmpty() ? 0 : *others.begin()).name()));
        else
            QVERIFY(others.contains(label.rgb()));
    }

    void keyboard_RowsLevelWithGrid_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("top");
        QTest::newRow("13 rows") << 13 << 72;
        QTest::newRow("8 rows scrolled") << 8 << 90;
        QTest::newRow("whole grid") << 73 << 96;
        // With 29 rows the row height is rarely a whole number of pixels, so keyboard and grid
        // must round alike to stay level.
        QTest::newRow("odd zoom") << 29 << 70;
    }
    void keyboard_RowsLevelWithGrid()
    {
        QFETCH(int, rows);
        QFETCH(int, top);
        Rig rig;
        rig.bind();
        rig.showActive();
        rig.canvas->visibleRows = rows;
        // Set directly and not by scrolling; applyVerticalFit() then applies the row count and the
        // top pitch together.
        rig.canvas->topPitch = top;
        rig.canvas->applyVerticalFit();
        PianoKeyboardWidget* keyboard = rig.canvas->keyboard;
        // Both images are read with the same y below, which is valid only if the two widgets start
        // at the same height.
        QCOMPARE(keyboard->mapTo(&rig.window, QPoint(0, 0)).y(),
                 rig.canvas->view->mapTo(&rig.window, QPoint(0, 0)).y());
        const QImage keys = keyboard->grab().toImage();
        const QImage grid = rig.grabGrid();
        const QColor black = canvasColors()[CanvasColor::BlackKey];
        const QTransform toViewport = rig.canvas->view->viewportTransform();
        const double rowPixels = 16 * toViewport.m22();
        int checked = 0;
        const int height = std::min(keyboard->height(), grid.height());
        // Inside the 2 px frame that marks the focus.
        for (int y = 2; y < height - 2; ++y) {
            // Pixel rows on a row boundary belong to either row.
            const double sceneY = toViewport.inverted().map(QPointF(0, y + 0.5)).y();
            // The remainder is the distance below the row's upper edge in scene units; m22 turns
            // it into screen pixels. Anything within 1 px of either edge is skipped.
            const double fromBoundary = std::fmod(sceneY, 16.0) * toViewport.m22();
            if (fromBoundary < 1.0 || fromBoundary > rowPixels - 1.0)
                continue;
            const int pitch = keyboard->pitchAtY(y);
            QCOMPARE(pitch, rig.canvas->sceneYToPitch(sceneY));
            // C major: the tinted grid rows are the black keys' rows.
            int brightest = 0;
            // x 4 to 27 stays in front of the half-beat line at 32. The maximum is used because
            // hatching leaves plain background between its strokes, while a tinted row has none.
            for (int x = 4; x < 28; ++x)
                brightest = std::max(brightest, grid.pixelColor(x, y).lightness());
            const bool tinted =
                brightest < canvasColors()[CanvasColor::PianoRollBackground].lightness() - 4;
            const bool blackPixel = keys.pixelColor(1, y) == black;
            // The mask has bits 1, 3, 6, 8 and 10 set, and & 1 reduces the result to 0 or 1 for
            // the comparison with a bool: pitch 61 gives class 1 and must be black, 60 gives class
            // 0 and must not.
            QVERIFY2(blackPixel == (0x54a >> (pitch % 12) & 1),
                     qPrintable(QStringLiteral("y %1 pitch %2").arg(y).arg(pitch)));
            QVERIFY2(blackPixel == tinted, qPrintable(QStringLiteral("y %1").arg(y)));
            ++checked;
        }
        // Guards against a loop that skips nearly everything and passes without testing. At 7 px a
        // row, for example, about 5 of 7 pixel rows remain.
        QVERIFY(checked > height / 2);
    }
};

static int runPianoRollCanvasTests(int argc, char** argv)
{
    PianoRollCanvasTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runPianoRollCanvasTests);

#include "tst_pianorollcanvas.moc"
