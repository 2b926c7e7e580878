/*
 * Drives the gradient editor with synthetic mouse input and checks two things against each other:
 * the stops it holds and the lists it emits through stopsChanged. ShownEditor fixes the widget's
 * size so that a position between 0 and 1 maps to a known pixel, which lets the tests aim at a
 * handle or at the bar. The mouse tests wait until the window is exposed before sending input.
 * Calls to setStops emit nothing, so a spy's count reflects user actions alone, even when a test
 * resets the stops halfway through.
 */
#include "testsupport/testselect.h"

#include "colordialoganswer.h"

#include "fendra/editor/gradienteditor.h"

#include "testsupport/mouseinput.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

using Stops = QList<GradientStop>;

// A shown editor whose bar runs from x 8 to x 208 (200 px); handles sit at y 36..52.
struct ShownEditor
{
    // 216 px is the 200 px bar plus 8 px on each side, so one pixel is 0.005 of the range.
    // Changing this size breaks the arithmetic in handle() and bar().
    ShownEditor()
    {
        editor.setFixedSize(216, 56);
        editor.show();
    }
    // y 44 is the middle of the handles' band and y 20 in bar() lies above it. Position 0.25, for
    // example, gives x = 8 + 50 = 58.
    QPoint handle(double position) const { return QPoint(int(8 + 200 * position), 44); }
    QPoint bar(double position) const { return QPoint(int(8 + 200 * position), 20); }

    GradientEditor editor;
};

// Lets a test compare all positions, and with them the number of stops, in one check; colours have
// to be checked separately.
QList<float> positions(const Stops& stops)
{
    QList<float> result;
    for (const GradientStop& stop : stops)
        result.append(stop.position);
    return result;
}

// The list is the signal's first argument. The index must be below the spy's count, so callers
// check the count first: a failed QCOMPARE leaves the test before this is reached.
Stops emittedStops(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(0).value<Stops>();
}

} // namespace

class TestGradientEditor : public QObject
{
    Q_OBJECT

private slots:
    void fresh_DefaultPairAndSize();
    void setStops_SortsOrUsesDefaultPair_data();
    void setStops_SortsOrUsesDefaultPair();
    void dragPastEnds_ClampsAndEmitsSortedOnce_data();
    void dragPastEnds_ClampsAndEmitsSortedOnce();
    void rightPress_RemovesOnlyAboveTwoStops();
    void rightPressDuringDrag_EndsTheDrag();
    void overlappingHandles_LaterWins();
    void doubleClickBar_AddsInterpolatedStop_data();
    void doubleClickBar_AddsInterpolatedStop();
    void doubleClickHandle_Recolours();
    void doubleClickHandle_CancelledKeepsColour();
    void positionForX_NarrowWidgetGivesZero();
};

void TestGradientEditor::fresh_DefaultPairAndSize()
{
    GradientEditor editor;
    QCOMPARE(editor.stops().size(), 2);
    QCOMPARE(editor.stops().at(0).position, 0.0f);
    QCOMPARE(editor.stops().at(0).color, QColor(0xF9, 0xA8, 0x25));
    QCOMPARE(editor.stops().at(1).position, 1.0f);
    QCOMPARE(editor.stops().at(1).color, QColor(0xE5, 0x39, 0x35));
    QCOMPARE(editor.sizeHint(), QSize(220, 56));
    QCOMPARE(editor.minimumHeight(), 56);
    // Two line breaks, so the tooltip has three lines.
    QCOMPARE(editor.toolTip().count(QLatin1Char('\n')), 2);
}

void TestGradientEditor::setStops_SortsOrUsesDefaultPair_data()
{
    QTest::addColumn<Stops>("given");
    QTest::addColumn<Stops>("expected");
    const Stops defaults = {{0.0f, QColor(0xF9, 0xA8, 0x25)}, {1.0f, QColor(0xE5, 0x39, 0x35)}};
    // Fewer than two stops can't form a gradient here: both an empty list and a single stop are
    // replaced by the default pair, and the single stop's colour is dropped.
    QTest::newRow("empty") << Stops() << defaults;
    QTest::newRow("one stop") << Stops{{0.4f, Qt::red}} << defaults;
    QTest::newRow("unsorted")
        << Stops{{0.9f, Qt::red}, {0.2f, Qt::green}, {0.5f, Qt::blue}}
        << Stops{{0.2f, Qt::green}, {0.5f, Qt::blue}, {0.9f, Qt::red}};
    // Green, blue and black share 0.3 and must stay in the order given, which takes a stable sort.
    // The positions alone couldn't show a swap; the colour loop in the test does.
    QTest::newRow("equal positions keep order")
        << Stops{{0.7f, Qt::red}, {0.3f, Qt::green}, {0.3f, Qt::blue}, {0.3f, Qt::black}}
        << Stops{{0.3f, Qt::green}, {0.3f, Qt::blue}, {0.3f, Qt::black}, {0.7f, Qt::red}};
}

void TestGradientEditor::setStops_SortsOrUsesDefaultPair()
{
    QFETCH(Stops, given);
    QFETCH(Stops, expected);
    GradientEditor editor;
    QSignalSpy changed(&editor, &GradientEditor::stopsChanged);

    editor.setStops(given);

    // Setting stops from code is silent; stopsChanged is kept for changes made with the mouse.
    QCOMPARE(changed.count(), 0);
    // Equal position lists also mean equal sizes, so the loop below stays within both lists.
    QCOMPARE(positions(editor.stops()), positions(expected));
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(editor.stops().at(i).color, expected.at(i).color);
}

void TestGradientEditor::dragPastEnds_ClampsAndEmitsSortedOnce_data()
{
    QTest::addColumn<int>("toX");
    QTest::addColumn<QList<float>>("expected");
    // x 400 would be (400 - 8) / 200 = 1.96 and is clamped to 1; x -100 would be -0.54 and is
    // clamped to 0. The stop left at 0.3 then moves to index 1 or 2.
    QTest::newRow("past the right end") << 400 << QList<float>{0.0f, 0.3f, 1.0f, 1.0f};
    QTest::newRow("past the left end") << -100 << QList<float>{0.0f, 0.0f, 0.3f, 1.0f};
}

void TestGradientEditor::dragPastEnds_ClampsAndEmitsSortedOnce()
{
    QFETCH(int, toX);
    QFETCH(QList<float>, expected);
    ShownEditor w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.editor));
    w.editor.setStops({{0.0f, Qt::white}, {0.3f, Qt::gray}, {0.6f, Qt::red}, {1.0f, Qt::black}});
    QSignalSpy changed(&w.editor, &GradientEditor::stopsChanged);

    // The red stop at 0.6 is dragged past its neighbours and off the bar.
    testsupport::drag(&w.editor, w.handle(0.6), QPoint(toX, 44));

    // A whole drag counts as one change, and the list it sends is already clamped, sorted and
    // equal to what the editor holds.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(positions(emittedStops(changed, 0)), expected);
    QCOMPARE(positions(w.editor.stops()), expected);
    // The moved stop stays before the one already at that end: the sort is stable, and the
    // dragged red one sat before black (right) and after white (left) in the list.
    const Stops stops = w.editor.stops();
    // Tells the two data rows apart: 400 is the right end, -100 the left.
    if (toX > 200) {
        QCOMPARE(stops.at(2).color, QColor(Qt::red));
        QCOMPARE(stops.at(3).color, QColor(Qt::black));
    } else {
        QCOMPARE(stops.at(0).color, QColor(Qt::white));
        QCOMPARE(stops.at(1).color, QColor(Qt::red));
    }
}

void TestGradientEditor::rightPress_RemovesOnlyAboveTwoStops()
{
    ShownEditor w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.editor));
    QSignalSpy changed(&w.editor, &GradientEditor::stopsChanged);

    // The editor still has its default pair, so the press hits a real handle and must be refused
    // because two stops are the minimum.
    testsupport::click(&w.editor, w.handle(1.0), Qt::RightButton);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(w.editor.stops().size(), 2);

    w.editor.setStops({{0.0f, Qt::white}, {0.5f, Qt::red}, {1.0f, Qt::black}});
    testsupport::click(&w.editor, w.handle(0.5), Qt::RightButton);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(positions(emittedStops(changed, 0)), (QList<float>{0.0f, 1.0f}));
    // Black at index 1 shows that the red stop under the pointer was the one removed, not a
    // neighbour.
    QCOMPARE(w.editor.stops().at(1).color, QColor(Qt::black));

    // A right press away from the handles removes nothing.
    w.editor.setStops({{0.0f, Qt::white}, {0.5f, Qt::red}, {1.0f, Qt::black}});
    // x 58 lies between the handles at 8 and 108. The next click has the red handle's x but the
    // bar's y, so it misses as well. The count stays at 1 from the earlier removal.
    testsupport::click(&w.editor, w.handle(0.25), Qt::RightButton);
    testsupport::click(&w.editor, w.bar(0.5), Qt::RightButton);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(w.editor.stops().size(), 3);
}

void TestGradientEditor::rightPressDuringDrag_EndsTheDrag()
{
    ShownEditor w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.editor));
    w.editor.setStops({{0.0f, Qt::white}, {0.5f, Qt::red}, {1.0f, Qt::black}});
    QSignalSpy changed(&w.editor, &GradientEditor::stopsChanged);

    // Given the last stop held by the left button
    testsupport::mousePress(&w.editor, w.handle(1.0), Qt::LeftButton);
    // The held stop is at index 2. After the removal below, the list has two stops and index 2 no
    // longer exists.
    testsupport::mouseMove(&w.editor, w.handle(0.9), Qt::LeftButton);
    // When the right button removes the middle stop, the held index would point past the list
    testsupport::mousePress(&w.editor, w.handle(0.5), Qt::RightButton);
    testsupport::mouseRelease(&w.editor, w.handle(0.5), Qt::RightButton);
    testsupport::mouseMove(&w.editor, w.handle(0.2), Qt::LeftButton);
    testsupport::mouseRelease(&w.editor, w.handle(0.2), Qt::LeftButton);

    // Then the drag ended with the removal: one emission, nothing moved afterwards
    QCOMPARE(changed.count(), 1);
    QCOMPARE(w.editor.stops().size(), 2);
    QCOMPARE(w.editor.stops().at(0).color, QColor(Qt::white));
    QCOMPARE(w.editor.stops().at(0).position, 0.0f);
    QCOMPARE(w.editor.stops().at(1).color, QColor(Qt::black));
    // The bound accepts the stop at 0.9, where the drag took it, as well as at 1.0, but not at
    // 0.2, where the later move would have put it.
    QCOMPARE_GT(w.editor.stops().at(1).position, 0.85f);
}

void TestGradientEditor::overlappingHandles_LaterWins()
{
    ShownEditor w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.editor));
    w.editor.setStops({{0.0f, Qt::white}, {0.5f, Qt::red}, {0.52f, Qt::green}, {1.0f, Qt::black}});
    // The handles are centred at x 108 and 112, and this point is x 110, within reach of both. The
    // next check is stronger: even at the red handle's own centre the later stop, index 2, is
    // returned.
    QCOMPARE(w.editor.stopAt(w.handle(0.51)), 2);
    QCOMPARE(w.editor.stopAt(w.handle(0.5)), 2);
    QCOMPARE(w.editor.stopAt(w.bar(0.5)), -1);

    testsupport::click(&w.editor, w.handle(0.51), Qt::RightButton);

    QCOMPARE(w.editor.stops().size(), 3);
    // The right click picks the same stop as stopAt(): green is gone and red remains at index 1.
    QCOMPARE(w.editor.stops().at(1).color, QColor(Qt::red));
}

void TestGradientEditor::doubleClickBar_AddsInterpolatedStop_data()
{
    QTest::addColumn<Stops>("given");
    QTest::addColumn<double>("at");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("newIndex");
    // Halfway between the stops each channel is averaged, alpha included: red 1 to 0, blue 0 to 1
    // and alpha 1 to 0 all give 0.5.
    QTest::newRow("red to transparent blue")
        << Stops{{0.0f, QColor(255, 0, 0, 255)}, {1.0f, QColor(0, 0, 255, 0)}} << 0.5
        << QColor::fromRgbF(0.5f, 0.0f, 0.5f, 0.5f) << 1;
    // Outside the range of the stops nothing is interpolated. At 0.8, past the last stop at 0.6,
    // the new stop gets the first stop's red rather than the nearer blue.
    QTest::newRow("after the last stop takes the first colour")
        << Stops{{0.0f, Qt::red}, {0.6f, Qt::blue}} << 0.8 << QColor(Qt::red) << 2;
    QTest::newRow("before the first stop takes the first colour")
        << Stops{{0.3f, Qt::green}, {1.0f, Qt::blue}} << 0.1 << QColor(Qt::green) << 0;
    // The test recognises this row by its name, which must keep starting with "below". It clicks
    // at x 58, y 40: inside the handles' band, but away from both handles.
    QTest::newRow("below the bar, inside the add zone")
        << Stops{{0.0f, Qt::black}, {1.0f, Qt::white}} << 0.25
        << QColor::fromRgbF(0.25f, 0.25f, 0.25f) << 1;
}

void TestGradientEditor::doubleClickBar_AddsInterpolatedStop()
{
    QFETCH(Stops, given);
    QFETCH(double, at);
    QFETCH(QColor, expected);
    QFETCH(int, newIndex);
    ShownEditor w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.editor));
    w.editor.setStops(given);
    QSignalSpy changed(&w.editor, &GradientEditor::stopsChanged);
    // The bar, or just below it, where no handle is.
    const QPoint point = QString(QTest::currentDataTag()).startsWith(QLatin1String("below"))
                             ? QPoint(w.bar(at).x(), 40)
                             : w.bar(at);

    testsupport::doubleClick(&w.editor, point);

    QCOMPARE(changed.count(), 1);
    const Stops stops = emittedStops(changed, 0);
    QCOMPARE(stops.size(), given.size() + 1);
    // 0.01 is 2 px on this bar, which leaves room for clicks landing on whole pixels. The colour
    // tolerance is wider because a shift in position also shifts the interpolated channels.
    QCOMPARE_LE(std::abs(stops.at(newIndex).position - float(at)), 0.01f);
    const QColor added = stops.at(newIndex).color;
    QCOMPARE_LE(std::abs(added.redF() - expected.redF()), 0.02f);
    QCOMPARE_LE(std::abs(added.greenF() - expected.greenF()), 0.02f);
    QCOMPARE_LE(std::abs(added.blueF() - expected.blueF()), 0.02f);
    QCOMPARE_LE(std::abs(added.alphaF() - expected.alphaF()), 0.02f);
}

void TestGradientEditor::doubleClickHandle_Recolours()
{
    ShownEditor w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.editor));
    w.editor.setStops({{0.0f, Qt::red}, {0.5f, Qt::green}, {1.0f, Qt::blue}});
    QSignalSpy changed(&w.editor, &GradientEditor::stopsChanged);
    const QColor chosen(10, 200, 30, 90);

    // The answer has to be arranged before the double click, since the dialog is opened and closed
    // while that click is handled. The returned record tells whether it appeared, with which title
    // and starting colour.
    auto seen = answerColorDialog(chosen);
    testsupport::doubleClick(&w.editor, w.handle(0.5));

    QVERIFY(seen->shown);
    QCOMPARE(seen->title, QStringLiteral("Color de la parada"));
    QCOMPARE(seen->initial, QColor(Qt::green));
    // The first press and release are a drag that moved nothing, then the recolouring.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(positions(emittedStops(changed, 0)), (QList<float>{0.0f, 0.5f, 1.0f}));
    QCOMPARE(emittedStops(changed, 0).at(1).color, QColor(Qt::green));
    // The comparison includes alpha, so the chosen colour's 90 must survive too.
    QCOMPARE(emittedStops(changed, 1).at(1).color, chosen);
    QCOMPARE(w.editor.stops().size(), 3);
}

void TestGradientEditor::doubleClickHandle_CancelledKeepsColour()
{
    ShownEditor w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.editor));
    QSignalSpy changed(&w.editor, &GradientEditor::stopsChanged);

    // An invalid colour stands for a cancelled dialog; it must not be stored in the stop.
    auto seen = answerColorDialog(QColor());
    testsupport::doubleClick(&w.editor, w.handle(0.0));

    QVERIFY(seen->shown);
    QCOMPARE(changed.count(), 1); // only the first press and release
    QCOMPARE(w.editor.stops().at(0).color, QColor(0xF9, 0xA8, 0x25));
    QCOMPARE(w.editor.stops().size(), 2);
}

void TestGradientEditor::positionForX_NarrowWidgetGivesZero()
{
    GradientEditor editor;
    editor.resize(216, 56);
    // (108 - 8) / 200 = 0.5. The next two, -0.29 and 2.46 before clamping, end at 0 and 1.
    QCOMPARE(editor.positionForX(108), 0.5);
    QCOMPARE(editor.positionForX(-50), 0.0);
    QCOMPARE(editor.positionForX(500), 1.0);
    // At width 16 the two 8 px margins leave a bar of length zero, and at 10 and 0 the length
    // would be negative. The result must be 0 for x on either side, with no division by that
    // length.
    for (int width : {16, 10, 0}) {
        editor.setMinimumWidth(0);
        editor.resize(width, 56);
        // Confirms that the resize took effect; a minimum width still in force would leave the
        // widget wider and the checks below would test the wrong case.
        QCOMPARE(editor.width(), width);
        QCOMPARE(editor.positionForX(100), 0.0);
        QCOMPARE(editor.positionForX(-100), 0.0);
    }
}

int runGradientEditorTests(int argc, char** argv)
{
    TestGradientEditor suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_gradienteditor.moc"
