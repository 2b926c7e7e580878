/*
 * Checks the ruler at three levels: the mark positions computed by rulerMarks, the beat a click
 * asks to seek to, and the painted pixels. The first two run from data tables whose expected
 * numbers follow from 32 px per quarter-note beat, the meter, the scroll and the left margin. The
 * widget tests set a size, a song and a viewport before they click or grab, because without a song
 * or a positive scale the ruler has nothing to seek in.
 */
#include "zurel/views/timelineruler.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/model/project.h"

#include "testsupport/mouseinput.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

TimeSignature meter(int numerator, int denominator, bool compound)
{
    TimeSignature ts;
    ts.numerator = numerator;
    ts.denominator = denominator;
    ts.isCompound = compound;
    return ts;
}

// Picks either the bar lines or the beat ticks out of the mixed list, keeping their order. A
// downbeat appears in both: in 4/4 the bar at x 128 also has a beat tick at 128.
QList<int> xsOf(const QList<RulerMark>& marks, bool bars)
{
    QList<int> xs;
    for (const RulerMark& mark : marks) {
        if (mark.isBar == bars)
            xs.append(mark.x);
    }
    return xs;
}

QList<int> numbersOf(const QList<RulerMark>& marks, bool bars)
{
    QList<int> numbers;
    for (const RulerMark& mark : marks) {
        if (mark.isBar == bars)
            numbers.append(mark.number);
    }
    return numbers;
}

} // namespace

class TimelineRulerTest : public QObject
{
    Q_OBJECT

private slots:
    void marks_BarsAndBeats_data();
    void marks_BarsAndBeats();
    void marks_NoScale_Empty();
    void click_SeeksToNearestStep_data();
    void click_SeeksToNearestStep();
    void click_OnlyLeftButtonWithSong();
    void paint_LinesAndPlayhead();
    void paint_WithoutSong_BackgroundOnly();
};

void TimelineRulerTest::marks_BarsAndBeats_data()
{
    QTest::addColumn<TimeSignature>("meter");
    QTest::addColumn<double>("scrollX");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("barXs");
    QTest::addColumn<QList<int>>("barNumbers");
    QTest::addColumn<QList<int>>("beatXs");
    QTest::addColumn<QList<int>>("beatNumbers");

    // 4/4 at 32 px per beat, width 600: bars 0 to 5, the last one outside the widget.
    QList<int> beatXs;
    QList<int> beatNumbers;
    // The last bar is ceil(600 / 128) = 5, so six bars of four beats give 24 ticks, numbered 1 to
    // 4 in each bar.
    for (int beat = 0; beat < 24; ++beat) {
        beatXs << beat * 32;
        beatNumbers << beat % 4 + 1;
    }
    QTest::newRow("4/4 no scroll") << meter(4, 4, false) << 0.0 << 600
                                   << QList<int>{0, 128, 256, 384, 512, 640}
                                   << QList<int>{1, 2, 3, 4, 5, 6} << beatXs << beatNumbers;
    // Scrolled 100 px: bar 0 and its ticks at -100, -68, -36, -4 are skipped; the last bar
    // is ceil(700 / 128) = 6.
    QList<int> scrolledXs;
    QList<int> scrolledNumbers;
    // Beat 4 is the first one kept, at 4 * 32 - 100 = 28. Bars 1 to 6 then hold beats 4 to 27.
    for (int beat = 4; beat < 28; ++beat) {
        scrolledXs << beat * 32 - 100;
        scrolledNumbers << beat % 4 + 1;
    }
    QTest::newRow("4/4 scrolled 100") << meter(4, 4, false) << 100.0 << 600
                                      << QList<int>{28, 156, 284, 412, 540, 668}
                                      << QList<int>{2, 3, 4, 5, 6, 7} << scrolledXs
                                      << scrolledNumbers;
    // 6/8: two dotted-quarter beats per 3-beat bar (96 px).
    QTest::newRow("6/8") << meter(6, 8, true) << 0.0 << 200 << QList<int>{0, 96, 192, 288}
                         << QList<int>{1, 2, 3, 4}
                         << QList<int>{0, 48, 96, 144, 192, 240, 288, 336}
                         << QList<int>{1, 2, 1, 2, 1, 2, 1, 2};
    // 9/8: three beats per 4.5-beat bar (144 px).
    QTest::newRow("9/8") << meter(9, 8, true) << 0.0 << 100 << QList<int>{0, 144}
                         << QList<int>{1, 2} << QList<int>{0, 48, 96, 144, 192, 240}
                         << QList<int>{1, 2, 3, 1, 2, 3};
    // A meter built in code with numerator 0 reads as 4/4, as the model reads it.
    QTest::newRow("0/4 as 4/4") << meter(0, 4, false) << 0.0 << 200
                                << QList<int>{0, 128, 256} << QList<int>{1, 2, 3}
                                << QList<int>{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320,
                                              352}
                                << QList<int>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
}

void TimelineRulerTest::marks_BarsAndBeats()
{
    QFETCH(TimeSignature, meter);
    QFETCH(double, scrollX);
    QFETCH(int, width);
    // The arguments after the meter are scroll, pixels per beat, left margin and width.
    const QList<RulerMark> marks = rulerMarks(meter, scrollX, 32, 0, width);
    QTEST(xsOf(marks, true), "barXs");
    QTEST(numbersOf(marks, true), "barNumbers");
    QTEST(xsOf(marks, false), "beatXs");
    QTEST(numbersOf(marks, false), "beatNumbers");
}

// A zero or negative scale has to give an empty list, since the bar count is found by dividing by
// the bar's width in pixels.
void TimelineRulerTest::marks_NoScale_Empty()
{
    QVERIFY(rulerMarks(TimeSignature(), 0, 0, 0, 600).isEmpty());
    QVERIFY(rulerMarks(TimeSignature(), 0, -3, 0, 600).isEmpty());
}

void TimelineRulerTest::click_SeeksToNearestStep_data()
{
    QTest::addColumn<TimeSignature>("meter");
    QTest::addColumn<double>("scrollX");
    QTest::addColumn<int>("leftMargin");
    QTest::addColumn<int>("x");
    QTest::addColumn<double>("beat");
    // 50 / 32 is beat 1.56. In 4/4 the step is one beat, giving 2; in 6/8 below it is a dotted
    // quarter, and the nearest multiple of 1.5 is 1.5.
    QTest::newRow("4/4 x 50") << meter(4, 4, false) << 0.0 << 0 << 50 << 2.0;
    QTest::newRow("6/8 x 50") << meter(6, 8, true) << 0.0 << 0 << 50 << 1.5;
    QTest::newRow("4/4 x 48, half rounds up") << meter(4, 4, false) << 0.0 << 0 << 48 << 2.0;
    // The scroll is added before dividing: (50 + 100) / 32 = 4.69, which rounds to 5.
    QTest::newRow("scrolled 100, x 50") << meter(4, 4, false) << 100.0 << 0 << 50 << 5.0;
    // 10 - 40 lies 30 px before the song's start, so the beat is held at 0 instead of going
    // negative.
    QTest::newRow("left of content") << meter(4, 4, false) << 0.0 << 40 << 10 << 0.0;
}

void TimelineRulerTest::click_SeeksToNearestStep()
{
    QFETCH(TimeSignature, meter);
    QFETCH(double, scrollX);
    QFETCH(int, leftMargin);
    QFETCH(int, x);
    QFETCH(double, beat);
    // The song is declared before the ruler, so it outlives the widget that is given its address.
    Project song;
    song.timeSignature = meter;
    TimelineRuler ruler;
    ruler.resize(600, 34);
    ruler.setProject(&song);
    ruler.setViewport(scrollX, 32, leftMargin);
    QSignalSpy seeks(&ruler, &TimelineRuler::seekRequested);
    testsupport::click(&ruler, QPoint(x, 10));
    QCOMPARE(seeks.size(), 1);
    QCOMPARE(seeks.first().first().toDouble(), beat);
}

// Each click lacks one condition: first the song, then the left button, then a usable scale. The
// point is the one that seeks to beat 2 in the table above, so the silence can't come from the
// position.
void TimelineRulerTest::click_OnlyLeftButtonWithSong()
{
    Project song;
    TimelineRuler ruler;
    ruler.resize(600, 34);
    ruler.setViewport(0, 32, 0);
    QSignalSpy seeks(&ruler, &TimelineRuler::seekRequested);
    testsupport::click(&ruler, QPoint(50, 10));
    ruler.setProject(&song);
    testsupport::click(&ruler, QPoint(50, 10), Qt::RightButton);
    ruler.setViewport(0, 0, 0);
    testsupport::click(&ruler, QPoint(50, 10));
    QCOMPARE(seeks.size(), 0);
}

void TimelineRulerTest::paint_LinesAndPlayhead()
{
    // Given a 4/4 song at 32 px per beat and the playhead on beat 2.
    Project song;
    TimelineRuler ruler;
    ruler.resize(600, 34);
    ruler.setProject(&song);
    ruler.setViewport(0, 32, 0);
    ruler.setPlayheadBeat(2.0);
    const CanvasColors& colours = canvasColors();

    // Then bar 2's line runs down the whole ruler, beat ticks only at the bottom, and the
    // playhead stands at x 64.
    QImage image = ruler.grab().toImage();
    const QColor background = colours[CanvasColor::RulerBackground];
    // A line drawn at x may fill the pixel on either side of that coordinate, so x - 1 is accepted
    // too.
    const auto isColumnIn = [&](int x, int y, const QColor& colour) {
        return image.pixelColor(x, y) == colour || image.pixelColor(x - 1, y) == colour;
    };
    QVERIFY(isColumnIn(128, 17, colours[CanvasColor::RulerText]));
    QVERIFY(isColumnIn(64, 17, colours[CanvasColor::Playhead]));
    QVERIFY(isColumnIn(64, 2, colours[CanvasColor::Playhead]));
    // x 160 is beat 5, inside bar 2: its tick is missing at mid-height but present at y 28. x 100
    // lies between two ticks.
    QCOMPARE(image.pixelColor(160, 17), background);
    QVERIFY(image.pixelColor(160, 28) != background);
    QCOMPARE(image.pixelColor(100, 17), background);

    // With a scroll of 10 px the playhead at beat 0 lies left of the content: not drawn.
    ruler.setPlayheadBeat(0.0);
    ruler.setViewport(10, 32, 0);
    image = ruler.grab().toImage();
    // The playhead would be at 0 * 32 - 10 = -10, and so would the first bar's line, so column 0
    // must be plain background.
    QCOMPARE(image.pixelColor(0, 17), background);
}

void TimelineRulerTest::paint_WithoutSong_BackgroundOnly()
{
    TimelineRuler ruler;
    ruler.resize(300, 34);
    ruler.setViewport(0, 32, 0);
    const QImage image = ruler.grab().toImage();
    // The scale is valid, so only the absent song can keep the marks away. The sampled columns
    // include x 0 and x 224 (beat 7), where a 4/4 song would have marks.
    for (int x = 0; x < 300; x += 7) {
        for (int y = 0; y < 34; y += 5)
            QCOMPARE(image.pixelColor(x, y), canvasColors()[CanvasColor::RulerBackground]);
    }
    QCOMPARE(ruler.height(), 34);
}

static int runTimelineRulerTests(int argc, char** argv)
{
    TimelineRulerTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runTimelineRulerTests);

#include "tst_timelineruler.moc"
