/*
 * Drives a shown ColorPalette with mouse and key events and checks what its colorPicked signal
 * carries: the colour as first argument, the fill or stroke target as second. Each test builds its
 * own ShownPalette, waits until the window is exposed or active, and then attaches a QSignalSpy,
 * so the counts start from zero. The answer to a colour dialog is arranged before the click that
 * opens it, because the checks right after that click expect the dialog to have been shown and
 * closed already.
 */
#include "testsupport/testselect.h"

#include "colordialoganswer.h"

#include "fendra/editor/colorpalette.h"

#include "testsupport/mouseinput.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Looks its widgets up by type in the palette's tree, so the tests need no access to private
// members. findChild returns the first match: a second grid, combo box or push button added to the
// palette could silently redirect these helpers.
struct ShownPalette
{
    ShownPalette()
    {
        palette.show();
    }
    QWidget* swatch(int index) const
    {
        // Eight swatches to a row, so index 9 is row 1, column 1. An empty cell gives a null item,
        // which lets a test show that nothing follows the last swatch.
        QLayoutItem* item = palette.findChild<QGridLayout*>()->itemAtPosition(index / 8, index % 8);
        return item ? item->widget() : nullptr;
    }
    int swatchCount() const { return palette.findChild<QGridLayout*>()->count(); }
    QComboBox* combo() const { return palette.findChild<QComboBox*>(); }
    // Index 0 is the fill button and 1 the stroke button, in the order findChildren lists them.
    QRadioButton* radio(int index) const { return palette.findChildren<QRadioButton*>().at(index); }
    QPushButton* freeColor() const { return palette.findChild<QPushButton*>(); }
    void clickSwatch(int index) const
    {
        // The middle of a 24 by 24 swatch.
        testsupport::click(swatch(index), QPoint(12, 12));
    }

    ColorPalette palette;
};

// `index` is the emission, counted from 0. It must exist, so compare the spy's count first: at()
// does no recovery from a bad index.
QColor pickedColor(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(0).value<QColor>();
}

ColorTarget pickedTarget(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(1).value<ColorTarget>();
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data", and fetches
// the columns by name.
class TestColorPalette : public QObject
{
    Q_OBJECT

private slots:
    void fresh_Retro16InTwoRowsAndFill();
    void palettes_CountAndFirstColour_data();
    void palettes_CountAndFirstColour();
    void target_FollowsRadioButtons();
    void swatch_OnlyLeftButtonPicks();
    void swatch_keyboard_tabReachesItAndSpaceOrEnterPicks_data();
    void swatch_keyboard_tabReachesItAndSpaceOrEnterPicks();
    void doubleClickEdit_EmitsOldOnceThenNewAndIsKept();
    void doubleClickEdit_CancelledChangesNothing();
    void freeColor_StartsFromBlackAndEmitsChoice_data();
    void freeColor_StartsFromBlackAndEmitsChoice();
};

void TestColorPalette::fresh_Retro16InTwoRowsAndFill()
{
    ShownPalette w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.palette));
    QSignalSpy picked(&w.palette, &ColorPalette::colorPicked);

    QCOMPARE(w.combo()->currentText(), QStringLiteral("Retro 16"));
    QCOMPARE(w.combo()->count(), 5);
    QCOMPARE(w.swatchCount(), 16);
    // The last column of both rows is filled: with 16 swatches, the grid is two full rows.
    QVERIFY(w.swatch(7) && w.swatch(15));
    QCOMPARE(w.swatch(0)->size(), QSize(24, 24));
    // Swatches 8 and 15 share a row, which lies below the first and starts at the same left edge.
    QCOMPARE(w.swatch(8)->y(), w.swatch(15)->y());
    QVERIFY(w.swatch(8)->y() > w.swatch(0)->y());
    QCOMPARE(w.swatch(8)->x(), w.swatch(0)->x());
    QVERIFY(w.radio(0)->isChecked());
    QCOMPARE(w.radio(0)->text(), QStringLiteral("Relleno"));
    QCOMPARE(w.palette.currentTarget(), ColorTarget::Fill);
    QCOMPARE(w.freeColor()->text(), QStringLiteral("Color libre…"));

    w.clickSwatch(0);

    QCOMPARE(picked.count(), 1);
    QCOMPARE(pickedColor(picked, 0), QColor(0, 0, 0));
    QCOMPARE(pickedColor(picked, 0).alpha(), 255);
    QCOMPARE(pickedTarget(picked, 0), ColorTarget::Fill);

    // The swatch paints its colour inside a grey border.
    const QImage image = w.swatch(4)->grab().toImage();
    // The middle is worked out from the image, not taken as 12, because a grab on a scaled screen
    // has more pixels than the widget has units.
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(0xff, 0, 0));
    QCOMPARE(image.pixelColor(0, 0), QColor(0x88, 0x88, 0x88));
}

// The first and last colours pin both ends of each palette, so a lost, added or reordered swatch
// at either end shows up.
void TestColorPalette::palettes_CountAndFirstColour_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("last");
    QTest::newRow("Retro 16") << 0 << "Retro 16" << 16 << QColor("#000000") << QColor("#800080");
    QTest::newRow("Atardecer") << 1 << "Atardecer" << 10 << QColor("#FFF3B0") << QColor("#14213D");
    QTest::newRow("Mar") << 2 << "Mar" << 10 << QColor("#CAF0F8") << QColor("#61A5C2");
    QTest::newRow("Bosque") << 3 << "Bosque" << 10 << QColor("#D8F3DC") << QColor("#6F4518");
    QTest::newRow("Robot/Metal") << 4 << "Robot/Metal" << 10 << QColor("#F8F9FA") << QColor("#B87333");
}

void TestColorPalette::palettes_CountAndFirstColour()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(QColor, first);
    QFETCH(QColor, last);
    ShownPalette w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.palette));
    QSignalSpy picked(&w.palette, &ColorPalette::colorPicked);

    // For the "Retro 16" row this changes nothing, since index 0 is already chosen; that row
    // checks the palette as it starts.
    w.combo()->setCurrentIndex(index);
    QCoreApplication::processEvents(); // lays the new swatches out

    QCOMPARE(w.combo()->currentText(), name);
    QCOMPARE(w.swatchCount(), count);
    // With 10 colours, swatch 9 sits at row 1, column 1, and the cell for index 10 must be empty:
    // none of the 16 starting swatches may linger there.
    QVERIFY(w.swatch(count - 1));
    QVERIFY(!w.swatch(count));
    QVERIFY(w.swatch(count - 1)->isVisible());
    QCOMPARE(w.swatch(8)->x(), w.swatch(0)->x()); // the second row starts under the first
    QVERIFY(w.swatch(count - 1)->y() > w.swatch(0)->y());
    // Switching palettes is not a pick and must not recolour a selection.
    QCOMPARE(picked.count(), 0);
    w.clickSwatch(0);
    w.clickSwatch(count - 1);
    QCOMPARE(picked.count(), 2);
    QCOMPARE(pickedColor(picked, 0), first);
    QCOMPARE(pickedColor(picked, 1), last);
}

// The target is read when a colour is picked, for swatches and the free colour alike: two picks
// under "Contorno" and one after going back to "Relleno".
void TestColorPalette::target_FollowsRadioButtons()
{
    ShownPalette w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.palette));
    QSignalSpy picked(&w.palette, &ColorPalette::colorPicked);

    QTest::mouseClick(w.radio(1), Qt::LeftButton);
    QCOMPARE(w.radio(1)->text(), QStringLiteral("Contorno"));
    QCOMPARE(w.palette.currentTarget(), ColorTarget::Stroke);
    w.clickSwatch(4);
    auto seen = answerColorDialog(QColor(1, 2, 3));
    QTest::mouseClick(w.freeColor(), Qt::LeftButton);
    QVERIFY(seen->shown);

    QTest::mouseClick(w.radio(0), Qt::LeftButton);
    QVERIFY(!w.radio(1)->isChecked());
    w.clickSwatch(5);

    QCOMPARE(picked.count(), 3);
    QCOMPARE(pickedTarget(picked, 0), ColorTarget::Stroke);
    QCOMPARE(pickedColor(picked, 0), QColor("#ff0000"));
    QCOMPARE(pickedTarget(picked, 1), ColorTarget::Stroke);
    QCOMPARE(pickedTarget(picked, 2), ColorTarget::Fill);
    QCOMPARE(pickedColor(picked, 2), QColor("#800000"));
}

// The other buttons neither pick nor open the editor. No dialog answer is arranged, so the right
// double click is expected to show none.
void TestColorPalette::swatch_OnlyLeftButtonPicks()
{
    ShownPalette w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.palette));
    QSignalSpy picked(&w.palette, &ColorPalette::colorPicked);

    testsupport::click(w.swatch(1), QPoint(12, 12), Qt::RightButton);
    testsupport::click(w.swatch(1), QPoint(12, 12), Qt::MiddleButton);
    testsupport::doubleClick(w.swatch(1), QPoint(12, 12), Qt::RightButton);

    QCOMPARE(picked.count(), 0);
}

void TestColorPalette::swatch_keyboard_tabReachesItAndSpaceOrEnterPicks_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("picks");
    QTest::newRow("space") << int(Qt::Key_Space) << true;
    QTest::newRow("return") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << false;
}

void TestColorPalette::swatch_keyboard_tabReachesItAndSpaceOrEnterPicks()
{
    QFETCH(int, key);
    QFETCH(bool, picks);
    ShownPalette w;
    w.palette.activateWindow();
    // A widget gets the keyboard focus only while its window is active, so being exposed is not
    // enough here.
    QVERIFY(QTest::qWaitForWindowActive(&w.palette));
    QSignalSpy picked(&w.palette, &ColorPalette::colorPicked);
    // Stroke is chosen because Fill is the default: a key press that ignored the radio buttons
    // would otherwise go unnoticed.
    w.radio(1)->setChecked(true);

    // Given the focus on the grey swatch, which Tab reaches and a click leaves alone,
    QCOMPARE(w.swatch(2)->focusPolicy(), Qt::TabFocus);
    w.swatch(2)->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w.swatch(2)->hasFocus());

    // when the key is pressed there,
    QTest::keyClick(w.swatch(2), Qt::Key(key));

    // the swatch's colour goes to the chosen target as a click sends it.
    QCOMPARE(picked.count(), picks ? 1 : 0);
    if (picks) {
        QCOMPARE(pickedColor(picked, 0), QColor(0x80, 0x80, 0x80));
        QCOMPARE(pickedTarget(picked, 0), ColorTarget::Stroke);
    }
}

// A double click delivers an ordinary press first, so one pick with the old colour is expected
// before the dialog. Storing the edited colour emits nothing by itself; it takes a further click
// to apply it.
void TestColorPalette::doubleClickEdit_EmitsOldOnceThenNewAndIsKept()
{
    ShownPalette w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.palette));
    QSignalSpy picked(&w.palette, &ColorPalette::colorPicked);
    const QColor halfRed(255, 0, 0, 128);

    // Given a double click on the white swatch answered with a half-transparent red
    auto seen = answerColorDialog(halfRed);
    testsupport::doubleClick(w.swatch(1), QPoint(12, 12));

    // Then only the first press emitted, with the old colour
    QVERIFY(seen->shown);
    QCOMPARE(seen->title, QStringLiteral("Editar color de la paleta"));
    QCOMPARE(seen->initial, QColor(0xff, 0xff, 0xff));
    // One emission, not two or three: the second press opens the editor, and accepting the dialog
    // does not pick.
    QCOMPARE(picked.count(), 1);
    QCOMPARE(pickedColor(picked, 0), QColor(0xff, 0xff, 0xff));

    // And the next click applies the new one
    w.clickSwatch(1);
    QCOMPARE(picked.count(), 2);
    QCOMPARE(pickedColor(picked, 1), halfRed);

    // And it survives a switch to another palette and back
    w.combo()->setCurrentIndex(2);
    w.clickSwatch(1);
    // This is the palette's own second colour: the edit belongs to "Retro 16" and must not follow
    // the index into another palette.
    QCOMPARE(pickedColor(picked, 2), QColor("#ADE8F4"));
    w.combo()->setCurrentIndex(0);
    w.clickSwatch(1);
    QCOMPARE(pickedColor(picked, 3), halfRed);
    QCOMPARE(pickedColor(picked, 3).alpha(), 128);
}

// An invalid QColor is how a cancelled colour dialog reports back. Both picks, from the double
// click's first press and from the later click, carry the untouched grey.
void TestColorPalette::doubleClickEdit_CancelledChangesNothing()
{
    ShownPalette w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.palette));
    QSignalSpy picked(&w.palette, &ColorPalette::colorPicked);

    auto seen = answerColorDialog(QColor());
    testsupport::doubleClick(w.swatch(2), QPoint(12, 12));
    QVERIFY(seen->shown);
    w.clickSwatch(2);

    QCOMPARE(picked.count(), 2);
    QCOMPARE(pickedColor(picked, 1), QColor("#808080"));
}

// The invalid colour in the second row makes the dialog behave as cancelled.
void TestColorPalette::freeColor_StartsFromBlackAndEmitsChoice_data()
{
    QTest::addColumn<QColor>("choice");
    QTest::newRow("accepted") << QColor(20, 40, 60, 80);
    QTest::newRow("cancelled") << QColor();
}

// Opens the dialog twice with the same answer. The second round matters: it shows that the
// accepted colour is not remembered as the next starting colour.
void TestColorPalette::freeColor_StartsFromBlackAndEmitsChoice()
{
    QFETCH(QColor, choice);
    ShownPalette w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.palette));
    QSignalSpy picked(&w.palette, &ColorPalette::colorPicked);
    QCOMPARE(w.freeColor()->toolTip(),
             QStringLiteral("Selector de color con canal alfa (transparencia)"));

    // A first choice, then a second dialog: both start from opaque black.
    for (int round = 0; round < 2; ++round) {
        auto seen = answerColorDialog(choice);
        QTest::mouseClick(w.freeColor(), Qt::LeftButton);
        QVERIFY(seen->shown);
        QCOMPARE(seen->title, QStringLiteral("Color libre"));
        QCOMPARE(seen->initial, QColor(0, 0, 0));
    }

    // After two cancelled dialogs there is no emission to look at, so the checks below would index
    // an empty spy.
    if (!choice.isValid()) {
        QCOMPARE(picked.count(), 0);
        return;
    }
    // One pick from each round, with the alpha of 80 kept, since comparing QColor values includes
    // alpha.
    QCOMPARE(picked.count(), 2);
    QCOMPARE(pickedColor(picked, 0), choice);
    QCOMPARE(pickedTarget(picked, 0), ColorTarget::Fill);
}

// The suite lives on the stack for the length of the run, and the result is passed back to the
// caller.
int runColorPaletteTests(int argc, char** argv)
{
    TestColorPalette suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_colorpalette.moc"
