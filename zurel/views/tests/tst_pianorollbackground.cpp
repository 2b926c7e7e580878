/*
 * Grabs the painted piano roll grid as an image and compares sampled pixels with colours computed
 * here. A test that binds a song fills the rig's song first, then binds it, shows the window, sets
 * zoom, scroll or theme, and grabs last, because the image is a snapshot that later changes do not
 * reach. Expected colours start from the theme's background and are mixed with the blend helper,
 * so a change to a line or tint alpha in the grid has to be matched here. The theme is shared by
 * the whole process and is put back after each test.
 */
#include "pianorollfixture.h"

#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/pianorollgridview.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/theme/thememanager.h"

#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QImage>
#include <QTest>

#include <cmath>

using pianorollfixture::Rig;

namespace {

// Source-over of a colour with `alpha` on an opaque background.
QColor blend(const QColor& background, const QColor& colour, int alpha)
{
    // Adding 127 before the integer division rounds to the nearest value: black at alpha 150 over
    // a channel of 255 gives (255 * 105 + 127) / 255 = 105.
    const auto mix = [alpha](int under, int over) {
        return (over * alpha + under * (255 - alpha) + 127) / 255;
    };
    return QColor(mix(background.red(), colour.red()), mix(background.green(), colour.green()),
                  mix(background.blue(), colour.blue()));
}

// Compares channel by channel and ignores alpha. Three steps absorb rounding differences between
// the painter and blend(), yet stay far below the gaps the tests must tell apart: on a channel of
// 255, black at alpha 26, 70 and 150 gives 229, 185 and 105.
bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const QColor& c)
{
    return c.name();
}

// The brightest pixel of a pixel row between two x: hatching is sparse, so a tinted row
// shows its tint there and a plain row its background.
int brightest(const QImage& image, int y, int x0, int x1)
{
    // The range is half-open, so x1 itself is not read, and an empty range gives 0.
    int best = 0;
    for (int x = x0; x < x1; ++x)
        best = std::max(best, image.pixelColor(x, y).lightness());
    return best;
}

// The rows whose pitch class is outside the key, read off the painted grid.
QList<int> tintedPitchClasses(Rig& rig)
{
    // Pitches 24 to 96 make 73 rows, so the whole grid fits in one grab. The row count takes
    // effect through applyVerticalFit(), which therefore runs before the grab and before at() is
    // asked for positions.
    rig.canvas->visibleRows = 73;
    rig.canvas->applyVerticalFit();
    const QImage grid = rig.grabGrid();
    const int plain = canvasColors()[CanvasColor::PianoRollBackground].lightness();
    // A pitch class found tinted in one octave and plain in another ends up in both sets. The
    // result is then {-1}, which equals none of the expected lists, so the test fails.
    QSet<int> tinted;
    QSet<int> plainClasses;
    for (int pitch = 24; pitch <= 96; ++pitch) {
        const int y = rig.at(0, pitch).y();
        // At 64 px a beat, x 8 to 55 lies within the first beat, clear of the lines at its two
        // ends. The margin of 4 keeps small rounding differences from counting as a tint.
        if (brightest(grid, y, 8, 56) < plain - 4)
            tinted.insert(pitch % 12);
        else
            plainClasses.insert(pitch % 12);
    }
    // Every octave agrees.
    if (tinted.intersects(plainClasses))
        return {-1};
    // QSet has no defined order, while the expected lists are ascending.
    QList<int> classes = tinted.values();
    std::sort(classes.begin(), classes.end());
    return classes;
}

} // namespace

// Because the Q_OBJECT class is defined in a .cpp, the .moc include at the end of the file is
// needed to link it.
class PianoRollBackgroundTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, failed ones too, so a dark
    // row cannot pass its palette on to the next.
    void cleanup() { ThemeManager::instance()->setDark(false); }

    void unbound_OnlyBackgroundColour()
    {
        Rig rig;
        rig.showActive();
        const QImage grid = rig.grabGrid();
        // Inside the 2 px frame that marks the focus.
        for (int y = 2; y < grid.height() - 2; y += 7) {
            // Exact equality here, without near(): with no song bound, not even a faint line or
            // tint may show at the sampled points.
            for (int x = 2; x < grid.width() - 2; x += 5)
                QCOMPARE(grid.pixelColor(x, y), canvasColors()[CanvasColor::PianoRollBackground]);
        }
    }

    void outOfKeyRows_FollowKeyAndMode_data()
    {
        QTest::addColumn<int>("root");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("outside");
        // The four rows that use this list share the notes C D E F G A B under different roots and
        // modes. D major instead holds 2 4 6 7 9 11 1, which leaves 0 3 5 8 10.
        const QList<int> blackKeys{1, 3, 6, 8, 10};
        QTest::newRow("C major") << 0 << 0 << blackKeys;
        QTest::newRow("A minor") << 9 << 1 << blackKeys;
        QTest::newRow("D Dorian") << 2 << 2 << blackKeys;
        QTest::newRow("F Lydian") << 5 << 3 << blackKeys;
        QTest::newRow("D major") << 2 << 0 << QList<int>{0, 3, 5, 8, 10};
        QTest::newRow("E minor") << 4 << 1 << QList<int>{1, 3, 5, 8, 10};
        // Mode 9 is none of the modes above. Read as major on root 7 it holds 7 9 11 0 2 4 6,
        // which leaves 1 3 5 8 10.
        QTest::newRow("unknown mode as major") << 7 << 9 << QList<int>{1, 3, 5, 8, 10};
    }
    void outOfKeyRows_FollowKeyAndMode()
    {
        QFETCH(int, root);
        QFETCH(int, mode);
        QFETCH(QList<int>, outside);
        Rig rig;
        rig.song.keySignature = {root, KeyMode(mode)};
        rig.bind();
        rig.showActive();
        rig.canvas->setSubdivisionLevel(GridSubdivisionLevel::Beat);
        QCOMPARE(tintedPitchClasses(rig), outside);
    }

    void chordTones_TintedInDegreeColourOverChordSpan_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("alpha");
        QTest::newRow("light theme") << false << 38;
        QTest::newRow("dark theme") << true << 70;
    }
    void chordTones_TintedInDegreeColourOverChordSpan()
    {
        QFETCH(bool, dark);
        QFETCH(int, alpha);
        // C major: V7 (G B D F) over bar 2; degrees 0 and 9 (a file may hold them) in
        // bars 3 and 4 have no tones and read no colour past the table.
        Rig rig(QSize(1300, 620));
        rig.song.harmonyTrack.insertEvent(4, 4, 5, ChordExtension::Seventh, 4);
        rig.song.harmonyTrack.insertEvent(8, 4, 1, ChordExtension::Triad, 4);
        rig.song.harmonyTrack.insertEvent(12, 4, 1, ChordExtension::Triad, 4);
        // The odd degrees are written straight into the stored events after a normal insert. The
        // indexes rely on each insert having its own block, in beat order.
        rig.song.harmonyTrack.blocks[1].events[0].degree = 0;
        rig.song.harmonyTrack.blocks[2].events[0].degree = 9;
        rig.bind();
        rig.showActive();
        rig.canvas->setSubdivisionLevel(GridSubdivisionLevel::Beat);
        // With the default 13 rows, a top pitch of 74 shows 74 down to 62, the range of the loop
        // below.
        rig.canvas->scrollToTopPitch(74, false);
        ThemeManager::instance()->setDark(dark);

        const QImage grid = rig.grabGrid();
        // Read after the theme switch, so that the expected colours belong to the theme being
        // painted.
        const QColor background = canvasColors()[CanvasColor::PianoRollBackground];
        const QColor tint = blend(background, QColor(0x1e, 0x88, 0xe5), alpha);
        // Pitch classes of G B D F. Pitch 62 (62 % 12 = 2) is tinted between beats 4 and 8, while
        // 64 (class 4) stays plain there.
        const QList<int> chordTones{7, 11, 2, 5};
        for (int pitch = 62; pitch <= 74; ++pitch) {
            // The mask has bits 1, 3, 6, 8 and 10 set, the classes outside C major: pitch 61 gives
            // class 1 and is skipped.
            if (0x54a >> (pitch % 12) & 1)
                continue; // out of key: hatched
            // Half beats only, since at the Beat level lines fall on whole beats and would darken
            // the sample.
            for (double beat : {2.5, 4.5, 5.5, 7.5, 8.5, 9.5, 12.5, 14.5}) {
                const QPoint at = rig.at(beat, pitch);
                const bool inside = beat > 4 && beat < 8 && chordTones.contains(pitch % 12);
                const QColor expected = inside ? tint : background;
                QVERIFY2(near(grid.pixelColor(at), expected),
                         qPrintable(QStringLiteral("pitch %1 beat %2: %3, expected %4")
                                        .arg(pitch)
                                        .arg(beat)
                                        .arg(describe(grid.pixelColor(at)), describe(expected))));
            }
        }
    }

    void verticalLines_FollowMeterAndLevel_data()
    {
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<bool>("compound");
        QTest::addColumn<int>("level");
        QTest::addColumn<QList<double>>("beats");
        QTest::addColumn<QString>("kinds"); // per beat: B bar, b beat, s subdivision, - none
        // Beats count quarter notes, so a 6/8 bar is 3 long and its dotted-quarter beats fall at
        // 1.5 and 4.5. Where kinds coincide the strongest is expected: 3.0 is also a beat and a
        // subdivision but reads B.
        const QList<double> sixEight{0.5, 1.0, 1.5, 2.0, 3.0, 3.5, 4.5, 6.0};
        QTest::newRow("6/8 level 0") << 6 << 8 << true << 0 << sixEight << "--b-B-bB";
        QTest::newRow("6/8 level 1") << 6 << 8 << true << 1 << sixEight << "ssbsBsbB";
        QTest::newRow("4/4 level 2") << 4 << 4 << false << 2
                                     << QList<double>{0.125, 0.25, 1.0, 2.5, 3.75, 4.0, 8.0}
                                     << "-sbssBB";
        QTest::newRow("4/4 level 0") << 4 << 4 << false << 0
                                     << QList<double>{0.5, 1.0, 2.25, 3.0, 4.0}
                                     << "-b-bB";
    }
    void verticalLines_FollowMeterAndLevel()
    {
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(bool, compound);
        QFETCH(int, level);
        QFETCH(QList<double>, beats);
        QFETCH(QString, kinds);
        Rig rig;
        rig.song.timeSignature = {numerator, denominator, compound};
        rig.bind();
        rig.showActive();
        rig.canvas->setSubdivisionLevel(GridSubdivisionLevel(level));
        const QImage grid = rig.grabGrid();
        const QColor background = canvasColors()[CanvasColor::PianoRollBackground];
        const QMap<QChar, QColor> colours{
            {QLatin1Char('B'), blend(background, Qt::black, 150)},
            {QLatin1Char('b'), blend(background, Qt::black, 70)},
            {QLatin1Char('s'), blend(background, Qt::black, 26)},
            {QLatin1Char('-'), background},
        };
        for (int i = 0; i < beats.size(); ++i) {
            // Pitch 60's row (in the key, no chord); the darkest of the line's columns.
            const QPoint at = rig.at(beats[i], 60);
            QColor darkest = grid.pixelColor(at);
            // Rounding can put a line one column beside the mapped point, so both neighbours
            // count. For '-' this also demands that no neighbour is darker than the background.
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c = grid.pixelColor(at + QPoint(dx, 0));
                if (c.lightness() < darkest.lightness())
                    darkest = c;
            }
            QVERIFY2(near(darkest, colours.value(kinds.at(i))),
                     qPrintable(QStringLiteral("beat %1: %2, expected %3")
                                    .arg(beats[i])
                                    .arg(describe(darkest), QString(kinds.at(i)))));
        }
    }
};

static int runPianoRollBackgroundTests(int argc, char** argv)
{
    PianoRollBackgroundTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runPianoRollBackgroundTests);

#include "tst_pianorollbackground.moc"
