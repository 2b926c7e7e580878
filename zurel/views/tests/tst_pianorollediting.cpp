/*
 * Drives the piano roll with synthetic mouse and key events and checks what reaches the song: the
 * notes of the edited block, the number of edits reported, and whether the grid view has left its
 * drag mode. Points are given either in scene pixels or as a song beat and pitch, while notes
 * count beats from the start of their block, so a block at beat 4 shifts the two by 4. The window
 * has to be shown before points are mapped, and a widget needs the focus before keys are sent,
 * through a click on the grid or setFocus. A mouse gesture changes the block while it runs but
 * counts as a single edit when it ends.
 */
#include "pianorollfixture.h"

#include "zurel/views/noteitem.h"
#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/pianorollgridview.h"

#include "zurel/audio/playbackengine.h"

#include "testsupport/mouseinput.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QJsonObject>
#include <QScrollBar>
#include <QTest>

using pianorollfixture::notesOf;
using pianorollfixture::Rig;
using Notes = QList<QVector<double>>;

namespace {

// Returns null when no item has that index. Items are replaced when the scene is rebuilt, so the
// result should be used at once.
NoteItem* itemFor(const PianoRollCanvas& canvas, int noteIndex)
{
    for (QGraphicsItem* item : canvas.scene->items()) {
        // The type is tested as well because an item without data reads as 0 and would pass for
        // the first note.
        if (item->type() == NoteItem::Type && item->data(0).toInt() == noteIndex)
            return static_cast<NoteItem*>(item);
    }
    return nullptr;
}

QList<int> selectedIndexes(const PianoRollCanvas& canvas)
{
    QList<int> indexes;
    for (QGraphicsItem* item : canvas.scene->selectedItems())
        indexes.append(item->data(0).toInt());
    // The scene gives no fixed order for selected items, so the indexes are sorted before they are
    // compared.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// Keys go where the window system sends them: to the focus widget.
void key(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    // QVERIFY returns from this helper only. Without a focus widget the failure is recorded, but
    // the calling test carries on.
    QVERIFY(focus);
    QTest::keyClick(focus, code, modifiers);
}

// Ways in which the block can change while the mouse button is still down.
enum class Interruption { Paste, DeleteKey, RightClickDelete, Undo, RecordedNote };

} // namespace

// Needed to use the enum as a test data column, and it must stand at global scope, outside the
// namespace.
Q_DECLARE_METATYPE(Interruption)

class PianoRollEditingTest : public QObject
{
    Q_OBJECT

private slots:
    void drawNote_PressAddsOneStepThenDragSetsLength_data()
    {
        QTest::addColumn<double>("dragToX");
        QTest::addColumn<double>("length");
        // A negative x stands for no mouse move at all.
        QTest::newRow("click") << -1.0 << 0.5;
        // x 300 is beat 4.69, and the end goes up to the next half-beat step, 5.0, so the length
        // is 2.0 from the start at 3.0.
        QTest::newRow("end to x 300") << 300.0 << 2.0;
        // Dragging back past the start leaves one step; a length never becomes zero or negative
        // here.
        QTest::newRow("left of its start") << 100.0 << 0.5;
    }
    void drawNote_PressAddsOneStepThenDragSetsLength()
    {
        QFETCH(double, dragToX);
        QFETCH(double, length);
        Rig rig;
        rig.addMelodyTrack({});
        rig.bind();
        rig.showActive();
        // Brings pitch 60 to the middle of the 13 visible rows, 66 down to 54.
        rig.canvas->scrollToTopPitch(66, false);

        // Press at scene x 200 on row 36 (pitch 60), level 1.
        const QPoint press = rig.at(QPointF(200, 36 * 16 + 8));
        testsupport::mousePress(rig.viewport(), press);
        // The note is in the block from the press on, before it is reported as an edit, and it
        // sounds while the button is held.
        QCOMPARE(notesOf(rig.block()), (Notes{{60, 3.0, 0.5}}));
        QCOMPARE(rig.block().notes.first().velocity, 100);
        QVERIFY(rig.sounds(60));
        if (dragToX >= 0)
            testsupport::mouseMove(rig.viewport(), rig.at(QPointF(dragToX, 36 * 16 + 8)),
                                   Qt::LeftButton);
        // Pressing and dragging report nothing yet, so that the whole gesture becomes a single
        // edit on release.
        QCOMPARE(rig.edits, 0);
        testsupport::mouseRelease(rig.viewport(), rig.at(QPointF(dragToX, 36 * 16 + 8)));

        QCOMPARE(notesOf(rig.block()), (Notes{{60, 3.0, length}}));
        QCOMPARE(rig.edits, 1);
        QCOMPARE(rig.soundingHz(), 0.0);
        QCOMPARE(rig.canvas->view->mode, NoteDragMode::None);
    }

    void drawNote_LeftOfBlock_LengthFromNoteStart()
    {
        // Given a block at beat 4; a press at beat 2 puts the note at the block's start.
        Rig rig;
        rig.addMelodyTrack({}, 4);
        rig.bind();
        rig.showActive();
        // Beat 2 is two beats before the block, so the start is clamped to 0 in the block. The
        // length is 5 - 4 = 1; measured from the press it would be 3.
        testsupport::drag(rig.viewport(), rig.at(2.0, 60), rig.at(5.0, 60));
        // The note ends under the mouse, at beat 5.
        QCOMPARE(notesOf(rig.block()), (Notes{{60, 0.0, 1.0}}));
    }

    void moveSelection_ClampsEachNote_data()
    {
        QTest::addColumn<double>("beats");
        QTest::addColumn<int>("rows");
        QTest::addColumn<Notes>("after");
        // Block at 4: notes 95 at 1 and 60 at 3.
        QTest::newRow("up three rows") << 0.0 << 3 << Notes{{96, 1, 1}, {63, 3, 1}};
        QTest::newRow("down one, right half a beat") << 0.5 << -1 << Notes{{94, 1.5, 1}, {59, 3.5, 1}};
        // The first note reaches 0 after one beat and stops; the other goes from 3 to 1, so their
        // distance falls from 2 beats to 1.
        QTest::newRow("left past the block start") << -2.0 << 0 << Notes{{95, 0, 1}, {60, 1, 1}};
    }
    void moveSelection_ClampsEachNote()
    {
        QFETCH(double, beats);
        QFETCH(int, rows);
        QFETCH(Notes, after);
        Rig rig;
        rig.addMelodyTrack({{95, 1, 1}, {60, 3, 1}}, 4);
        rig.bind();
        rig.showActive();
        rig.canvas->scrollToTopPitch(66, false);
        // The high note is out of view: selected beforehand; Ctrl+press adds the other.
        itemFor(*rig.canvas, 0)->setSelected(true);
        // Beat 7.5 is the middle of the second note, which lies at 4 + 3 = 7 to 8 in the song and
        // is too far from its right end to start a resize.
        const QPoint from = rig.at(7.5, 60);
        // Going up means a smaller y, so rows is subtracted: three up from row 36 is row 33.
        const QPoint to = rig.at(QPointF((7.5 + beats) * 64, (96 - 60 - rows) * 16 + 8));
        testsupport::drag(rig.viewport(), from, to, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(notesOf(rig.block()), after);
        QCOMPARE(rig.edits, 1);
    }

    void resize_SnapsToStepAtLeastOne_data()
    {
        QTest::addColumn<double>("beats");
        QTest::addColumn<double>("length");
        // 0.3 beats is 19 whole pixels, and the note gets one quarter step longer.
        QTest::newRow("+0.3 beats") << 0.3 << 1.25;
        // This would make the length negative, so it stops at one step, 0.25.
        QTest::newRow("-2 beats") << -2.0 << 0.25;
        QTest::newRow("+1 beat") << 1.0 << 2.0;
    }
    void resize_SnapsToStepAtLeastOne()
    {
        QFETCH(double, beats);
        QFETCH(double, length);
        Rig rig;
        rig.addMelodyTrack({{60, 4, 1}});
        rig.bind();
        rig.showActive();
        rig.canvas->setSubdivisionLevel(GridSubdivisionLevel::Quarter);
        // 3 px left of the note's right end at x 320.
        const QPoint from = rig.at(QPointF(317, 36 * 16 + 8));
        testsupport::drag(rig.viewport(), from, from + QPoint(int(beats * 64), 0));
        QCOMPARE(notesOf(rig.block()), (Notes{{60, 4, length}}));
    }

    void press_NearRightEndResizes_AtAnyZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("pixelsFromEnd");
        QTest::addColumn<NoteDragMode>("mode");
        // The zone at the right end is measured in screen pixels. At zoom 0.2, 4 px span 20 scene
        // units and still resize, whereas at zoom 4, 8 px span only 2 and already move.
        QTest::newRow("zoom 1, 4 px") << 1.0 << 4 << NoteDragMode::Resize;
        QTest::newRow("zoom 1, 9 px") << 1.0 << 9 << NoteDragMode::Move;
        QTest::newRow("zoom 0.2, 4 px") << 0.2 << 4 << NoteDragMode::Resize;
        QTest::newRow("zoom 0.2, 9 px") << 0.2 << 9 << NoteDragMode::Move;
        QTest::newRow("zoom 4, 5 px") << 4.0 << 5 << NoteDragMode::Resize;
        QTest::newRow("zoom 4, 8 px") << 4.0 << 8 << NoteDragMode::Move;
    }
    void press_NearRightEndResizes_AtAnyZoom()
    {
        QFETCH(double, zoom);
        QFETCH(int, pixelsFromEnd);
        QFETCH(NoteDragMode, mode);
        Rig rig;
        rig.addMelodyTrack({{60, 1, 2}});
        rig.bind();
        rig.showActive();
        rig.canvas->zoomHorizontal(zoom);
        // Zooming may shift the view, so it is set back to the start before the point is mapped.
        rig.canvas->view->horizontalScrollBar()->setValue(0);
        // Mapped after zoom and scroll, because a viewport point is valid only for the current
        // transform. The note ends at beat 1 + 2 = 3.
        const QPoint end = rig.at(QPointF(3 * 64, 36 * 16 + 8));
        testsupport::mousePress(rig.viewport(), end - QPoint(pixelsFromEnd, 0));
        QCOMPARE(rig.canvas->view->mode, mode);
        testsupport::mouseRelease(rig.viewport(), end - QPoint(pixelsFromEnd, 0));
        QCOMPARE(rig.edits, 0); // a click without a move changes nothing
    }

    void clicks_CtrlAddsKeeps_RightDeletesSelectionWithClicked()
    {
        Rig rig;
        rig.addMelodyTrack({{60, 0, 1}, {62, 2, 1}, {64, 4, 1}});
        rig.bind();
        rig.showActive();
        testsupport::click(rig.viewport(), rig.at(0.5, 60));
        testsupport::click(rig.viewport(), rig.at(2.5, 62), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(selectedIndexes(*rig.canvas), (QList<int>{0, 1}));
        // A second Ctrl+click does not take the note out of the selection again.
        testsupport::click(rig.viewport(), rig.at(2.5, 62), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(selectedIndexes(*rig.canvas), (QList<int>{0, 1}));
        QCOMPARE(rig.edits, 0);
        // A plain click on a selected note keeps the selection; on another it replaces it.
        testsupport::click(rig.viewport(), rig.at(0.5, 60));
        QCOMPARE(selectedIndexes(*rig.canvas), (QList<int>{0, 1}));

        // Right click on the unselected third note: all three go, in one edit.
        testsupport::click(rig.viewport(), rig.at(4.5, 64), Qt::RightButton);
        QVERIFY(rig.block().notes.isEmpty());
        QCOMPARE(rig.edits, 1);
        QCOMPARE(rig.block().durationBeats, 32.0); // the block never shrinks
        // On empty grid a right click does nothing.
        testsupport::click(rig.viewport(), rig.at(6.5, 64), Qt::RightButton);
        QCOMPARE(rig.edits, 1);
    }

    void copyPaste_EarliestAtZeroThenAtSnappedPlayhead()
    {
        // Block at 4.0 with notes at 2.0 and 3.5 (and one not copied).
        Rig rig;
        rig.addMelodyTrack({{60, 2.0, 0.5}, {64, 3.5, 1}, {67, 6, 1}}, 4);
        rig.bind();
        rig.showActive();
        testsupport::click(rig.viewport(), rig.at(6.25, 60));
        testsupport::click(rig.viewport(), rig.at(7.75, 64), Qt::LeftButton, Qt::ControlModifier);
        key(Qt::Key_C, Qt::ControlModifier);
        // Copied times are relative to the earliest copied note: 2.0 becomes 0 and 3.5 becomes
        // 1.5.
        QCOMPARE(notesOf(rig.canvas->clipboard), (Notes{{60, 0, 0.5}, {64, 1.5, 1}}));
        QCOMPARE(rig.edits, 0);

        // 9.3 snaps to 9.5 with the half-beat step. Less the block start that is 5.5, and the
        // second note lands at 5.5 + 1.5 = 7.0.
        rig.engine->setPlayheadBeat(9.3);
        key(Qt::Key_V, Qt::ControlModifier);
        // The list stays sorted by start, so the pasted 60 goes in before the existing note at 6.
        QCOMPARE(notesOf(rig.block()),
                 (Notes{{60, 2.0, 0.5}, {64, 3.5, 1}, {60, 5.5, 0.5}, {67, 6, 1}, {64, 7.0, 1}}));
        QCOMPARE(rig.edits, 1);
        QVERIFY(rig.canvas->scene->selectedItems().isEmpty());

        // Copying nothing empties the clipboard; pasting it then does nothing.
        rig.canvas->scene->clearSelection();
        key(Qt::Key_C, Qt::ControlModifier);
        QVERIFY(rig.canvas->clipboard.isEmpty());
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(rig.edits, 1);
    }

    void duplicate_CopiesOnFirstStepAfterSelection()
    {
        Rig rig;
        rig.addMelodyTrack({{60, 1.0, 0.75}, {62, 2.0, 0.75}});
        rig.bind();
        rig.showActive();
        // With a step of one beat, the selection's end at 2.75 leads to 3.0. Both copies shift by
        // 3.0 - 1.0 = 2 and keep their spacing.
        rig.canvas->setSubdivisionLevel(GridSubdivisionLevel::Beat);
        // Items without the selectable flag ignore this call, so it is enough to loop over
        // everything in the scene.
        for (QGraphicsItem* item : rig.canvas->scene->items())
            item->setSelected(true);
        // No click has given the grid the focus here, and the shortcut needs a focus widget.
        rig.canvas->setFocus();
        key(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(notesOf(rig.block()),
                 (Notes{{60, 1.0, 0.75}, {62, 2.0, 0.75}, {60, 3.0, 0.75}, {62, 4.0, 0.75}}));
        QCOMPARE(rig.edits, 1);
    }

    void delete_NothingSelectedEmitsNothing_AllKeepsBlockLength()
    {
        Rig rig;
        rig.addMelodyTrack({{60, 1, 1}, {62, 2, 1}}, 0, QString(), 6);
        rig.bind();
        rig.showActive();
        rig.canvas->setFocus();
        // With nothing selected the key leaves the song alone and reports no edit.
        key(Qt::Key_Delete);
        QCOMPARE(rig.edits, 0);
        QCOMPARE(rig.block().notes.size(), 2);
        for (QGraphicsItem* item : rig.canvas->scene->items())
            item->setSelected(true);
        key(Qt::Key_Backspace);
        QVERIFY(rig.block().notes.isEmpty());
        // The block keeps its 6 beats even when it has no notes left.
        QCOMPARE(rig.block().durationBeats, 6.0);
        QCOMPARE(rig.edits, 1);
    }

    void rubberBand_ShiftDragSelectsNotes()
    {
        Rig rig;
        rig.addMelodyTrack({{60, 0, 1}, {62, 2, 1}, {64, 6, 1}});
        rig.bind();
        rig.showActive();
        // The band covers rows 30 to 36, pitches 66 to 60, from x 10 to beat 4. The first note
        // starts at x 0, so touching the band is enough; the third, at beat 6, stays outside.
        testsupport::drag(rig.viewport(), rig.at(QPointF(10, 30 * 16)), rig.at(QPointF(4 * 64, 37 * 16)),
                          Qt::LeftButton, Qt::ShiftModifier, 8);
        QCOMPARE(selectedIndexes(*rig.canvas), (QList<int>{0, 1}));
        QCOMPARE(rig.canvas->view->mode, NoteDragMode::None);
        // Rubber-band mode must be switched off after the release, or the next plain drag would
        // select instead of draw.
        QCOMPARE(rig.canvas->view->dragMode(), QGraphicsView::NoDrag);
        // Shift keeps the press on empty grid from drawing a note.
        QCOMPARE(rig.block().notes.size(), 3);
        QCOMPARE(rig.edits, 0);
    }

    void gesture_EndsWhenBlockChangesUnderIt_data()
    {
        QTest::addColumn<Interruption>("interruption");
        QTest::addColumn<bool>("drawing");
        QTest::addColumn<Notes>("after");
        QTest::addColumn<int>("edits");
        // Notes 60 at 0, 64 at 2, 67 at 4; the move takes 60 one beat right, the
        // interruption comes, then the mouse goes on to three beats right.
        QTest::newRow("paste")
            << Interruption::Paste << false << Notes{{67, 0, 1}, {60, 1, 1}, {64, 2, 1}, {67, 4, 1}} << 1;
        QTest::newRow("delete key")
            << Interruption::DeleteKey << false << Notes{{64, 2, 1}, {67, 4, 1}} << 1;
        QTest::newRow("right click delete")
            << Interruption::RightClickDelete << false << Notes{{60, 1, 1}, {64, 2, 1}} << 1;
        // The undo replaces the notes and reports no edit, and the abandoned move must not report
        // one either.
        QTest::newRow("undo") << Interruption::Undo << false << Notes{{64, 2, 1}, {67, 4, 1}} << 0;
        QTest::newRow("recorded note")
            << Interruption::RecordedNote << false
            << Notes{{62, 0.5, 0.5}, {60, 1, 1}, {64, 2, 1}, {67, 4, 1}} << 1;
        // Drawing a note at 72 from beat 6: the recording sorts it away from its index.
        QTest::newRow("recorded note while drawing")
            << Interruption::RecordedNote << true
            << Notes{{60, 0, 1}, {62, 0.5, 0.5}, {64, 2, 1}, {67, 4, 1}, {72, 6, 0.5}} << 1;
    }
    void gesture_EndsWhenBlockChangesUnderIt()
    {
        QFETCH(Interruption, interruption);
        QFETCH(bool, drawing);
        QFETCH(Notes, after);
        QFETCH(int, edits);
        Rig rig;
        rig.addMelodyTrack({{64, 2, 1}, {67, 4, 1}});
        // Taken before note 60 is added, so loading it removes the very note being dragged.
        const QJsonObject before = rig.song.toJson(); // what an undo brings back
        rig.block().notes.prepend(NoteEvent{60, 0, 1, 100});
        rig.bind();
        rig.showActive();
        // Puts 72 at the top and 60 at the bottom of the 13 rows, so both press positions are in
        // view.
        rig.canvas->scrollToTopPitch(72, false);
        if (interruption == Interruption::Paste) {
            // The click selects 67 for copying and also gives the grid the focus for the key.
            testsupport::click(rig.viewport(), rig.at(4.5, 67));
            key(Qt::Key_C, Qt::ControlModifier);
        }

        const double row = drawing ? 72 : 60;
        const double startBeat = drawing ? 6.25 : 0.25;
        testsupport::mousePress(rig.viewport(), rig.at(startBeat, int(row)));
        // When drawing, the mouse stays where it was, so the new note keeps its first length.
        testsupport::mouseMove(rig.viewport(), rig.at(startBeat + (drawing ? 0 : 1), int(row)),
                               Qt::LeftButton);
        switch (interruption) {
        case Interruption::Paste:
            key(Qt::Key_V, Qt::ControlModifier);
            break;
        case Interruption::DeleteKey:
            // The first move's rebuild dropped the selection.
            itemFor(*rig.canvas, 0)->setSelected(true);
            key(Qt::Key_Delete);
            break;
        case Interruption::RightClickDelete:
            // The right button goes down while the left is still held. With the selection gone
            // after the rebuild, only the clicked note is deleted.
            testsupport::mousePress(rig.viewport(), rig.at(4.5, 67), Qt::RightButton);
            testsupport::mouseRelease(rig.viewport(), rig.at(4.5, 67), Qt::RightButton);
            break;
        case Interruption::Undo:
            // Loading alone does not update the canvas; the signal does, as with a real undo.
            rig.song.loadJson(before);
            emit rig.song.changed();
            break;
        case Interruption::RecordedNote:
            rig.playFrom(0.5);
            QTest::keyPress(QApplication::focusWidget(), Qt::Key_D);
            // Moves the position on by hand while the key is down, so the recorded length does not
            // depend on real time.
            rig.setBeat(1.0);
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_D);
            rig.engine->pause();
            break;
        }
        // The left button is still held and the mouse goes on, two rows up and three beats right
        // of the press. A gesture that has ended must ignore both this move and the release.
        testsupport::mouseMove(rig.viewport(), rig.at(startBeat + 3, int(row) + 2), Qt::LeftButton);
        testsupport::mouseRelease(rig.viewport(), rig.at(startBeat + 3, int(row) + 2));

        QCOMPARE(notesOf(rig.block()), after);
        QCOMPARE(rig.edits, edits);
        QCOMPARE(rig.canvas->view->mode, NoteDragMode::None);
        // A note started by the press or the recording must not keep sounding once its gesture has
        // been cut short.
        QVERIFY(rig.silentAfterTails());
    }
};

// The test object lives for this call alone, and the result of the run is passed back to the
// caller.
static int runPianoRollEditingTests(int argc, char** argv)
{
    PianoRollEditingTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runPianoRollEditingTests);

#include "tst_pianorollediting.moc"
