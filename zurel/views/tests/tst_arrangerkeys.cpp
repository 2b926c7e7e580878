/*
 * Types keys into the arranger and opens its chord menu, then checks the chords and blocks that
 * end up in the song. Letters and menu entries both become a degree and an extension in the chord
 * track, so the tests compare one text form made by chordsOf. The edit count is checked beside it
 * to catch an edit that leaves the song looking the same. Two tests also bind a real engine and
 * render its player to hear the preview of a typed chord.
 */
#include "arrangerfixture.h"
#include "viewfixtures.h"

#include "audiofixtures.h"
#include "enginefixture.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/views/arrangergridview.h"

#include "testsupport/modaldriver.h"
#include "testsupport/mouseinput.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cmath>

using arrangerfixture::Harness;
using viewfixtures::melodyTrack;

namespace {

// "degree extension" of every chord, in bar order.
QStringList chordsOf(const Project& song)
{
    // Start and length are in beats within the bar, and the extension is 0 for a triad, 1 for a
    // seventh and 2 for a ninth. A seventh on V filling the first 4/4 bar reads "bar 0 at 0 for 4:
    // 5 1".
    QStringList chords;
    for (const HarmonyBlock& block : song.harmonyTrack.blocks) {
        for (const HarmonyDegreeEvent& e : block.events)
            chords << QStringLiteral("bar %1 at %2 for %3: %4 %5")
                          .arg(block.barIndex)
                          .arg(e.startBeat)
                          .arg(e.durationBeats)
                          .arg(e.degree)
                          .arg(int(e.extension));
    }
    return chords;
}

// A submenu counts as one entry under its title, and a separator would add an empty text, so a
// comparison with this list fixes the menu's whole layout.
QStringList textsOf(QMenu* menu)
{
    QStringList texts;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions)
        texts << action->text();
    return texts;
}

// Needed because QTest::keyClick cannot mark a key as auto-repeated. The event goes straight to
// the widget, without the shortcut handling that keyClick performs first.
void sendKey(QWidget* widget, QEvent::Type type, Qt::Key key, bool autoRepeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(widget, &event);
}

double largestDifference(const QVector<float>& a, const QVector<float>& b)
{
    // Different lengths give 1e9, which fails any tolerance used here. Two empty buffers give 0,
    // so a caller must check separately that there is sound.
    double largest = a.size() == b.size() ? 0.0 : 1e9;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, double(std::abs(a[i] - b[i])));
    return largest;
}

} // namespace

// Keeps no data between tests: each one builds its own arranger, and those that need an engine
// build their own services.
class ArrangerKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void letter_InsertsChordOfKey_data();
    void letter_InsertsChordOfKey();
    void letter_ChordFromPlayheadStep_data();
    void letter_ChordFromPlayheadStep();
    void letter_AutoRepeatIgnored();
    void letter_WithoutSong_Nothing();
    void altLetter_BeatsWindowMnemonics_data();
    void altLetter_BeatsWindowMnemonics();
    void deleteKeys_RemoveSelectedBlock_data();
    void deleteKeys_RemoveSelectedBlock();
    void chordPreview_ReachesPreviewChannel();
    void chordPreview_SilentWhenChordsMuted();
    void chordMenu_AtGridStepUnderMouse_data();
    void chordMenu_AtGridStepUnderMouse();
    void chordMenu_Dismissed_Nothing();
};

// The rows assume C major, the key of a new song. A letter names a note, Shift raises it by a
// semitone, and the chord is the one built on that note if the key contains it.
void ArrangerKeysTest::letter_InsertsChordOfKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("chord"); // empty: none
    const QString bar0 = QStringLiteral("bar 0 at 0 for 4: %1");
    QTest::newRow("D: ii") << int(Qt::Key_D) << int(Qt::NoModifier) << bar0.arg("2 0");
    QTest::newRow("Ctrl+G: V7") << int(Qt::Key_G) << int(Qt::ControlModifier) << bar0.arg("5 1");
    QTest::newRow("Ctrl+Alt+G: V9, Alt wins")
        << int(Qt::Key_G) << int(Qt::ControlModifier | Qt::AltModifier) << bar0.arg("5 2");
    // C raised by a semitone is not a note of C major, so no degree fits and nothing is inserted.
    QTest::newRow("Shift+C: outside the key") << int(Qt::Key_C) << int(Qt::ShiftModifier)
                                              << QString();
    // B raised by a semitone is C again, the first degree, so the result goes by pitch and not by
    // the letter typed.
    QTest::newRow("Shift+B: I") << int(Qt::Key_B) << int(Qt::ShiftModifier) << bar0.arg("1 0");
    QTest::newRow("E: iii") << int(Qt::Key_E) << int(Qt::NoModifier) << bar0.arg("3 0");
    QTest::newRow("H is no chord") << int(Qt::Key_H) << int(Qt::NoModifier) << QString();
}

void ArrangerKeysTest::letter_InsertsChordOfKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, chord);
    Harness h;
    // Bound without an engine, so there is no playhead to read and the chord goes to beat 0 and
    // fills the 4-beat bar.
    h.bind();
    QTest::keyClick(&h.arranger, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(chordsOf(h.song), chord.isEmpty() ? QStringList() : QStringList{chord});
    QCOMPARE(h.editedCount, chord.isEmpty() ? 0 : 1);
}

void ArrangerKeysTest::letter_ChordFromPlayheadStep_data()
{
    QTest::addColumn<bool>("compound");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<QString>("chord");
    QTest::newRow("4/4 at 5.7") << false << 5.7 << "bar 1 at 1 for 3: 1 0";
    // Here a bar has 3 beats and a step 1.5, so 5.9 becomes 4.5, which is 1.5 into bar 1 with 1.5
    // left. Rounding would reach 6 and land in the next bar.
    QTest::newRow("6/8 at 5.9") << true << 5.9 << "bar 1 at 1.5 for 1.5: 1 0";
    // A playhead exactly on a bar line belongs to the bar that starts there, so the chord gets the
    // full 4 beats.
    QTest::newRow("4/4 at 8") << false << 8.0 << "bar 2 at 0 for 4: 1 0";
}

void ArrangerKeysTest::letter_ChordFromPlayheadStep()
{
    QFETCH(bool, compound);
    QFETCH(double, playhead);
    QFETCH(QString, chord);
    // Declared before the harness and so destroyed after it, which keeps the engine alive as long
    // as the arranger bound to it.
    viewfixtures::ViewServices services;
    QVERIFY(services.isValid());
    Harness h;
    if (compound) {
        h.song.timeSignature.numerator = 6;
        h.song.timeSignature.denominator = 8;
        h.song.timeSignature.isCompound = true;
    }
    services.engine->setPlayheadBeat(playhead);
    h.bind(services.engine.get(), services.loops.get());
    QTest::keyClick(&h.arranger, Qt::Key_C);
    QCOMPARE(chordsOf(h.song), QStringList{chord});
}

void ArrangerKeysTest::letter_AutoRepeatIgnored()
{
    Harness h;
    h.bind();
    // The first press is the one that counts. The repeats that follow, a Delete among them, must
    // neither add a chord nor take this one away.
    sendKey(&h.arranger, QEvent::KeyPress, Qt::Key_D, false);
    sendKey(&h.arranger, QEvent::KeyPress, Qt::Key_D, true);
    sendKey(&h.arranger, QEvent::KeyPress, Qt::Key_Delete, true);
    sendKey(&h.arranger, QEvent::KeyPress, Qt::Key_D, true);
    sendKey(&h.arranger, QEvent::KeyRelease, Qt::Key_D, false);
    QCOMPARE(chordsOf(h.song).size(), 1);
    // Checked as well as the number of chords, since a repeat that replaced the chord at the same
    // beat would still leave one.
    QCOMPARE(h.editedCount, 1);
}

void ArrangerKeysTest::letter_WithoutSong_Nothing()
{
    TrackArranger arranger;
    arranger.show();
    QTest::keyClick(&arranger, Qt::Key_D);
    QTest::keyClick(&arranger, Qt::Key_Delete);
    // Called directly as well, so that the insertion itself is shown to cope without a song and
    // not just the key handling in front of it.
    arranger.insertHarmonyAtPlayhead(1, ChordExtension::Triad);
    QVERIFY(arranger.lanes.isEmpty());
}

// A and E are both note letters and menu mnemonics of the window, so the same key press has two
// possible takers.
void ArrangerKeysTest::altLetter_BeatsWindowMnemonics_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("chord");
    QTest::newRow("Alt+A: vi9 over \"&Archivo\"") << int(Qt::Key_A) << "bar 0 at 0 for 4: 6 2";
    QTest::newRow("Alt+E: iii9 over \"&Edición\"") << int(Qt::Key_E) << "bar 0 at 0 for 4: 3 2";
}

void ArrangerKeysTest::altLetter_BeatsWindowMnemonics()
{
    QFETCH(int, key);
    QFETCH(QString, chord);
    // Given the arranger in a window whose menus take Alt+A and Alt+E as mnemonics.
    Project song;
    // Created after the song, so the window and the arranger in it are destroyed while the song
    // still exists.
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&Archivo"));
    file->addAction(QStringLiteral("Nuevo"));
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("&Edición"));
    edit->addAction(QStringLiteral("Deshacer"));
    auto* arranger = new TrackArranger;
    // The window takes ownership here, which is why the arranger is created without a parent and
    // never deleted.
    window.setCentralWidget(arranger);
    arranger->setContext(&song, nullptr, nullptr);
    int edits = 0;
    connect(arranger, &TrackArranger::edited, arranger, [&edits] { ++edits; });
    window.resize(1000, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    arranger->setFocus();
    // The key is sent to whatever widget has the focus, so the test waits until that is the
    // arranger.
    QTRY_COMPARE(QApplication::focusWidget(), arranger);

    // When Alt and the letter are typed, the chord goes in and no menu opens.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    QCOMPARE(chordsOf(song), QStringList{chord});
    QCOMPARE(edits, 1);
    // A mnemonic that also fired would leave its menu open, so the inserted chord alone does not
    // prove that the arranger won.
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(!file->isVisible() && !edit->isVisible());
}

void ArrangerKeysTest::deleteKeys_RemoveSelectedBlock_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("select");
    QTest::addColumn<int>("blocksLeft");
    QTest::newRow("Delete") << int(Qt::Key_Delete) << true << 1;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << true << 1;
    QTest::newRow("nothing selected") << int(Qt::Key_Delete) << false << 2;
}

void ArrangerKeysTest::deleteKeys_RemoveSelectedBlock()
{
    QFETCH(int, key);
    QFETCH(bool, select);
    QFETCH(int, blocksLeft);
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("Flauta"), {{0, 4}, {8, 4}})};
    h.bind();
    // Scene x is 32 px a beat, so this is beat 8.625, inside the second block from 8 to 12, and y
    // 65 is in the first melody lane.
    if (select)
        testsupport::click(h.arranger.view->viewport(), h.viewPoint({8 * 32 + 20, 65}));
    QTest::keyClick(&h.arranger, Qt::Key(key));
    QCOMPARE(int(h.song.tracks[0].melodyBlocks.size()), blocksLeft);
    // The block at beat 0 must be the one left, which shows that the selected block was removed
    // and not just any block.
    QCOMPARE(h.song.tracks[0].melodyBlocks[0].startBeat, 0.0);
    // Exactly one edit after a click and a key also shows that selecting the block is not an edit.
    QCOMPARE(h.editedCount, select ? 1 : 0);
}

void ArrangerKeysTest::chordPreview_ReachesPreviewChannel()
{
    // Given an engine on the test SoundFont and a player on the same bank for reference.
    viewfixtures::ViewServices services;
    QVERIFY(services.isValid());
    SoundfontPlayer reference(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(reference.loadGmBank(services.dir.filePath(QStringLiteral("gm.sf2"))));
    // The reference goes through the same two programs as the tested player, 33 and then 0, so
    // both channels have the same history when the notes start.
    reference.selectGmProgram(13, 33);
    reference.selectGmProgram(13, 0);
    Harness h;
    h.bind(services.engine.get(), services.loops.get());
    // The preview channel was left on the bass by an earlier preview.
    services.player->selectGmProgram(13, 33);

    // When D is typed in C major, ii (D, F, A at octave 4) sounds like the same keys struck
    // at velocity 80 on channel 13 with program 0.
    QElapsedTimer clock;
    // Started before the key press, so the time measured covers the whole hold and cannot come out
    // shorter than it.
    clock.start();
    QTest::keyClick(&h.arranger, Qt::Key_D);
    for (int pitch : {50, 53, 57})
        reference.noteOn(13, pitch, 80);
    const QVector<float> heard = audiofixtures::render(*services.player, 4096);
    const QVector<float> expected = audiofixtures::render(reference, 4096);
    // Two silent buffers would compare as equal, so the reference must be audible before the
    // difference means anything.
    QVERIFY(audiofixtures::rms(expected, 0) > 0.001);
    QVERIFY2(largestDifference(heard, expected) < 1e-4,
             qPrintable(QString::number(largestDifference(heard, expected))));

    // Then every key is let go 600 ms later.
    QVERIFY(enginefixture::soundingHz(*services.player) > 0);
    // The expression is evaluated again on every try, with events processed in between, so the
    // timed release can happen. The long timeout leaves room for a slow machine, and the lower
    // limit is checked next.
    QTRY_COMPARE_WITH_TIMEOUT(enginefixture::soundingHz(*services.player), 0.0, 30000);
    QVERIFY(clock.elapsed() >= 600);
}

void ArrangerKeysTest::chordPreview_SilentWhenChordsMuted()
{
    viewfixtures::ViewServices services;
    QVERIFY(services.isValid());
    Harness h;
    h.song.harmonyTrack.muted = true;
    h.bind(services.engine.get(), services.loops.get());
    QTest::keyClick(&h.arranger, Qt::Key_G);
    // The chord must still be inserted, which shows that the silence comes from the mute and not
    // from an ignored key.
    QCOMPARE(chordsOf(h.song).size(), 1);
    QCOMPARE(enginefixture::soundingHz(*services.player), 0.0);
}

// An empty submenu means that the entry is in the top level of the menu. The rows cover both mouse
// buttons and all three extensions.
void ArrangerKeysTest::chordMenu_AtGridStepUnderMouse_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("chord");
    // 6/8: scene x 100 is beat 3.125, floored to the step 3.0, the start of bar 2.
    QTest::newRow("right press, ii") << int(Qt::RightButton) << "" << "ii"
                                     << "bar 1 at 0 for 3: 2 0";
    QTest::newRow("left press, V7") << int(Qt::LeftButton) << "Con séptima" << "V7"
                                    << "bar 1 at 0 for 3: 5 1";
    QTest::newRow("right press, vii°9") << int(Qt::RightButton) << "Con novena" << "vii°9"
                                        << "bar 1 at 0 for 3: 7 2";
}

void ArrangerKeysTest::chordMenu_AtGridStepUnderMouse()
{
    QFETCH(int, button);
    QFETCH(QString, submenu);
    QFETCH(QString, entry);
    QFETCH(QString, chord);
    Harness h;
    h.song.timeSignature.numerator = 6;
    h.song.timeSignature.denominator = 8;
    h.song.timeSignature.isCompound = true;
    h.bind();

    QStringList topLevel;
    QStringList sevenths;
    bool chosen = false;
    // Has to be set before the click, since the test checks the outcome right after the click
    // returns.
    testsupport::whenPopupShown([&](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        QVERIFY(menu);
        topLevel = textsOf(menu);
        // Reads the submenu's entries without opening it, so this check does not depend on which
        // entry the row picks.
        sevenths = textsOf(testsupport::menuEntry(menu, QStringLiteral("Con séptima"))->menu());
        QMenu* target = menu;
        if (!submenu.isEmpty()) {
            QAction* opener = testsupport::menuEntry(menu, submenu);
            menu->setActiveAction(opener);
            QTest::keyClick(menu, Qt::Key_Right);
            // The submenu may not be up the moment the key is handled, so the test waits until it
            // is the active popup before using it.
            QTRY_COMPARE(QApplication::activePopupWidget(), opener->menu());
            target = opener->menu();
        }
        target->setActiveAction(testsupport::menuEntry(target, entry));
        QTest::keyClick(target, Qt::Key_Return);
        // Set last, because a failed check inside the handler returns from the handler alone. The
        // check after the click then stops the test too.
        chosen = true;
    });
    testsupport::click(h.arranger.view->viewport(), h.viewPoint({100, 13}),
                       Qt::MouseButton(button));
    QVERIFY(chosen);
    QCOMPARE(topLevel, (QStringList{QStringLiteral("Con séptima"), QStringLiteral("Con novena"),
                                    "I", "ii", "iii", "IV", "V", "vi", "vii°"}));
    QCOMPARE(sevenths, (QStringList{"I7", "ii7", "iii7", "IV7", "V7", "vi7", "vii°7"}));
    QCOMPARE(chordsOf(h.song), QStringList{chord});
    QCOMPARE(h.editedCount, 1);
    // The press that opened the menu must not leave a drag behind, or the next mouse move would
    // edit a block.
    QCOMPARE(h.arranger.view->dragMode(), BlockDragMode::None);
}

void ArrangerKeysTest::chordMenu_Dismissed_Nothing()
{
    Harness h;
    h.bind();
    bool shown = false;
    testsupport::whenPopupShown([&](QWidget* popup) {
        shown = true;
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    testsupport::click(h.arranger.view->viewport(), h.viewPoint({100, 13}), Qt::RightButton);
    // If no menu had opened, the song would be unchanged as well, so this must hold for the two
    // checks below to mean anything.
    QVERIFY(shown);
    // Not even an empty block for the bar under the mouse may remain, as the chord track starts
    // with none.
    QVERIFY(h.song.harmonyTrack.blocks.isEmpty());
    QCOMPARE(h.editedCount, 0);
}

static int runArrangerKeysTests(int argc, char** argv)
{
    ArrangerKeysTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runArrangerKeysTests);

#include "tst_arrangerkeys.moc"
