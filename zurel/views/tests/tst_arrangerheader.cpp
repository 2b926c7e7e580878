/*
 * Drives the arranger's header column with clicks and checks the result in the song, in the
 * arranger's selection and in the painted pixels. Most tests fill a small song, bind it through
 * the harness, click a point in the column's own coordinates and then read the mute flags, fold
 * state or selected tracks back. The click points follow from the lane heights listed above
 * fillSong, so a change to a lane's height or to the song moves every point below it. The last
 * test leaves the harness and puts the arranger in a window beside a text field, because focus is
 * what it checks.
 */
#include "arrangerfixture.h"
#include "viewfixtures.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/views/arrangercolors.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/arrangerheadercolumn.h"

#include "testsupport/mouseinput.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using arrangerfixture::Harness;
using viewfixtures::loopTrack;
using viewfixtures::melodyTrack;

namespace {

// Lanes of the song below: chord 0-26, "ZURELS" 26-44, melody tracks 0 and 1 from 44 and
// 86, "ACOMPAÑAMIENTO" 128-146, the percussion group 146-168, its drum track 168-210.
void fillSong(Project& song)
{
    // The drum track has index 2 but sits under its own section and group, so lane order and track
    // index differ. Piano has no blocks, which leaves its lane empty for clicks on the grid.
    song.tracks = {melodyTrack(QStringLiteral("Flauta"), {{0, 4}}),
                   melodyTrack(QStringLiteral("Piano"), {}),
                   loopTrack(QStringLiteral("Bombo"), QStringLiteral("bombo"), {{0, 4}})};
}

// Grabbing renders the widget afresh, so a colour read after a click shows the new state without
// waiting for a paint event. The position is used as an image pixel, which matches the widget
// point at a device pixel ratio of 1.
QColor pixelAt(QWidget* widget, const QPoint& pos)
{
    return widget->grab().toImage().pixelColor(pos);
}

} // namespace

// Each test builds its own song and arranger, so a mute or a fold made by one test cannot show up
// in another.
class ArrangerHeaderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void click_ByLanePart_data();
    void click_ByLanePart();
    void click_FollowsGridScroll();
    void ctrlClick_PaintsActiveAndOtherSelection();
    void muteBox_PaintedByState();
    void longName_Elided();
    void noSong_BackgroundOnly();
    void click_CommitsFocusedFieldFirst_data();
    void click_CommitsFocusedFieldFirst();

private:
    // Shared by the whole suite for its loop library, which the tests pass along with songs that
    // hold a drum track. Songs of melody tracks alone are bound without it.
    std::unique_ptr<viewfixtures::ViewServices> services;
};

void ArrangerHeaderTest::initTestCase()
{
    services = std::make_unique<viewfixtures::ViewServices>();
    // A failure here makes Qt Test skip the test functions, so none of them runs against missing
    // content.
    QVERIFY(services->isValid());
}

// Every row starts from a fresh song with track 0 selected, so "0 0 0 [0]" with no edits means
// that the click changed nothing. Selecting a track counts as no edit, while muting and folding
// count as one.
void ArrangerHeaderTest::click_ByLanePart_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("state"); // harmony mute, track 1 mute, folded, selection
    QTest::addColumn<int>("edits");
    const int left = int(Qt::LeftButton);
    const int none = int(Qt::NoModifier);
    QTest::newRow("chord lane M") << QPoint(155, 13) << left << none << "1 0 0 [0]" << 1;
    QTest::newRow("chord lane name") << QPoint(40, 13) << left << none << "0 0 0 [0]" << 0;
    // Same x as the chord lane's mute box, but y 35 lies in the section row from 26 to 44, which
    // takes no mute.
    QTest::newRow("section header at the M spot") << QPoint(155, 35) << left << none
                                                  << "0 0 0 [0]" << 0;
    QTest::newRow("track M") << QPoint(150, 107) << left << none << "0 1 0 [0]" << 1;
    QTest::newRow("track name") << QPoint(40, 107) << left << none << "0 0 0 [1]" << 0;
    QTest::newRow("right click on a name") << QPoint(40, 107) << int(Qt::RightButton) << none
                                           << "0 0 0 [1]" << 0;
    // Ctrl toggles a track, except that the last selected one stays, so the selection does not
    // become empty.
    QTest::newRow("ctrl on the only selected") << QPoint(40, 65) << left
                                               << int(Qt::ControlModifier) << "0 0 0 [0]" << 0;
    QTest::newRow("ctrl on another") << QPoint(40, 107) << left << int(Qt::ControlModifier)
                                     << "0 0 0 [0,1]" << 0;
    QTest::newRow("group header") << QPoint(40, 157) << left << none << "0 0 1 [0]" << 1;
    // A group row has no mute box, so a click at that x folds the group just as one on its name
    // does.
    QTest::newRow("group header at the M spot") << QPoint(155, 157) << left << none
                                                << "0 0 1 [0]" << 1;
    QTest::newRow("below the lanes") << QPoint(40, 300) << left << none << "0 0 0 [0]" << 0;
}

void ArrangerHeaderTest::click_ByLanePart()
{
    QFETCH(QPoint, pos);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    Harness h;
    fillSong(h.song);
    h.bind(nullptr, services->loops.get());
    testsupport::click(h.arranger.header, pos, Qt::MouseButton(button),
                       Qt::KeyboardModifiers(modifiers));
    QStringList selection;
    // Joined in stored order, so "0,1" also fixes that a track added with Ctrl comes after the one
    // selected before.
    for (int track : h.arranger.selectedNoteTracks)
        selection << QString::number(track);
    const QString state =
        QStringLiteral("%1 %2 %3 [%4]")
            .arg(int(h.song.harmonyTrack.muted))
            .arg(int(h.song.tracks[1].muted))
            .arg(int(h.arranger.isGroupCollapsed(QStringLiteral("acomp/percusion"))))
            .arg(selection.join(QLatin1Char(',')));
    QTEST(state, "state");
    QTEST(h.editedCount, "edits");
}

void ArrangerHeaderTest::click_FollowsGridScroll()
{
    // Given enough melody tracks to scroll the grid down by 30 px.
    Harness h;
    // Ten melody lanes of 42 px from y 44 end at 464, more than the 400 px height of the arranger.
    // They are added before the binding so that the first scene already has them.
    for (int i = 0; i < 10; ++i)
        h.song.tracks.append(melodyTrack(QStringLiteral("Pista %1").arg(i), {}));
    h.bind();
    QScrollBar* bar = h.arranger.view->verticalScrollBar();
    // The scroll bar clamps its value, so with a shorter range the next line would scroll by less
    // and the points below would hit other lanes.
    QVERIFY(bar->maximum() >= 30);
    bar->setValue(30);

    // Then widget y 60 hits scene y 90, the second track's lane, and y 20 the first's.
    testsupport::click(h.arranger.header, QPoint(40, 60));
    QCOMPARE(h.arranger.activeNoteTrack, 1);
    testsupport::click(h.arranger.header, QPoint(40, 20));
    QCOMPARE(h.arranger.activeNoteTrack, 0);
    // The mute box moves with its lane: track 1's box is centred at 107 - 30.
    testsupport::click(h.arranger.header, QPoint(150, 77));
    QVERIFY(h.song.tracks[1].muted);
}

void ArrangerHeaderTest::ctrlClick_PaintsActiveAndOtherSelection()
{
    Harness h;
    fillSong(h.song);
    h.bind(nullptr, services->loops.get());
    const CanvasColors& colours = canvasColors();
    // The points at x 4 lie at the middle height of lanes 44-86 and 86-128. Track 0 is selected
    // from the start and track 1 shows the plain background.
    QCOMPARE(pixelAt(h.arranger.header, {4, 65}), kLaneSelected);
    QCOMPARE(pixelAt(h.arranger.header, {4, 107}), colours[CanvasColor::RulerBackground]);

    testsupport::click(h.arranger.header, QPoint(40, 107), Qt::LeftButton, Qt::ControlModifier);
    // The track clicked with Ctrl becomes the active one and takes the strong fill, and the one
    // selected before drops to the alternative fill.
    QCOMPARE(pixelAt(h.arranger.header, {4, 107}), kLaneSelected);
    QCOMPARE(pixelAt(h.arranger.header, {4, 65}), kLaneSelectedAlt);
    // Chord lane, section and group rows keep their own fills.
    QCOMPARE(pixelAt(h.arranger.header, {4, 13}), colours[CanvasColor::ChordLane]);
    // The section row uses the same colour as an active lane, so this colour alone does not tell
    // that a track is selected.
    QCOMPARE(pixelAt(h.arranger.header, {4, 35}), kLaneSelected);
    QCOMPARE(pixelAt(h.arranger.header, {4, 157}), QColor(0xc9, 0xe0, 0xb0));
}

void ArrangerHeaderTest::muteBox_PaintedByState()
{
    Harness h;
    fillSong(h.song);
    h.song.tracks[1].muted = true;
    h.bind(nullptr, services->loops.get());
    // Track 1's lane runs 86 to 127: mid 106, the box from (147, 98) to (162, 113).
    QCOMPARE(muteButtonRect(QRect(0, 86, 170, 42)), QRect(QPoint(147, 98), QPoint(162, 113)));
    // The sample lies 3 px inside the box's left and top edges. For track 0 the lane's middle is
    // 64, the box starts at y 56, and the same offset gives y 59.
    QCOMPARE(pixelAt(h.arranger.header, {150, 101}), kAudioBlock);
    // Track 0 is selected: its open box shows the lane fill.
    QCOMPARE(pixelAt(h.arranger.header, {150, 59}), kLaneSelected);
    testsupport::click(h.arranger.header, QPoint(150, 101));
    QVERIFY(!h.song.tracks[1].muted);
    QCOMPARE(pixelAt(h.arranger.header, {150, 101}), canvasColors()[CanvasColor::RulerBackground]);
}

void ArrangerHeaderTest::longName_Elided()
{
    // Given a name far wider than the 134 px of the text, and the same lane named with its
    // elided form: both paint the same.
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("Una pista con un nombre larguísimo de verdad"), {})};
    h.bind();
    h.arranger.selectAudioTrack(-1);
    const QImage full = h.arranger.header->grab().toImage();
    // Lane 0 is the chord lane and lane 1 the section row, so the first track is lane 2.
    const QString label = h.arranger.lanes[2].label;
    const QString elided =
        h.arranger.header->fontMetrics().elidedText(label, Qt::ElideRight, 134);
    // Without this check a name short enough to fit would pass the comparison below with nothing
    // cut.
    QVERIFY(elided.endsWith(QChar(0x2026)));
    // The label puts three characters before the track's name. Dropping them here makes the
    // rebuilt label equal the elided text, which fits the width and is painted uncut.
    h.song.tracks[0].name = elided.mid(3);
    h.arranger.rebuildScene();
    QCOMPARE(h.arranger.lanes[2].label, elided);
    QCOMPARE(h.arranger.header->grab().toImage(), full);
}

void ArrangerHeaderTest::noSong_BackgroundOnly()
{
    // No setContext call, so there is no song and no lane. The column still has its fixed width
    // and its background.
    TrackArranger arranger;
    arranger.resize(600, 300);
    arranger.show();
    QCOMPARE(arranger.header->width(), 170);
    QCOMPARE(pixelAt(arranger.header, {4, 13}), canvasColors()[CanvasColor::RulerBackground]);
    // This is the spot of the chord lane's mute box, but there is no chord track to mute, so the
    // click must do nothing.
    testsupport::click(arranger.header, QPoint(155, 13));
    QCOMPARE(arranger.header->toolTip(),
             QStringLiteral("Click en un grupo lo pliega o lo despliega. «M» silencia ese carril."));
}

void ArrangerHeaderTest::click_CommitsFocusedFieldFirst_data()
{
    QTest::addColumn<bool>("onHeader");
    QTest::newRow("header column") << true;
    QTest::newRow("grid") << false;
}

void ArrangerHeaderTest::click_CommitsFocusedFieldFirst()
{
    QFETCH(bool, onHeader);
    // Given a name field (as in the track inspector) holding the focus beside the arranger.
    Project song;
    fillSong(song);
    // Created after the song and so destroyed before it, which takes the arranger down while the
    // song it was given still exists.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* arranger = new TrackArranger(&window);
    layout->addWidget(field);
    layout->addWidget(arranger, 1);
    arranger->setContext(&song, nullptr, services->loops.get());
    // Both signals append to one list, so the comparison checks their order as well as that each
    // came exactly once.
    QStringList order;
    connect(field, &QLineEdit::editingFinished, field, [&] { order << QStringLiteral("commit"); });
    connect(arranger, &TrackArranger::laneSelectionChanged, arranger,
            [&] { order << QStringLiteral("selection"); });
    window.resize(1200, 450);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    // The field must hold the focus before the typing, since losing it is what makes the field
    // emit editingFinished.
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("Bajo nuevo"));

    // When the second melody lane is clicked as a window system delivers the click...
    if (onHeader)
        QTest::mouseClick(arranger->header, Qt::LeftButton, {}, QPoint(40, 107));
    else
        QTest::mouseClick(arranger->view->viewport(), Qt::LeftButton, {}, QPoint(300, 107));

    // ...then the field finishes its edit before the selection changes.
    QCOMPARE(order, (QStringList{QStringLiteral("commit"), QStringLiteral("selection")}));
    // Both points are at y 107, inside the second melody lane from 86 to 128, so the header and
    // the grid must give the same result.
    QCOMPARE(arranger->activeNoteTrack, 1);
    // The focus lands on the arranger itself, not on the header or the viewport that was clicked,
    // so the next key goes to the arranger.
    QCOMPARE(QApplication::focusWidget(), arranger);
}

// The test object lives on this function's stack, so its shared services are released when the
// suite ends and not at program exit.
static int runArrangerHeaderTests(int argc, char** argv)
{
    ArrangerHeaderTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runArrangerHeaderTests);

#include "tst_arrangerheader.moc"
