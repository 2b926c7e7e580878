/*
 * Checks what the arranger builds from a song: the lanes stacked in its scene, the block items
 * lying on them, the painted grid, and the ruler and header column beside it. A test fills the
 * harness's song first and then calls bind(), which hands it to the arranger; a song whose fields
 * are assigned after that has to emit changed() before the scene follows. Expected geometry is
 * written out in scene pixels, 32 to a beat. An engine or loop library, where needed, comes from
 * one set shared by the suite, except in the test that deletes its engine.
 */
#include "arrangerfixture.h"
#include "viewfixtures.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/theme/thememanager.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/content/looplibrary.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/arrangerheadercolumn.h"
#include "zurel/views/degreecolors.h"
#include "zurel/views/timelineruler.h"

#include "testsupport/mouseinput.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <climits>

#include <memory>

using arrangerfixture::Harness;
using viewfixtures::loopBlock;
using viewfixtures::loopTrack;
using viewfixtures::melodyTrack;

namespace {

// kind, top, height, label of every lane.
QStringList laneSummary(const TrackArranger& arranger)
{
    // The index stands second, so "3 0 44 42 🎹 Flauta" reads as kind 3, index 0, top 44, height
    // 42. The label goes in with the last arg() call, so a percent marker inside it can't be
    // replaced by a later one.
    QStringList rows;
    for (const LaneInfo& lane : arranger.lanes)
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(int(lane.kind))
                    .arg(lane.index)
                    .arg(lane.top)
                    .arg(lane.height)
                    .arg(lane.label);
    return rows;
}

// Takes the values as given, which lets a test build a meter with numerator 0. The compound flag
// isn't derived from the other two, so a 6/8 caller has to pass true.
TimeSignature meter(int numerator, int denominator, bool compound)
{
    TimeSignature ts;
    ts.numerator = numerator;
    ts.denominator = denominator;
    ts.isCompound = compound;
    return ts;
}

} // namespace

// QtTest runs the private slots in the order declared, initTestCase() first, and runs a test once
// per row when a slot of the same name plus _data exists; renaming one of the pair alone breaks
// that link. Q_OBJECT in a .cpp file also needs the .moc include at the end.
class ArrangerSceneTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void emptySong_ThreeLanesAndSixteenBars();
    void foldedPercussionGroup_HidesItsTracks();
    void toggleGroup_UnfoldsAndUndoFoldsAgain();
    void isPitchedTrack_ByLayer_data();
    void isPitchedTrack_ByLayer();
    void chordItem_GeometryAndColour_data();
    void chordItem_GeometryAndColour();
    void blockLabels_data();
    void blockLabels();
    void gridLines_EveryStepBarsBold_data();
    void gridLines_EveryStepBarsBold();
    void gridBackground_CompoundMeterLines();
    void blockLabel_KeepsItsWidthWhenZoomed();
    void themeSwitch_RepaintsCachedGrid();
    void songChange_RepaintsCachedGrid();
    void selectNoteTrack_Sequences_data();
    void selectNoteTrack_Sequences();
    void toggleLaneMute_ByLaneKind_data();
    void toggleLaneMute_ByLaneKind();
    void zoomHorizontal_Clamps_data();
    void zoomHorizontal_Clamps();
    void setContext_StartsAtSongStartAlignedWithRuler();
    void playhead_FollowsEngineAndRulerSeeks();
    void engineDeletedFirst_ArrangerKeepsWorking();
    void impossibleMeter_CountsAsFourFour();
    void stretchedSong_SceneSpansItsBars();

private:
    // Lives for the whole suite, so the engine's project, playhead and playing state carry over
    // from one test to the next. A test that gives the engine its own song has to take it away
    // again.
    std::unique_ptr<viewfixtures::ViewServices> services;
};

void ArrangerSceneTest::initTestCase()
{
    services = std::make_unique<viewfixtures::ViewServices>();
    // When this check fails QtTest runs none of the tests, which is why they use services without
    // testing it first.
    QVERIFY(services->isValid());
}

void ArrangerSceneTest::emptySong_ThreeLanesAndSixteenBars()
{
    Harness h;
    h.bind();
    QCOMPARE(laneSummary(h.arranger),
             (QStringList{QStringLiteral("0 -1 0 26 ♫ Acordes"), QStringLiteral("1 -1 26 18 ZURELS"),
                          QStringLiteral("1 -1 44 18 ACOMPAÑAMIENTO")}));
    // 16 bars of 4 beats at 32 px make 2048. The last lane ends at 44 + 18 = 62, and the scene
    // adds 4 px below it.
    QCOMPARE(h.arranger.scene->sceneRect(), QRectF(0, 0, 2048, 66));
    QVERIFY(h.items().isEmpty());
    QVERIFY(h.arranger.playheadLine);
    QCOMPARE(h.arranger.activeNoteTrack, -1);
    QVERIFY(h.arranger.selectedNoteTracks.isEmpty());
}

void ArrangerSceneTest::foldedPercussionGroup_HidesItsTracks()
{
    // Given a melody track and two drum tracks, the percussion group folded.
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("Flauta"), {{0, 4}}),
                     loopTrack(QStringLiteral("Bombo"), QStringLiteral("bombo"), {{0, 4}}),
                     loopTrack(QStringLiteral("Caja"), QStringLiteral("bombo"), {{4, 4}})};
    h.song.collapsedGroups = {QStringLiteral("acomp/percusion")};
    h.bind(services->engine.get(), services->loops.get());

    QCOMPARE(laneSummary(h.arranger),
             (QStringList{QStringLiteral("0 -1 0 26 ♫ Acordes"), QStringLiteral("1 -1 26 18 ZURELS"),
                          QStringLiteral("3 0 44 42 🎹 Flauta"),
                          QStringLiteral("1 -1 86 18 ACOMPAÑAMIENTO"),
                          QStringLiteral("2 -1 104 22 Percusión")}));
    const LaneInfo& group = h.arranger.lanes.last();
    QCOMPARE(group.groupKey, QStringLiteral("acomp/percusion"));
    QVERIFY(group.collapsed);
    // The header still counts both drum tracks while neither has a lane; -1 is the answer for a
    // track without one.
    QCOMPARE(group.count, 2);
    QCOMPARE(h.arranger.laneTopForNoteTrack(1), -1);
    QCOMPARE(h.arranger.laneTopForNoteTrack(2), -1);
    // The song holds three blocks, but the two in the folded group get no item at all, not a
    // hidden one.
    QCOMPARE(h.items().size(), 1);
    QVERIFY(h.item(BlockKind::Melody, 0, 0));
    QVERIFY(h.arranger.isGroupCollapsed(QStringLiteral("acomp/percusion")));
    QVERIFY(!h.arranger.isGroupCollapsed(QStringLiteral("acomp/instrumental")));
}

void ArrangerSceneTest::toggleGroup_UnfoldsAndUndoFoldsAgain()
{
    Harness h;
    h.song.tracks = {loopTrack(QStringLiteral("Bajo"), QStringLiteral("bajo"), {{0, 4}}),
                     loopTrack(QStringLiteral("Bombo"), QStringLiteral("bombo"), {{0, 4}})};
    // The key stands twice here: an unfold that took out only the first copy would leave the group
    // folded.
    h.song.collapsedGroups = {QStringLiteral("acomp/instrumental"),
                              QStringLiteral("acomp/instrumental")};
    h.bind(nullptr, services->loops.get());
    QCOMPARE(h.arranger.laneTopForNoteTrack(0), -1);

    // When the pitched group is unfolded: every copy of its key goes, its lane appears.
    h.arranger.toggleGroup(QStringLiteral("acomp/instrumental"));
    QCOMPARE(h.editedCount, 1);
    QVERIFY(h.song.collapsedGroups.isEmpty());
    // mid(3) leaves out the chord lane and the two section headers. Lane order isn't track order:
    // the percussion group comes first, so Bombo, track 1, lies at 62 + 22 = 84 and Bajo, track 0,
    // at 126 + 22 = 148.
    QCOMPARE(laneSummary(h.arranger).mid(3),
             (QStringList{QStringLiteral("2 -1 62 22 Percusión"),
                          QStringLiteral("3 1 84 42 🥁 Bombo"),
                          QStringLiteral("2 -1 126 22 Instrumental"),
                          QStringLiteral("3 0 148 42 🎸 Bajo")}));
    QVERIFY(h.item(BlockKind::Loop, 0, 0));
    // A block leaves 3 px free above and below in its 42 px lane: 148 + 3 = 151 and 42 - 6 = 36.
    // Its 4 beats give the width of 128.
    QCOMPARE(h.item(BlockKind::Loop, 0, 0)->rect(), QRectF(0, 151, 128, 36));

    // Then folding the drums adds their key once, and undo brings it back unfolded.
    h.arranger.toggleGroup(QStringLiteral("acomp/percusion"));
    QCOMPARE(h.song.collapsedGroups, QStringList{QStringLiteral("acomp/percusion")});
    QCOMPARE(h.arranger.laneTopForNoteTrack(1), -1);
    QCOMPARE(h.editedCount, 2);
    // The undo changes the song, and the arranger follows without a further call: Bombo returns to
    // the top of 84 it had before folding.
    h.undo();
    QVERIFY(h.song.collapsedGroups.isEmpty());
    QCOMPARE(h.arranger.laneTopForNoteTrack(1), 84);
}

// A track counts as pitched unless the library knows its layer as a drum layer, so an unknown
// layer, no layer and no library all give true. The track's own layer decides when it has one; the
// first block's layer is asked only otherwise.
void ArrangerSceneTest::isPitchedTrack_ByLayer_data()
{
    QTest::addColumn<QString>("trackLayer");
    QTest::addColumn<QString>("blockLayer");
    QTest::addColumn<bool>("withLibrary");
    QTest::addColumn<bool>("pitched");
    QTest::newRow("pitched layer") << "bajo" << "" << true << true;
    QTest::newRow("drum layer") << "bombo" << "" << true << false;
    QTest::newRow("track layer wins") << "bajo" << "bombo" << true << true;
    QTest::newRow("first block's layer") << "" << "bombo" << true << false;
    QTest::newRow("unknown layer") << "desconocida" << "" << true << true;
    QTest::newRow("no layer at all") << "" << "" << true << true;
    QTest::newRow("no library") << "bombo" << "" << false << true;
}

void ArrangerSceneTest::isPitchedTrack_ByLayer()
{
    QFETCH(QString, trackLayer);
    QFETCH(QString, blockLayer);
    QFETCH(bool, withLibrary);
    QFETCH(bool, pitched);
    Track track;
    track.isAccompaniment = true;
    track.layerId = trackLayer;
    if (!blockLayer.isEmpty())
        track.loopBlocks = {loopBlock(0, 4, blockLayer)};
    Harness h;
    h.bind(nullptr, withLibrary ? services->loops.get() : nullptr);
    // The track is passed straight in and never joins the song, so the result depends on the track
    // and the bound library alone.
    QCOMPARE(h.arranger.isPitchedTrack(track), pitched);
}

void ArrangerSceneTest::chordItem_GeometryAndColour_data()
{
    QTest::addColumn<int>("degree");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("label");
    QTest::newRow("V") << 5 << "#1e88e5" << "V";
    QTest::newRow("vii") << 7 << "#8d6e63" << "vii°";
    // Degrees outside 1 to 7 can come from a file: the colour wraps, nothing reads past.
    QTest::newRow("0 from a file") << 0 << "#8d6e63" << "";
    // The colours wrap in steps of seven: 0 takes that of degree 7, as the two equal values above
    // show, -1 that of 6 and 8 that of 1.
    QTest::newRow("-1 from a file") << -1 << "#5e35b1" << "";
    QTest::newRow("8 from a file") << 8 << "#e53935" << "";
}

void ArrangerSceneTest::chordItem_GeometryAndColour()
{
    QFETCH(int, degree);
    QFETCH(QString, colour);
    QFETCH(QString, label);
    // Given a chord in bar 2 (index 1) from beat 2 for 2 beats, in 4/4.
    Harness h;
    HarmonyBlock block;
    block.barIndex = 1;
    block.events = {{degree, ChordExtension::Triad, 2.0, 2.0}};
    h.song.harmonyTrack.blocks = {block};
    h.bind();
    // A chord is looked up by its bar index, here 1, and not by its block's place in the list,
    // which is 0.
    BlockItem* chord = h.item(BlockKind::Chord, 1, 0);
    QVERIFY(chord);
    // One bar of 4 beats plus beat 2 gives x = 6 * 32 = 192, and 2 beats give 64. The item keeps 2
    // px free above and below in the 26 px chord lane.
    QCOMPARE(chord->rect(), QRectF(192, 2, 64, 22));
    QCOMPARE(chord->colour, QColor(colour));
    QCOMPARE(chord->label, label);
    QVERIFY(!chord->isSelected());
    QVERIFY(chord->flags() & QGraphicsItem::ItemIsSelectable);
}

void ArrangerSceneTest::blockLabels_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("label");
    QTest::newRow("intro") << int(LoopSection::Intro) << 2 << "Introducción 2";
    QTest::newRow("intermedio") << int(LoopSection::Intermedio) << 1 << "Intermedio 1";
    QTest::newRow("normal") << int(LoopSection::Normal) << 4 << "Normal 4";
    QTest::newRow("final") << int(LoopSection::Final) << 3 << "Final 3";
    // 9 matches none of the sections above; the label falls back to the normal one but keeps the
    // variant number.
    QTest::newRow("out of range") << 9 << 5 << "Normal 5";
}

void ArrangerSceneTest::blockLabels()
{
    QFETCH(int, section);
    QFETCH(int, variant);
    QFETCH(QString, label);
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("Voz"), {{1, 3}}, 12),
                     loopTrack(QStringLiteral("Bajo"), QStringLiteral("bajo"), {})};
    // The track above is made without blocks, because this test needs to choose the section and
    // variant of its block.
    h.song.tracks[1].loopBlocks = {
        loopBlock(2.5, 4, QStringLiteral("bajo"), LoopSection(section), variant)};
    AudioTrack voice;
    voice.name = QStringLiteral("Canto");
    AudioClip clip;
    clip.offsetBeats = 8;
    clip.durationBeats = 6;
    voice.clips = {clip};
    h.song.audioTracks = {voice};
    h.bind(nullptr, services->loops.get());

    BlockItem* melody = h.item(BlockKind::Melody, 0, 0);
    QVERIFY(melody);
    QCOMPARE(melody->label, QStringLiteral("Melodía (12 notas)"));
    QCOMPARE(melody->rect(), QRectF(32, 47, 96, 36));
    BlockItem* audio = h.item(BlockKind::Audio, 0, 0);
    QVERIFY(audio);
    // The clip's label isn't the name of its track, which is "Canto".
    QCOMPARE(audio->label, QStringLiteral("Voz"));
    // The voice lane follows the melody lane, 44 + 42 = 86, and the block starts 3 px into it.
    // Beat 8 and 6 beats give 256 and 192.
    QCOMPARE(audio->rect(), QRectF(256, 89, 192, 36));
    BlockItem* loop = h.item(BlockKind::Loop, 1, 0);
    QVERIFY(loop);
    QCOMPARE(loop->label, label);
    // 2.5 * 32 = 80: a block keeps a fractional start and isn't moved to a whole beat.
    QCOMPARE(loop->rect().x(), 80.0);
    QCOMPARE(loop->type(), QGraphicsItem::UserType + 10);
}

// left and right are scene pixels, step and barBeats are beats, so 7.5 * 32 means beat 7.5. The
// 6/8 row ends at 9 because one step of 1.5 is added to 7.5, while on the left nothing comes
// before beat 0.
void ArrangerSceneTest::gridLines_EveryStepBarsBold_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("barBeats");
    QTest::addColumn<QList<double>>("bars");
    QTest::addColumn<QList<double>>("beats");
    QTest::newRow("6/8 from 0") << 0.0 << 7.5 * 32 << 1.5 << 3.0 << QList<double>{0, 3, 6, 9}
                                << QList<double>{1.5, 4.5, 7.5};
    // One step more on each side: 9.375 - 1 floors to 8, 13.125 + 1 ends at 14.
    QTest::newRow("4/4 scrolled") << 300.0 << 420.0 << 1.0 << 4.0 << QList<double>{8, 12}
                                  << QList<double>{9, 10, 11, 13, 14};
    // 96 px is beat 3, and the extra step brings in beat 4, which is inside bar 2 and so no bar
    // line.
    QTest::newRow("3/4") << 0.0 << 96.0 << 1.0 << 3.0 << QList<double>{0, 3}
                         << QList<double>{1, 2, 4};
}

void ArrangerSceneTest::gridLines_EveryStepBarsBold()
{
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(double, step);
    QFETCH(double, barBeats);
    QList<double> bars;
    QList<double> beats;
    // Each line goes into one list by its flag and keeps the order it was returned in, so the
    // comparison also catches lines out of order or given twice.
    for (const GridLine& line : arrangerGridLines(left, right, step, barBeats))
        (line.isBar ? bars : beats).append(line.beat);
    QTEST(bars, "bars");
    QTEST(beats, "beats");
}

void ArrangerSceneTest::gridBackground_CompoundMeterLines()
{
    // Given an empty 6/8 song: the chord lane band with a bar line every 96 px and a beat
    // line between them.
    Harness h;
    h.song.timeSignature = meter(6, 8, true);
    h.bind();
    const QImage image = h.arranger.view->viewport()->grab().toImage();
    const QColor band = canvasColors()[CanvasColor::ChordLane];
    // A line at scene x can colour the pixel on either side of x, so a change in one of the two is
    // enough.
    const auto lineNear = [&](int x) {
        return image.pixelColor(x, 12) != band || image.pixelColor(x - 1, 12) != band;
    };
    // A 6/8 bar lasts 3 quarter beats, 3 * 32 = 96 px, and its beat 1.5 of them, 48 px; 144 is the
    // beat inside bar 2. Row 12 lies in the chord lane, which ends at 26.
    QVERIFY(lineNear(96));
    QVERIFY(lineNear(48));
    QVERIFY(lineNear(144));
    // These two points lie between lines. Without them a band painted wholly in another colour
    // would pass the three checks above.
    QCOMPARE(image.pixelColor(30, 12), band);
    QCOMPARE(image.pixelColor(70, 12), band);
    // The section header rows take the theme's section colour.
    QCOMPARE(image.pixelColor(30, 35), QColor(0xd7, 0xe1, 0xc9));
}

void ArrangerSceneTest::blockLabel_KeepsItsWidthWhenZoomed()
{
    // Columns of a long melody block's row that hold white label pixels, at a zoom.
    Harness h;
    // 40 beats make the block 1280 px wide at zoom 1 and still 640 at 0.5, so the label isn't
    // squeezed by its block.
    h.song.tracks = {melodyTrack(QStringLiteral("Flauta"), {{0, 40}}, 12)};
    h.bind();
    const auto labelWidth = [&](double zoom) {
        // zoomHorizontal() multiplies the current zoom, so the target is divided by it: going from
        // 2.0 to 0.5 takes a factor of 0.25.
        h.arranger.zoomHorizontal(zoom / h.arranger.hZoom);
        h.arranger.view->horizontalScrollBar()->setValue(0);
        const QImage image = h.arranger.view->viewport()->grab().toImage();
        int columns = 0;
        // Stops 4 px before the block's right end, so that a light lane behind it isn't counted as
        // label; at zoom 0.5 that is x = 636.
        const int blockRight = int(40 * 32 * zoom) - 4;
        for (int x = 0; x < std::min(image.width(), blockRight); ++x) {
            // These rows lie within the block, which spans 47 to 83. The break counts a column
            // once, however many light pixels it holds.
            for (int y = 55; y < 76; ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
                    ++columns;
                    break;
                }
            }
        }
        return columns;
    };
    const int atOne = labelWidth(1.0);
    // Without this lower bound the two comparisons below would also hold for a label that is never
    // drawn.
    QVERIFY(atOne > 40);
    QVERIFY(std::abs(labelWidth(2.0) - atOne) <= 3);
    QVERIFY(std::abs(labelWidth(0.5) - atOne) <= 3);
}

void ArrangerSceneTest::themeSwitch_RepaintsCachedGrid()
{
    // Given the grid painted once in the light theme.
    Harness h;
    h.bind();
    // grab() paints the viewport again, but a cached background would be copied as it stands, so
    // this pixel tells whether the cache was dropped.
    const auto chordBand = [&] {
        return h.arranger.view->viewport()->grab().toImage().pixelColor(30, 12);
    };
    QCOMPARE(chordBand(), canvasColors()[CanvasColor::ChordLane]);

    // When the dark theme is chosen, the lane bands take its colours at once.
    ThemeManager::instance()->setDark(true);
    const QColor dark = canvasColors()[CanvasColor::ChordLane];
    const QColor darkBand = chordBand();
    // The light theme comes back before the comparisons: ThemeManager is one instance for the
    // whole process, and a failed QCOMPARE leaves the function at once, which would hand the dark
    // theme to later tests.
    ThemeManager::instance()->setDark(false);
    QCOMPARE(darkBand, dark);
    QCOMPARE(chordBand(), canvasColors()[CanvasColor::ChordLane]);
}

void ArrangerSceneTest::songChange_RepaintsCachedGrid()
{
    // Given an empty 4/4 song: y 50 lies in the "ACOMPAÑAMIENTO" row, x 96 on a beat line.
    Harness h;
    h.bind();
    const auto grid = [&] { return h.arranger.view->viewport()->grab().toImage(); };
    QCOMPARE(grid().pixelColor(30, 50), QColor(0xd7, 0xe1, 0xc9));
    const QColor beatLine = grid().pixelColor(96, 12);

    // When a melody track is added, its lane takes that row.
    h.song.tracks = {melodyTrack(QStringLiteral("Flauta"), {})};
    emit h.song.changed();
    QCOMPARE(grid().pixelColor(30, 50), canvasColors()[CanvasColor::EvenLane]);

    // When the meter becomes 6/8, x 96 carries a bar line instead.
    h.song.timeSignature.numerator = 6;
    h.song.timeSignature.denominator = 8;
    h.song.timeSignature.isCompound = true;
    emit h.song.changed();
    QVERIFY(grid().pixelColor(96, 12) != beatLine || grid().pixelColor(95, 12) != beatLine);
}

void ArrangerSceneTest::selectNoteTrack_Sequences_data()
{
    // Calls: track * 10 + additive (1) ; -1 stands for selectAudioTrack(0).
    QTest::addColumn<QList<int>>("calls");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("audio");
    QTest::newRow("ctrl on the only one keeps it") << QList<int>{1} << "0" << 0 << -1;
    QTest::newRow("ctrl adds a second") << QList<int>{11} << "0,1" << 1 << -1;
    // The first call selects 0 and 1, the second takes 0 out again yet makes it the active track.
    // The active track therefore need not be among the selected ones.
    QTest::newRow("ctrl removes, stays active") << QList<int>{11, 1} << "1" << 0 << -1;
    // Call 21 asks to add track 2, but accompaniment isn't mixed with melody tracks, so both of
    // those drop out.
    QTest::newRow("ctrl on accompaniment replaces") << QList<int>{11, 21} << "2" << 2
                                                    << -1;
    QTest::newRow("plain click replaces") << QList<int>{11, 10} << "1" << 1 << -1;
    // Selecting a voice track empties the note selection and sets the active note track to -1; the
    // next row shows the reverse.
    QTest::newRow("voice track") << QList<int>{11, -1} << "" << -1 << 0;
    QTest::newRow("note after voice") << QList<int>{-1, 10} << "1" << 1 << -1;
}

void ArrangerSceneTest::selectNoteTrack_Sequences()
{
    QFETCH(QList<int>, calls);
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("A"), {}), melodyTrack(QStringLiteral("B"), {}),
                     loopTrack(QStringLiteral("C"), QStringLiteral("bajo"), {})};
    AudioTrack voice;
    voice.name = QStringLiteral("Canto");
    h.song.audioTracks = {voice};
    h.bind();
    // Binding selects the first track by itself, so every row starts from track 0; that is why a
    // lone call 11 ends with "0,1".
    QCOMPARE(h.arranger.selectedNoteTracks, QList<int>{0});
    // Made after bind(), so the selection set up there isn't counted.
    QSignalSpy changes(&h.arranger, &TrackArranger::laneSelectionChanged);
    for (int call : calls) {
        // The sign has to be tested first: -1 / 10 is 0 in C++, so a voice call would otherwise
        // select track 0.
        if (call < 0)
            h.arranger.selectAudioTrack(0);
        else
            h.arranger.selectNoteTrack(call / 10, call % 10 == 1);
    }
    // Each call sends one signal, even when the selection stays as it was, as in the first row.
    QCOMPARE(changes.size(), calls.size());
    QStringList selected;
    for (int track : h.arranger.selectedNoteTracks)
        selected << QString::number(track);
    // As text: Qt 6.4 compares two empty int lists with a null memcmp argument.
    QTEST(selected.join(QLatin1Char(',')), "selected");
    QTEST(h.arranger.activeNoteTrack, "active");
    QTEST(h.arranger.selectedAudioTrack, "audio");
    // Selecting is no edit of the song.
    QCOMPARE(h.editedCount, 0);
}

void ArrangerSceneTest::toggleLaneMute_ByLaneKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("edits");
    QTest::addColumn<QString>("mutes"); // harmony, track 0, audio 0
    QTest::newRow("chord lane") << int(LaneKind::ChordLane) << -1 << 1 << "100";
    QTest::newRow("track") << int(LaneKind::NoteTrackLane) << 0 << 1 << "010";
    QTest::newRow("voice") << int(LaneKind::AudioTrackLane) << 0 << 1 << "001";
    QTest::newRow("section header") << int(LaneKind::SectionHeader) << -1 << 0 << "000";
    QTest::newRow("group header") << int(LaneKind::GroupHeader) << -1 << 0 << "000";
    // The song has one track and one voice, so 4 lies past the end and the -1 below before the
    // start; both must leave the song alone.
    QTest::newRow("track out of range") << int(LaneKind::NoteTrackLane) << 4 << 0 << "000";
    QTest::newRow("voice out of range") << int(LaneKind::AudioTrackLane) << -1 << 0 << "000";
}

void ArrangerSceneTest::toggleLaneMute_ByLaneKind()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("A"), {})};
    h.song.audioTracks = {AudioTrack()};
    h.bind();
    // The lane is built by hand with just a kind and an index, so toggleLaneMute() has to check
    // the index against the song itself.
    LaneInfo lane;
    lane.kind = LaneKind(kind);
    lane.index = index;
    h.arranger.toggleLaneMute(lane);
    const QString mutes = QStringLiteral("%1%2%3")
                              .arg(int(h.song.harmonyTrack.muted))
                              .arg(int(h.song.tracks[0].muted))
                              .arg(int(h.song.audioTracks[0].muted));
    QTEST(mutes, "mutes");
    QTEST(h.editedCount, "edits");
}

void ArrangerSceneTest::zoomHorizontal_Clamps_data()
{
    QTest::addColumn<QList<double>>("factors");
    QTest::addColumn<double>("zoom");
    QTest::newRow("in") << QList<double>{1.25} << 1.25;
    QTest::newRow("out") << QList<double>{0.8} << 0.8;
    // The zoom goes 2, 4, then 8 held to 6, then 7.5 held to 6 again.
    QTest::newRow("stays at 6") << QList<double>{2, 2, 2, 1.25} << 6.0;
    // 0.1 is held to 0.2 and the following 0.16 as well: each step is clamped, not just the last.
    QTest::newRow("stays at 0.2") << QList<double>{0.1, 0.8} << 0.2;
}

void ArrangerSceneTest::zoomHorizontal_Clamps()
{
    QFETCH(QList<double>, factors);
    QFETCH(double, zoom);
    Harness h;
    h.bind();
    for (double factor : factors)
        h.arranger.zoomHorizontal(factor);
    QCOMPARE(h.arranger.hZoom, zoom);
    QCOMPARE(h.arranger.view->transform().m11(), zoom);
    // Only the x axis scales; lanes keep their height at every zoom.
    QCOMPARE(h.arranger.view->transform().m22(), 1.0);
    // The ruler shows the grid's beats at the new scale.
    const int x = int(std::lround(5 * 32 * zoom));
    // Both sides convert the same pixel, so rounding x adds no difference. 0.05 beat allows 1.6
    // scene pixels.
    QVERIFY(std::abs(h.arranger.ruler->beatAtX(x) - (h.arranger.view->mapToScene(x, 0).x() / 32))
            < 0.05);
}

void ArrangerSceneTest::setContext_StartsAtSongStartAlignedWithRuler()
{
    Harness h;
    // 200 beats are 6400 px, wide enough to give the scroll bar a range.
    h.song.tracks = {melodyTrack(QStringLiteral("A"), {{0, 200}})};
    h.bind();
    QScrollBar* bar = h.arranger.view->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(h.arranger.view->mapToScene(QPoint(0, 0)), QPointF(0, 0));
    // Beat 0 of the grid, of the ruler and the header column's edge line up.
    QCOMPARE(h.arranger.view->frameWidth(), 0);
    // The ruler fills the strip above the view, so the view and the header column both start at y
    // 34; a frame around the view would shift its beats against the ruler's.
    QCOMPARE(h.arranger.view->mapTo(&h.arranger, QPoint(0, 0)),
             QPoint(TrackArranger::kHeaderWidth, 34));
    QCOMPARE(h.arranger.ruler->mapTo(&h.arranger, QPoint(0, 0)),
             QPoint(TrackArranger::kHeaderWidth, 0));
    QCOMPARE(h.arranger.header->mapTo(&h.arranger, QPoint(0, 0)), QPoint(0, 34));
    QCOMPARE(h.arranger.header->width(), TrackArranger::kHeaderWidth);

    // Scrolling hands the offset to the ruler.
    bar->setValue(320);
    QCOMPARE(h.arranger.ruler->beatAtX(0), 10.0);
    h.arranger.zoomHorizontal(2.0);
    QCOMPARE(h.arranger.ruler->beatAtX(0), h.arranger.view->mapToScene(QPoint(0, 0)).x() / 32);

    // A new song scrolls back to its start.
    Project other;
    other.tracks = h.song.tracks;
    h.arranger.setContext(&other, nullptr, nullptr);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(h.arranger.ruler->beatAtX(0), 0.0);
    // The first song is no longer followed.
    h.song.tracks.clear();
    emit h.song.changed();
    // The one item is the block of the second song. Were the arranger still connected to the
    // first, the signal above could rebuild the scene.
    QCOMPARE(h.items().size(), 1);
}

void ArrangerSceneTest::playhead_FollowsEngineAndRulerSeeks()
{
    Harness h;
    h.song.tracks = {melodyTrack(QStringLiteral("A"), {{0, 8}}, 4)};
    PlaybackEngine& engine = *services->engine;
    engine.setProject(&h.song);
    // Set before bind(), so the line has to read the engine's position when bound and can't wait
    // for the next move.
    engine.setPlayheadBeat(1.0);
    h.bind(&engine, services->loops.get());
    QCOMPARE(h.arranger.playheadLine->x(), 32.0);
    // Binding the same engine again follows it still.
    h.arranger.setContext(&h.song, &engine, services->loops.get());

    engine.setPlayheadBeat(5.0);
    QCOMPARE(h.arranger.playheadLine->x(), 160.0);
    h.arranger.rebuildScene();
    QCOMPARE(h.arranger.playheadLine->x(), 160.0);
    QCOMPARE(h.arranger.playheadLine->zValue(), 100.0);

    // A click on the ruler while stopped starts playback there.
    testsupport::click(h.arranger.ruler, QPoint(50, 10));
    QVERIFY(engine.isPlaying());
    QCOMPARE(engine.playheadBeat(), 2.0);
    // While playing it jumps.
    testsupport::click(h.arranger.ruler, QPoint(100, 10));
    QVERIFY(engine.isPlaying());
    QCOMPARE(engine.playheadBeat(), 3.0);
    QCOMPARE(h.arranger.playheadLine->x(), 96.0);
    // The engine outlives this test but the song doesn't, so playback is stopped and the song let
    // go before the harness is destroyed.
    engine.stop();
    engine.setProject(nullptr);
}

void ArrangerSceneTest::engineDeletedFirst_ArrangerKeepsWorking()
{
    // The main window deletes the engine before the views.
    viewfixtures::ViewServices own;
    QVERIFY(own.isValid());
    Harness h;
    own.engine->setPlayheadBeat(2.0);
    h.bind(own.engine.get(), own.loops.get());
    own.engine.reset();
    // The arranger's pointer becomes null when the engine dies, so code using it has to test it
    // each time.
    QVERIFY(!h.arranger.engine);
    h.arranger.rebuildScene();
    // Without an engine the line falls back to 0, although the engine last stood at beat 2, which
    // is x 64.
    QCOMPARE(h.arranger.playheadLine->x(), 0.0);
    testsupport::click(h.arranger.ruler, QPoint(50, 10));
    h.arranger.insertHarmonyAtPlayhead(1, ChordExtension::Triad);
    QCOMPARE(h.song.harmonyTrack.blocks.size(), 1);
}

void ArrangerSceneTest::impossibleMeter_CountsAsFourFour()
{
    // A song built in code may hold a meter the file reader would never produce.
    Harness h;
    h.song.timeSignature = meter(0, 4, false);
    HarmonyBlock block;
    block.barIndex = 1;
    block.events = {{1, ChordExtension::Triad, 1.0, 1.0}};
    h.song.harmonyTrack.blocks = {block};
    h.bind();
    // The same width as an empty 4/4 song. Taken literally, a numerator of 0 would give bars of no
    // length.
    QCOMPARE(h.arranger.scene->sceneRect().width(), 2048.0);
    // Bar 1 starts at beat 4, so beat 1 in it is 5 * 32 = 160.
    QCOMPARE(h.item(BlockKind::Chord, 1, 0)->rect().x(), 160.0);
    h.arranger.ruler->repaint();
    h.arranger.view->viewport()->repaint();
}

void ArrangerSceneTest::stretchedSong_SceneSpansItsBars()
{
    // A song built in code may hold what the file reader now holds to range: a block of
    // 1e300 beats (INT_MAX bars) and a chord degree of INT_MIN.
    Harness h;
    Track track;
    MelodyBlock block;
    block.durationBeats = 1e300;
    track.melodyBlocks = {block};
    h.song.tracks = {track};
    HarmonyBlock chords;
    // INT_MIN has no positive counterpart in int, so negating it or subtracting 1 would overflow
    // on the way to a colour.
    chords.events = {{INT_MIN, ChordExtension::Triad, 0.0, 1.0}};
    h.song.harmonyTrack.blocks = {chords};
    h.bind();
    // 1e300 doesn't fit an int, and converting such a double is undefined in C++, so the count has
    // to be limited before the cast.
    QCOMPARE(h.song.barCount(8), INT_MAX);
    // The sum is done in double because INT_MAX + 8 overflows an int. The scene runs 8 bars past
    // the song's count.
    QCOMPARE(h.arranger.scene->sceneRect().width(), 4 * (double(INT_MAX) + 8) * 32);
    QVERIFY(h.item(BlockKind::Chord, 0, 0));
    // With over eight billion beats in the scene, painting has to keep to the visible range; a
    // loop over all bars would not end in useful time.
    h.arranger.ruler->repaint();
    h.arranger.view->viewport()->repaint();
}

static int runArrangerSceneTests(int argc, char** argv)
{
    ArrangerSceneTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runArrangerSceneTests);

#include "tst_arrangerscene.moc"
