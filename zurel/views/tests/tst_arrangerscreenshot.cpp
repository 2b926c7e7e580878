/*
 * Compares real screen pixels with the colours the arranger's blocks should have, at zoom 1 and
 * again at zoom 2. A song with known blocks is bound and shown, and the test maps points of each
 * block item from the scene to the screen and reads them from a screenshot. Two lambdas carry the
 * work: one checks colour and lane limits of the blocks in view and counts them, the other
 * measures the melody block's width. The window has to be painted again before each shot, or the
 * image would show the earlier state.
 */
#include "viewfixtures.h"

#include "zurel/model/project.h"
#include "zurel/views/arrangercolors.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/blockitem.h"
#include "zurel/views/degreecolors.h"
#include "zurel/views/trackarranger.h"

#include "testsupport/screenshot.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QGraphicsScene>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using viewfixtures::loopTrack;
using viewfixtures::melodyTrack;

namespace {

constexpr const char* kNeedsX =
    "needs a real X server; the views_x_arranger test runs it under xvfb-run";

// The largest difference in one channel, not a sum: #1e88e5 against #2088e0 differs by 2, 0 and 5
// and gives 5.
int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// A song with a melody, a pitched and a drum loop layer, a voice clip and chords I to V.
void fillSong(Project& song)
{
    song.tracks = {melodyTrack(QStringLiteral("Flauta dulce"), {{0, 8}}, 8),
                   loopTrack(QStringLiteral("Bajo"), QStringLiteral("bajo"), {{0, 4}, {8, 4}}),
                   loopTrack(QStringLiteral("Bombo"), QStringLiteral("bombo"), {{4, 8}})};
    AudioTrack voice;
    voice.name = QStringLiteral("Canto");
    AudioClip clip;
    clip.offsetBeats = 2;
    clip.durationBeats = 6;
    voice.clips = {clip};
    song.audioTracks = {voice};
    // The chords start at beats 0, 4, 8, 12 and 16, so the last one ends at beat 20, 640 px at
    // zoom 1.
    for (int degree = 1; degree <= 5; ++degree)
        song.harmonyTrack.insertEvent((degree - 1) * 4, 4, degree, ChordExtension::Triad, 4);
}

} // namespace

class ArrangerScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void screenshot_BlocksInTheirLanes();
};

void ArrangerScreenshotTest::screenshot_BlocksInTheirLanes()
{
    if (!testsupport::onRealXServer())
        QSKIP(kNeedsX);
    // Declared before the song and the arranger, so it is destroyed after both.
    viewfixtures::ViewServices services;
    QVERIFY(services.isValid());
    Project song;
    fillSong(song);
    TrackArranger arranger;
    arranger.setWindowTitle(QStringLiteral("Zurel"));
    arranger.setGeometry(40, 40, 1100, 400);
    arranger.setContext(&song, services.engine.get(), services.loops.get());
    arranger.show();
    QVERIFY(testsupport::paintForScreenshot(&arranger));

    // Gives global screen coordinates, which index the screenshot directly; the image therefore
    // has to cover the screen from its top left corner, unscaled.
    const auto screenPoint = [&](const QPointF& scenePos) {
        return arranger.view->viewport()->mapToGlobal(arranger.view->mapFromScene(scenePos));
    };
    // Every block whose right end is in view; `expected` blocks in all.
    const auto check = [&](const QImage& screen, int expected) {
        const QList<QGraphicsItem*> items = arranger.scene->items();
        int checked = 0;
        for (QGraphicsItem* item : items) {
            // The scene also holds other items, such as the playhead line; the type check makes
            // the static_cast below valid.
            if (item->type() != BlockItem::Type)
                continue;
            auto* block = static_cast<BlockItem*>(item);
            // Only chords are compared with the colour stored in the item; the other kinds have
            // fixed colours.
            QColor colour = block->colour;
            if (block->kind == BlockKind::Melody)
                colour = kMelodyBlock;
            else if (block->kind == BlockKind::Loop)
                colour = kLoopBlock;
            else if (block->kind == BlockKind::Audio)
                colour = kAudioBlock;
            // Near the right end, clear of the label; the lane above at the same x.
            const QRectF r = block->rect();
            const QPoint end = arranger.view->mapFromScene(QPointF(r.right() - 6, r.center().y()));
            if (!arranger.view->viewport()->rect().contains(end))
                continue;
            const QPoint inside = screenPoint({r.right() - 6, r.center().y()});
            // 6 px up reaches past the 3 px margin of the block's own lane. For the voice block at
            // y 89 that is row 83, just below the melody block.
            const QPoint above = screenPoint({r.right() - 6, r.top() - 6});
            QVERIFY2(distance(screen.pixelColor(inside), colour) <= 8,
                     qPrintable(QStringLiteral("%1 at %2,%3: %4")
                                           .arg(block->label)
                                           .arg(inside.x())
                                           .arg(inside.y())
                                           .arg(screen.pixelColor(inside).name())));
            QVERIFY2(distance(screen.pixelColor(above), colour) > 40,
                     qPrintable(block->label + QStringLiteral(" spills over")));
            ++checked;
        }
        // Without the count, a view that shows no block at all would pass.
        QCOMPARE(checked, expected);
    };
    // The melody block's width on screen: the run of its colour along its middle row.
    const auto melodyWidth = [&](const QImage& screen) {
        const BlockItem* melody = arranger.findBlockItem({BlockKind::Melody, 0, 0});
        // This row is 30 px down in a block 36 px high. The run ends at the first pixel of another
        // colour, so a label crossing the row would cut it short.
        const QPoint start = screenPoint({melody->rect().left() + 2, melody->rect().top() + 30});
        int width = 0;
        for (int x = start.x(); x < screen.width(); ++x) {
            if (distance(screen.pixelColor(x, start.y()), kMelodyBlock) > 8)
                break;
            ++width;
        }
        return width;
    };

    const QImage screen = testsupport::saveScreenshot(QStringLiteral("zurel-arranger.png"));
    QVERIFY(!screen.isNull());
    // Five chords, one melody, three loops and one voice clip.
    check(screen, 10);
    // A chord's pixels are compared with the item's own colour, so one degree is also held to a
    // fixed value here.
    QCOMPARE(degreeColor(5), QColor(0x1e, 0x88, 0xe5));
    const int width = melodyWidth(screen);
    // 8 beats are 256 px; the run starts 2 px inside the block, which leaves about 254.
    QVERIFY2(width > 240, qPrintable(QString::number(width)));

    arranger.zoomHorizontal(2.0);
    arranger.view->horizontalScrollBar()->setValue(0);
    QVERIFY(testsupport::paintForScreenshot(&arranger));
    const QImage zoomed = testsupport::saveScreenshot(QStringLiteral("zurel-arranger-zoom2.png"));
    // At 64 px per beat the first 14 beats are in view: chords I to III, the melody, the
    // voice clip and the three loops, all ending by beat 12.
    check(zoomed, 8);
    const int zoomedWidth = melodyWidth(zoomed);
    QVERIFY2(std::abs(zoomedWidth - 2 * width) <= 3,
             qPrintable(QStringLiteral("%1 then %2").arg(width).arg(zoomedWidth)));
}

static int runArrangerScreenshotTests(int argc, char** argv)
{
    ArrangerScreenshotTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runArrangerScreenshotTests);

#include "tst_arrangerscreenshot.moc"
