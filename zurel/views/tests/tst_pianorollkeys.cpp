/*
 * Plays the piano roll from the computer keyboard and from the on-screen key column, then checks
 * what sounds and what is written. Each test builds its own Rig, adds a melody track, binds it and
 * sends input; results are read from the canvas's held keys, the rig's sounding frequency and the
 * block's notes. With playback stopped a key just sounds, while with playback running its release
 * also adds a note and counts one edit. Key events go to the focus widget, so the grid needs the
 * focus first.
 */
#include "pianorollfixture.h"

#include "zurel/views/pianokeyboardwidget.h"
#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/pianorollgridview.h"

#include "zurel/audio/playbackengine.h"

#include "testsupport/mouseinput.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

using pianorollfixture::notesOf;
using pianorollfixture::Rig;
using Notes = QList<QVector<double>>;

namespace {

// A key event as the window system delivers it, to the focus widget.
void sendKey(QEvent::Type type, Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             bool autoRepeat = false)
{
    // The focus widget is looked up anew for each event, so a release can reach another widget
    // than its press did; the focus test relies on this.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QKeyEvent event(type, code, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(focus, &event);
}
void press(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
{
    sendKey(QEvent::KeyPress, code, modifiers, autoRepeat);
}
void release(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             bool autoRepeat = false)
{
    sendKey(QEvent::KeyRelease, code, modifiers, autoRepeat);
}

// A rig whose canvas has the focus, as after a click on the grid.
void focusGrid(Rig& rig)
{
    rig.showActive();
    // The right button gives the canvas the focus without adding a note, so the edit counts
    // checked by the tests still start from zero.
    testsupport::click(rig.viewport(), rig.at(10.5, 70), Qt::RightButton);
    QCOMPARE(QApplication::focusWidget(), rig.canvas);
}

} // namespace

// QTest runs the private slots. A slot ending in _data fills the table for the slot of the same
// name, which then runs once per row.
class PianoRollKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void letters_OctaveKeysAndShift_data()
    {
        QTest::addColumn<int>("octaveUps");   // X presses (negative: Z presses)
        QTest::addColumn<int>("letter");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("pitch");
        QTest::addColumn<int>("octave");
        QTest::newRow("C at octave 4") << 0 << int(Qt::Key_C) << false << 60 << 4;
        QTest::newRow("Shift+F") << 0 << int(Qt::Key_F) << true << 66 << 4;
        QTest::newRow("A one up") << 1 << int(Qt::Key_A) << false << 81 << 5;
        // Octave o starts at pitch 12 * (o + 1). Four X presses from 4 give 5, 6, 7 and 7 again,
        // so B is 96 + 11 = 107 and Shift raises it to 108. Downwards Z stops at 1, where C is 24.
        QTest::newRow("Shift+B at 7, X keeps 7") << 4 << int(Qt::Key_B) << true << 108 << 7;
        QTest::newRow("C at 1, Z keeps 1") << -4 << int(Qt::Key_C) << false << 24 << 1;
        QTest::newRow("G two down") << -2 << int(Qt::Key_G) << false << 43 << 2;
    }
    void letters_OctaveKeysAndShift()
    {
        QFETCH(int, octaveUps);
        QFETCH(int, letter);
        QFETCH(bool, shift);
        QFETCH(int, pitch);
        QFETCH(int, octave);
        Rig rig;
        rig.addMelodyTrack({});
        rig.bind();
        focusGrid(rig);
        for (int i = 0; i < std::abs(octaveUps); ++i) {
            // Shift does not matter to the octave keys.
            QTest::keyClick(rig.canvas, octaveUps > 0 ? Qt::Key_X : Qt::Key_Z, Qt::ShiftModifier);
        }
        QCOMPARE(rig.canvas->octave, octave);
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        press(Qt::Key(letter), modifiers);
        QCOMPARE(rig.canvas->heldKeys.value(letter), pitch);
        QVERIFY2(rig.sounds(pitch), qPrintable(QString::number(rig.soundingHz())));
        release(Qt::Key(letter), modifiers);
        QCOMPARE(rig.soundingHz(), 0.0);
        QVERIFY(rig.canvas->heldKeys.isEmpty());
        // Stopped: nothing is written.
        QVERIFY(rig.block().notes.isEmpty());
        QCOMPARE(rig.edits, 0);
    }

    // A held letter has to remember the pitch it started. A sounds 69 at octave 4; after Z the
    // same letter means 57, so a release that worked out the pitch afresh would leave 69 sounding.
    void heldLetter_NoRetrigger_OctaveChangeReleasesSoundedPitch()
    {
        Rig rig;
        rig.addMelodyTrack({});
        rig.bind();
        focusGrid(rig);
        press(Qt::Key_A);
        for (int i = 0; i < 3; ++i) {
            // A held key can arrive as pairs of press and release marked as auto-repeat. Neither
            // half may count, or the note would be cut and started again.
            press(Qt::Key_A, Qt::NoModifier, true);
            release(Qt::Key_A, Qt::NoModifier, true);
        }
        QCOMPARE(rig.canvas->heldKeys.size(), 1);
        QVERIFY(rig.sounds(69));
        // A second plain press of the held key is passed on, not sounded again.
        press(Qt::Key_A);
        QCOMPARE(rig.canvas->heldKeys.value(Qt::Key_A), 69);

        QTest::keyClick(rig.canvas, Qt::Key_Z);
        QCOMPARE(rig.canvas->octave, 3);
        release(Qt::Key_A);
        QCOMPARE(rig.soundingHz(), 0.0);
        press(Qt::Key_A);
        QVERIFY(rig.sounds(57));
        release(Qt::Key_A);
    }

    void arrows_ScrollAlsoOnAutoRepeat_CtrlKeysPassOn()
    {
        Rig rig;
        rig.addMelodyTrack({});
        rig.bind();
        focusGrid(rig);
        press(Qt::Key_Up);
        press(Qt::Key_Up, Qt::NoModifier, true);
        QCOMPARE(rig.canvas->topPitch, 74);
        press(Qt::Key_Down, Qt::NoModifier, true);
        QCOMPARE(rig.canvas->topPitch, 73);
        // Other auto-repeats do nothing.
        press(Qt::Key_X, Qt::NoModifier, true);
        QCOMPARE(rig.canvas->octave, 4);

        // Ctrl+A is not a note and goes on to the enclosing widgets.
        QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(rig.canvas, &ctrlA);
        // A QKeyEvent starts out accepted, so a clear flag shows that the canvas ignored it. The
        // event is built here and not by press() because its flag is needed afterwards.
        QVERIFY(!ctrlA.isAccepted());
        QVERIFY(rig.canvas->heldKeys.isEmpty());
        QCOMPARE(rig.soundingHz(), 0.0);
    }

    void recording_WhilePlaying_SnappedStartAndLength_data()
    {
        QTest::addColumn<double>("blockStart");
        QTest::addColumn<double>("pressBeat");
        QTest::addColumn<double>("releaseBeat");
        QTest::addColumn<bool>("stopBeforeRelease");
        // An expected note is pitch, start and length in beats, the start counted from the
        // beginning of the block.
        QTest::addColumn<Notes>("notes");
        QTest::newRow("4.2 to 5.1") << 0.0 << 4.2 << 5.1 << false << Notes{{60, 4.0, 1.0}};
        // A tap of 0.1 beats still becomes a note one step long, 0.5.
        QTest::newRow("4.2 to 4.3, one step") << 0.0 << 4.2 << 4.3 << false << Notes{{60, 4.0, 0.5}};
        // Song beat 4.0 lies 2.0 into a block that begins at beat 2.
        QTest::newRow("block at 2") << 2.0 << 4.2 << 5.1 << false << Notes{{60, 2.0, 1.0}};
        QTest::newRow("stopped in between") << 0.0 << 4.2 << 5.1 << true << Notes{{60, 4.0, 1.0}};
    }
    void recording_WhilePlaying_SnappedStartAndLength()
    {
        QFETCH(double, blockStart);
        QFETCH(double, pressBeat);
        QFETCH(double, releaseBeat);
        QFETCH(bool, stopBeforeRelease);
        QFETCH(Notes, notes);
        Rig rig;
        rig.addMelodyTrack({}, blockStart);
        rig.bind();
        focusGrid(rig);
        rig.playFrom(0);
        rig.setBeat(pressBeat);
        press(Qt::Key_C);
        QVERIFY(rig.sounds(60));
        rig.setBeat(releaseBeat);
        // A note begun while playing must still be closed when playback stops before the key comes
        // up; it ends where the playhead stood.
        if (stopBeforeRelease)
            rig.engine->pause();
        release(Qt::Key_C);
        QCOMPARE(notesOf(rig.block()), notes);
        QCOMPARE(rig.edits, 1);
        QVERIFY(rig.canvas->recordingStarts.isEmpty());
    }

    void keyboardColumn_PlaysGlidesAndRecords()
    {
        Rig rig;
        rig.addMelodyTrack({});
        rig.bind();
        rig.showActive();
        PianoKeyboardWidget* keyboard = rig.canvas->keyboard;
        // Grid rows supply the y for the key column too, which holds while the two are level; the
        // next check confirms it for pitch 64.
        const auto rowY = [&](int pitch) { return rig.at(0, pitch).y(); };
        QCOMPARE(keyboard->pitchAtY(rowY(64)), 64);

        testsupport::mousePress(keyboard, QPoint(20, rowY(64)), Qt::RightButton);
        QCOMPARE(keyboard->pressedPitch, -1);
        QCOMPARE(rig.soundingHz(), 0.0);

        rig.playFrom(1.0);
        testsupport::mousePress(keyboard, QPoint(20, rowY(64)));
        QVERIFY(rig.sounds(64));
        rig.setBeat(2.0);
        // Gliding to another key ends one note and begins the next at the same beat: 64 runs from
        // 1 to 2, 67 from 2 to 3. Each finished note is an edit of its own, hence 2.
        testsupport::mouseMove(keyboard, QPoint(20, rowY(67)), Qt::LeftButton);
        QCOMPARE(keyboard->pressedPitch, 67);
        QVERIFY(rig.sounds(67));
        rig.setBeat(3.0);
        testsupport::mouseRelease(keyboard, QPoint(20, rowY(67)));
        QCOMPARE(rig.soundingHz(), 0.0);
        QCOMPARE(notesOf(rig.block()), (Notes{{64, 1.0, 1.0}, {67, 2.0, 1.0}}));
        QCOMPARE(rig.edits, 2);
    }

    void focusLost_ReleasesHeldLetters_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("stopped") << false;
        QTest::newRow("recording") << true;
    }
    // Losing the focus must end a held letter by itself, because the release event goes elsewhere.
    // The playhead is put on 3.0 before the focus moves, so the recorded E runs from 2.0 to 3.0.
    void focusLost_ReleasesHeldLetters()
    {
        QFETCH(bool, playing);
        Rig rig;
        rig.addMelodyTrack({});
        auto* other = new QLineEdit(&rig.window);
        rig.window.layout()->addWidget(other);
        rig.bind();
        focusGrid(rig);
        if (playing)
            rig.playFrom(2.0);
        press(Qt::Key_E);
        QVERIFY(rig.sounds(64));
        if (playing)
            rig.setBeat(3.0);

        // Focus moves on while E is down; its release goes to the line edit.
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), other);
        release(Qt::Key_E);
        QCOMPARE(rig.soundingHz(), 0.0);
        QVERIFY(rig.canvas->heldKeys.isEmpty());
        QVERIFY(rig.canvas->recordingStarts.isEmpty());
        QCOMPARE(notesOf(rig.block()), (playing ? Notes{{64, 2.0, 1.0}} : Notes{}));
        QCOMPARE(rig.edits, playing ? 1 : 0);
        // Paused first, so that the E played next sounds without being recorded.
        if (playing)
            rig.engine->pause();

        // Back on the grid the letter plays again.
        rig.canvas->setFocus(Qt::MouseFocusReason);
        press(Qt::Key_E);
        QVERIFY(rig.sounds(64));
        release(Qt::Key_E);
        QCOMPARE(rig.soundingHz(), 0.0);
    }
};

static int runPianoRollKeysTests(int argc, char** argv)
{
    PianoRollKeysTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runPianoRollKeysTests);

#include "tst_pianorollkeys.moc"
