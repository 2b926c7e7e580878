/*
 * Checks the style panel from both sides: values set by code must come back from style() within
 * the controls' ranges and precision without any signal, and user edits must emit the complete new
 * style. Most checks go through compareStyles, and QSignalSpy objects are created after the panel
 * has been filled where only the edit should count. Controls are found by type and position among
 * the panel's children, so changing the order in which the panel builds them breaks these tests.
 * Tests that depend on visibility use ShownPanel, and colour dialogs are answered by a helper
 * armed before the click.
 */
#include "testsupport/testselect.h"

#include "colordialoganswer.h"

#include "fendra/editor/gradienteditor.h"
#include "fendra/editor/shadowpanel.h"
#include "fendra/editor/stylepanel.h"

#include "fendra/document/textshape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

namespace {

// Starts from the default style, so a row names only the fields it changes. The parameter is a
// plain function pointer, so the lambdas passed in cannot capture anything.
ShapeStyle styleWith(void (*change)(ShapeStyle&))
{
    ShapeStyle style;
    change(style);
    return style;
}

// Order counts: the same stops in another order are not equal, which is what lets the sorting row
// mean something.
bool sameStops(const QList<GradientStop>& a, const QList<GradientStop>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        // qFuzzyCompare is relative and finds nothing but 0 itself close to 0, a usual position
        // for a first stop. Adding 1 to both sides turns it into a tolerance of about 0.00001.
        if (!qFuzzyCompare(1.0f + a.at(i).position, 1.0f + b.at(i).position)
            || a.at(i).color != b.at(i).color)
            return false;
    }
    return true;
}

// Compares field by field so a failure names the field.
void compareStyles(const ShapeStyle& actual, const ShapeStyle& expected)
{
    // A failing QCOMPARE returns from this helper only. The test is marked as failed, but the
    // calling function carries on with its next statement.
    QCOMPARE(actual.fillMode, expected.fillMode);
    QCOMPARE(actual.fillColor, expected.fillColor);
    QVERIFY(sameStops(actual.gradientStops, expected.gradientStops));
    QCOMPARE(actual.strokeColor, expected.strokeColor);
    // QCOMPARE is fuzzy for floats, so a value that has been through a double in a spin box still
    // matches its float literal.
    QCOMPARE(actual.strokeWidth, expected.strokeWidth);
    QCOMPARE(actual.opacity, expected.opacity);
    QCOMPARE(actual.shadow.enabled, expected.shadow.enabled);
    QCOMPARE(actual.shadow.offsetX, expected.shadow.offsetX);
    QCOMPARE(actual.shadow.offsetY, expected.shadow.offsetY);
    QCOMPARE(actual.shadow.blurRadius, expected.shadow.blurRadius);
    QCOMPARE(actual.shadow.color, expected.shadow.color);
    QCOMPARE(actual.shadow.opacity, expected.shadow.opacity);
}

// The panel's colour buttons in building order: fill, stroke, shadow.
QPushButton* colorButton(StylePanel& panel, int index)
{
    // Colour buttons are recognised by having no caption. Giving one a text, or adding another
    // button without one, would shift the indexes the tests use.
    QList<QPushButton*> buttons;
    for (QPushButton* button : panel.findChildren<QPushButton*>()) {
        if (button->text().isEmpty())
            buttons.append(button);
    }
    // An index beyond the list gives null instead of an assertion.
    return buttons.value(index);
}

// isVisible() is true for a child only while its window is shown, so tests that look at visibility
// need the panel on screen. Tests concerned only with values and signals can use a bare
// StylePanel.
struct ShownPanel
{
    ShownPanel()
    {
        panel.resize(300, 900);
        panel.show();
    }
    StylePanel panel;
};

} // namespace

class TestStylePanel : public QObject
{
    Q_OBJECT

private slots:
    void fresh_ShowsDefaultStyle();
    void setStyleThenStyle_GivesShownValues_data();
    void setStyleThenStyle_GivesShownValues();
    void setShadow_KeepsEverySliderOpacity();
    void filling_EmitsNothing();
    void setFillColor_OneEditAndModeRules_data();
    void setFillColor_OneEditAndModeRules();
    void setStrokeColor_KeepsZeroWidth();
    void setTextProperties_FamilyAndAlignment();
    void textControls_UserEditEmitsProperties();
    void shadowOffsetEdit_EmitsShadowAndStyleOnce();
    void typedNumbers_TakeEitherDecimalSign_data();
    void typedNumbers_TakeEitherDecimalSign();
    void colorDialog_AcceptedOrCancelled_data();
    void colorDialog_AcceptedOrCancelled();
    void fillMode_GradientEditorAndFillButton();
    void opacitySlider_UpdatesLabelAndEmits();
};

void TestStylePanel::fresh_ShowsDefaultStyle()
{
    ShownPanel w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    // Ties the panel's starting values to the defaults of ShapeStyle: changing one without the
    // other fails here.
    compareStyles(w.panel.style(), ShapeStyle());
    QVERIFY(!w.panel.findChild<QGroupBox*>()->isHidden());
    // The text group is the last group box built. It stays hidden until
    // setTextControlsVisible(true), while the first group is there from the start.
    auto* text = w.panel.findChildren<QGroupBox*>().last();
    QCOMPARE(text->title(), QStringLiteral("Texto"));
    QVERIFY(text->isHidden());
    w.panel.setTextControlsVisible(true);
    QVERIFY(text->isVisible());
}

void TestStylePanel::setStyleThenStyle_GivesShownValues_data()
{
    QTest::addColumn<ShapeStyle>("given");
    QTest::addColumn<ShapeStyle>("expected");

    QTest::newRow("default") << ShapeStyle() << ShapeStyle();

    // Each colour has its own alpha, and the shadow has an opacity besides. The two must stay
    // separate: alpha 77 and opacity 0.25 both come back unchanged.
    const auto translucent = [](ShapeStyle& s) {
        s.fillMode = FillNone;
        s.fillColor = QColor(10, 20, 30, 40);
        s.strokeColor = QColor(200, 100, 50, 128);
        s.shadow.enabled = true;
        s.shadow.color = QColor(0, 0, 255, 77);
        s.shadow.opacity = 0.25f;
    };
    QTest::newRow("alpha kept") << styleWith(translucent) << styleWith(translucent);

    // The opacity slider holds whole percents and the fraction is cut off, not rounded: 57.9 gives
    // 57.
    QTest::newRow("opacity truncated")
        << styleWith([](ShapeStyle& s) { s.opacity = 57.9f; })
        << styleWith([](ShapeStyle& s) { s.opacity = 57.0f; });
    // The slider counts hundredths, so 0.567 becomes 56 and comes back as 0.56.
    QTest::newRow("shadow opacity to hundredths")
        << styleWith([](ShapeStyle& s) { s.shadow.opacity = 0.567f; })
        << styleWith([](ShapeStyle& s) { s.shadow.opacity = 0.56f; });
    // Spin boxes round to two decimals where the sliders truncate: 2.346 gives 2.35 and -1.234
    // gives -1.23.
    QTest::newRow("two decimals")
        << styleWith([](ShapeStyle& s) {
               s.strokeWidth = 2.346f;
               s.shadow.offsetX = -1.234f;
               s.shadow.blurRadius = 3.333f;
           })
        << styleWith([](ShapeStyle& s) {
               s.strokeWidth = 2.35f;
               s.shadow.offsetX = -1.23f;
               s.shadow.blurRadius = 3.33f;
           });
    // Values past a limit stop at it: 100 for stroke width, opacity and blur, 200 for the offsets,
    // 1 for the shadow opacity. An unknown fill mode of 9 ends at the last mode, the radial
    // gradient.
    QTest::newRow("above ranges")
        << styleWith([](ShapeStyle& s) {
               s.fillMode = 9;
               s.strokeWidth = 150.0f;
               s.opacity = 250.0f;
               s.shadow.offsetX = 500.0f;
               s.shadow.offsetY = 201.0f;
               s.shadow.blurRadius = 101.0f;
               s.shadow.opacity = 1.5f;
           })
        << styleWith([](ShapeStyle& s) {
               s.fillMode = FillRadialGradient;
               s.strokeWidth = 100.0f;
               s.opacity = 100.0f;
               s.shadow.offsetX = 200.0f;
               s.shadow.offsetY = 200.0f;
               s.shadow.blurRadius = 100.0f;
               s.shadow.opacity = 1.0f;
           });
    // Only the offsets may be negative, down to -200. The other numbers stop at 0, and a negative
    // mode becomes FillNone.
    QTest::newRow("below ranges")
        << styleWith([](ShapeStyle& s) {
               s.fillMode = -2;
               s.strokeWidth = -1.0f;
               s.opacity = -5.0f;
               s.shadow.offsetX = -300.0f;
               s.shadow.blurRadius = -3.0f;
               s.shadow.opacity = -0.5f;
           })
        << styleWith([](ShapeStyle& s) {
               s.fillMode = FillNone;
               s.strokeWidth = 0.0f;
               s.opacity = 0.0f;
               s.shadow.offsetX = -200.0f;
               s.shadow.blurRadius = 0.0f;
               s.shadow.opacity = 0.0f;
           });
    // Stops come back ordered by position, and each colour moves with its position, alpha
    // included.
    QTest::newRow("stops sorted")
        << styleWith([](ShapeStyle& s) {
               s.fillMode = FillLinearGradient;
               s.gradientStops = {{0.8f, Qt::red}, {0.1f, QColor(0, 255, 0, 100)}, {0.5f, Qt::blue}};
           })
        << styleWith([](ShapeStyle& s) {
               s.fillMode = FillLinearGradient;
               s.gradientStops = {{0.1f, QColor(0, 255, 0, 100)}, {0.5f, Qt::blue}, {0.8f, Qt::red}};
           });
    // A gradient needs two stops. A single one is dropped, not completed with a second, and the
    // default pair takes its place.
    QTest::newRow("one stop becomes the default pair")
        << styleWith([](ShapeStyle& s) { s.gradientStops = {{0.3f, Qt::red}}; })
        << ShapeStyle();
    QTest::newRow("no stops become the default pair")
        << styleWith([](ShapeStyle& s) { s.gradientStops.clear(); }) << ShapeStyle();
}

void TestStylePanel::setStyleThenStyle_GivesShownValues()
{
    QFETCH(ShapeStyle, given);
    QFETCH(ShapeStyle, expected);
    ShownPanel w;

    w.panel.setStyle(given);

    compareStyles(w.panel.style(), expected);
    // And showing what the panel gives back changes nothing more.
    w.panel.setStyle(w.panel.style());
    // Values already brought to the panel's precision must stay put: 0.56 may not sink to 0.55 on
    // the second pass.
    compareStyles(w.panel.style(), expected);
}

void TestStylePanel::setShadow_KeepsEverySliderOpacity()
{
    ShadowPanel panel;
    // Covers the slider's whole range, since the float error differs from value to value and a few
    // samples could miss the bad ones.
    for (int k = 0; k <= 100; ++k) {
        ShadowStyle shadow;
        shadow.opacity = float(k) / 100.0f; // as shadow() makes it from slider value k
        panel.setShadow(shadow);
        QCOMPARE(panel.shadow().opacity, shadow.opacity);
        panel.setShadow(panel.shadow());
        // A loss on the way in would cost one step per round trip, so the slider is checked after
        // the second one.
        QCOMPARE(panel.findChild<QSlider*>()->value(), k);
    }

    // The drift this prevents: a later edit of another control carried a lower opacity.
    StylePanel style;
    ShapeStyle given;
    // As a float, 0.53 is slightly too small, and a hundred times it lies just under 53. Cutting
    // that off without any allowance would give 52.
    given.shadow.opacity = 0.53f;
    style.setStyle(given);
    QSignalSpy changed(&style, &StylePanel::styleChanged);
    // The emitted style holds the values of all controls, so a stroke edit also reveals what
    // became of the shadow opacity.
    style.setStrokeColor(Qt::green);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<ShapeStyle>().shadow.opacity, 0.53f);
}

void TestStylePanel::filling_EmitsNothing()
{
    ShownPanel w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    QSignalSpy style(&w.panel, &StylePanel::styleChanged);
    QSignalSpy text(&w.panel, &StylePanel::textPropertiesChanged);
    auto* shadow = w.panel.findChild<ShadowPanel*>();
    QSignalSpy shadowSpy(shadow, &ShadowPanel::shadowChanged);

    // These values differ from the defaults on purpose: a control that is set to the value it
    // already has emits nothing and would prove nothing about the guard.
    ShapeStyle given;
    given.fillMode = FillRadialGradient;
    given.fillColor = Qt::red;
    given.gradientStops = {{0.0f, Qt::black}, {0.4f, Qt::white}, {1.0f, Qt::blue}};
    given.strokeColor = Qt::yellow;
    given.strokeWidth = 7.5f;
    given.opacity = 42.0f;
    given.shadow.enabled = true;
    given.shadow.offsetX = -12.0f;
    given.shadow.opacity = 0.9f;
    w.panel.setStyle(given);
    const QStringList families = TextShape::availableFamilies();
    w.panel.setTextProperties(families.last(), 60.0, Qt::AlignRight);
    // A second, different set of values makes size and alignment change even if the first call
    // happened to match what was shown.
    w.panel.setTextProperties(families.first(), 12.0, Qt::AlignLeft);

    QCOMPARE(style.count(), 0);
    QCOMPARE(text.count(), 0);
    QCOMPARE(shadowSpy.count(), 0);
    // The label follows the slider even while filling.
    bool labelShown = false;
    // The label is looked up by its text, so the check does not depend on where it sits in the
    // panel.
    for (QLabel* label : w.panel.findChildren<QLabel*>())
        labelShown = labelShown || label->text() == QLatin1String("42%");
    QVERIFY(labelShown);

    // The guard is cleared afterwards: a user edit emits again.
    w.panel.setStrokeColor(Qt::green);
    // One signal exactly: more would mean a late one from the filling, none that signals are still
    // held back.
    QCOMPARE(style.count(), 1);
}

void TestStylePanel::setFillColor_OneEditAndModeRules_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expectedMode");
    // Picking a fill colour has to show something, so FillNone is the one mode that changes.
    QTest::newRow("none switches to solid") << int(FillNone) << int(FillSolid);
    QTest::newRow("solid stays") << int(FillSolid) << int(FillSolid);
    QTest::newRow("linear kept") << int(FillLinearGradient) << int(FillLinearGradient);
    QTest::newRow("radial kept") << int(FillRadialGradient) << int(FillRadialGradient);
}

void TestStylePanel::setFillColor_OneEditAndModeRules()
{
    QFETCH(int, mode);
    QFETCH(int, expectedMode);
    ShownPanel w;
    ShapeStyle given;
    given.fillMode = mode;
    given.gradientStops = {{0.0f, Qt::black}, {0.3f, Qt::gray}, {1.0f, Qt::white}};
    given.strokeWidth = 5.0f;
    w.panel.setStyle(given);
    QSignalSpy changed(&w.panel, &StylePanel::styleChanged);
    const QColor pick(0xCA, 0xF0, 0xF8, 200);

    w.panel.setFillColor(pick);

    // In the first row both mode and colour change, yet listeners must see one edit, not two.
    QCOMPARE(changed.count(), 1);
    // Copied from the given style, so a change to any other compared field, such as the stops or
    // the stroke width, fails as well.
    ShapeStyle expected = given;
    expected.fillMode = expectedMode;
    expected.fillColor = pick;
    compareStyles(changed.at(0).at(0).value<ShapeStyle>(), expected);
    // Relies on the enum's order, with both gradient modes after FillSolid.
    QCOMPARE(w.panel.findChild<GradientEditor*>()->isVisible(), expectedMode >= FillLinearGradient);
    // The button follows the mode after the call, so it is enabled in the "none" row, which has
    // become solid by then.
    QCOMPARE(colorButton(w.panel, 0)->isEnabled(), expectedMode == FillSolid);
}

// Unlike the fill, the stroke is not switched on by choosing a colour: a width of 0 stays 0.
void TestStylePanel::setStrokeColor_KeepsZeroWidth()
{
    StylePanel panel;
    ShapeStyle given;
    given.strokeWidth = 0.0f;
    panel.setStyle(given);
    QSignalSpy changed(&panel, &StylePanel::styleChanged);

    panel.setStrokeColor(QColor(1, 2, 3, 4));

    QCOMPARE(changed.count(), 1);
    const ShapeStyle emitted = changed.at(0).at(0).value<ShapeStyle>();
    QCOMPARE(emitted.strokeColor, QColor(1, 2, 3, 4));
    QCOMPARE(emitted.strokeWidth, 0.0f);
}

void TestStylePanel::setTextProperties_FamilyAndAlignment()
{
    StylePanel panel;
    // In building order the combo boxes are fill mode, font family and alignment.
    const QList<QComboBox*> combos = panel.findChildren<QComboBox*>();
    QComboBox* family = combos.at(1);
    QComboBox* alignment = combos.at(2);
    const QStringList families = TextShape::availableFamilies();
    QCOMPARE(family->count(), families.size());
    const QString chosen = families.last();

    panel.setTextProperties(chosen, 30.0, Qt::AlignCenter);
    QCOMPARE(family->currentText(), chosen);
    // AlignCenter is AlignHCenter together with AlignVCenter; only the horizontal part selects the
    // entry.
    QCOMPARE(alignment->currentText(), QStringLiteral("Centro"));

    // An unknown family, or one in the wrong case, keeps the current one.
    panel.setTextProperties(QStringLiteral("No Such Family 123"), 30.0, Qt::AlignRight);
    QCOMPARE(family->currentText(), chosen);
    // An unknown family holds back only the family; the alignment from the same call is still
    // applied.
    QCOMPARE(alignment->currentText(), QStringLiteral("Derecha"));
    // A name without lower-case letters equals its upper-case form and would be a valid family, so
    // the check is skipped for it.
    if (chosen.toUpper() != chosen) {
        panel.setTextProperties(chosen.toUpper(), 30.0, Qt::AlignLeft);
        QCOMPARE(family->currentText(), chosen);
    }
    panel.setTextProperties(chosen, 500.0, Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(alignment->currentText(), QStringLiteral("Izquierda"));
    // The text size is the panel's last double spin box, and 500 stops at its maximum of 400.
    QCOMPARE(panel.findChildren<QDoubleSpinBox*>().last()->value(), 400.0);
}

void TestStylePanel::textControls_UserEditEmitsProperties()
{
    ShownPanel w;
    w.panel.setTextControlsVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    const QStringList families = TextShape::availableFamilies();
    // Sets a known start before the spies exist, so the counts below belong to the key presses
    // alone.
    w.panel.setTextProperties(families.first(), 24.0, Qt::AlignLeft);
    QSignalSpy text(&w.panel, &StylePanel::textPropertiesChanged);
    QSignalSpy style(&w.panel, &StylePanel::styleChanged);
    QComboBox* alignment = w.panel.findChildren<QComboBox*>().at(2);

    alignment->setFocus();
    // One step down goes from left to centre, and a second one from there to right.
    QTest::keyClick(alignment, Qt::Key_Down);

    QCOMPARE(text.count(), 1);
    QCOMPARE(text.at(0).at(0).toString(), families.first());
    QCOMPARE(text.at(0).at(1).toDouble(), 24.0);
    // The panel reports the horizontal flag only, so the expected value is AlignHCenter and not
    // AlignCenter.
    QCOMPARE(text.at(0).at(2).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignHCenter));
    QTest::keyClick(alignment, Qt::Key_Down);
    QCOMPARE(text.last().at(2).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignRight));
    // Text properties have their own signal; changing them is not a style edit.
    QCOMPARE(style.count(), 0);
}

void TestStylePanel::shadowOffsetEdit_EmitsShadowAndStyleOnce()
{
    ShownPanel w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    auto* shadow = w.panel.findChild<ShadowPanel*>();
    // The horizontal offset is the first spin box built in the shadow panel.
    QDoubleSpinBox* offsetX = shadow->findChildren<QDoubleSpinBox*>().at(0);
    QSignalSpy shadowSpy(shadow, &ShadowPanel::shadowChanged);
    QSignalSpy style(&w.panel, &StylePanel::styleChanged);

    offsetX->setFocus();
    QTest::keyClick(offsetX, Qt::Key_Up);

    QCOMPARE(shadowSpy.count(), 1);
    // One Up press moves the box by a single step, and 5 is where that leads from the default. A
    // new default offset or step size means changing this number.
    QCOMPARE(shadowSpy.at(0).at(0).value<ShadowStyle>().offsetX, 5.0f);
    // The outer panel passes the shadow change on as one styleChanged, without a second one of its
    // own.
    QCOMPARE(style.count(), 1);
    ShapeStyle expected;
    expected.shadow.offsetX = 5.0f;
    compareStyles(style.at(0).at(0).value<ShapeStyle>(), expected);

    QTest::mouseClick(shadow->findChild<QCheckBox*>(), Qt::LeftButton);
    QCOMPARE(style.count(), 2);
    QVERIFY(style.last().at(0).value<ShapeStyle>().shadow.enabled);
}

void TestStylePanel::colorDialog_AcceptedOrCancelled_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QColor>("choice");
    // The alpha of 100 has to reach the style but not the button: 200, 30, 90 is c8, 1e, 5a in
    // hexadecimal, the opaque colour looked for at the end of the test.
    const QColor translucent(200, 30, 90, 100);
    // The number is the index for colorButton and also for the arrays of initial colours and
    // expected fields in the test, so all of them keep the order fill, stroke, shadow.
    QTest::newRow("fill accepted") << 0 << "Color de relleno" << translucent;
    QTest::newRow("stroke accepted") << 1 << "Color de contorno" << translucent;
    QTest::newRow("shadow accepted") << 2 << "Color de la sombra" << translucent;
    // An invalid QColor stands for Cancel, just as QColorDialog::getColor returns one when the
    // user cancels.
    QTest::newRow("fill cancelled") << 0 << "Color de relleno" << QColor();
    QTest::newRow("stroke cancelled") << 1 << "Color de contorno" << QColor();
    QTest::newRow("shadow cancelled") << 2 << "Color de la sombra" << QColor();
}

void TestStylePanel::colorDialog_AcceptedOrCancelled()
{
    QFETCH(int, button);
    QFETCH(QString, title);
    QFETCH(QColor, choice);
    ShownPanel w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    ShapeStyle given;
    // Three different colours, so a button wired to the wrong field shows up in the dialog's
    // initial colour.
    given.fillColor = QColor(1, 2, 3);
    given.strokeColor = QColor(4, 5, 6);
    given.shadow.color = QColor(7, 8, 9);
    w.panel.setStyle(given);
    const QColor initial[] = {given.fillColor, given.strokeColor, given.shadow.color};
    QSignalSpy changed(&w.panel, &StylePanel::styleChanged);
    QPushButton* target = colorButton(w.panel, button);
    const QString sheetBefore = target->styleSheet();

    // Armed before the click, because the dialog opens and closes while the click is still being
    // handled. The returned record is filled in meanwhile.
    auto seen = answerColorDialog(choice);
    QTest::mouseClick(target, Qt::LeftButton);

    QVERIFY(seen->shown);
    QCOMPARE(seen->title, title);
    QCOMPARE(seen->initial, initial[button]);
    // Cancelling must change nothing: no signal, the same style and the same button colour.
    if (!choice.isValid()) {
        QCOMPARE(changed.count(), 0);
        compareStyles(w.panel.style(), given);
        QCOMPARE(target->styleSheet(), sheetBefore);
        return;
    }
    QCOMPARE(changed.count(), 1);
    ShapeStyle expected = given;
    // Pointers into `expected`, so the row's index selects the one field that is to change.
    QColor* field[] = {&expected.fillColor, &expected.strokeColor, &expected.shadow.color};
    *field[button] = choice;
    compareStyles(changed.at(0).at(0).value<ShapeStyle>(), expected);
    // The button shows the colour opaque.
    QVERIFY2(target->styleSheet().contains(QLatin1String("background-color: #c81e5a;")),
             qPrintable(target->styleSheet()));
}

void TestStylePanel::fillMode_GradientEditorAndFillButton()
{
    ShownPanel w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    QComboBox* mode = w.panel.findChildren<QComboBox*>().at(0);
    QCOMPARE(mode->count(), 4);
    QCOMPARE(mode->itemText(2), QStringLiteral("Gradiente lineal"));
    auto* editor = w.panel.findChild<GradientEditor*>();
    QSignalSpy changed(&w.panel, &StylePanel::styleChanged);
    QVERIFY(!editor->isVisible());

    mode->setFocus();
    // The default mode is the solid fill, so one step down reaches the linear gradient at index 2.
    QTest::keyClick(mode, Qt::Key_Down);

    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<ShapeStyle>().fillMode, int(FillLinearGradient));
    QVERIFY(editor->isVisible());
    QVERIFY(!colorButton(w.panel, 0)->isEnabled());

    // A stop edit in the visible editor is a style edit. Its layout, posted when it was
    // shown, gives it its size first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Setting stops from code is not an edit: the count stays at 1 here and reaches 2 only through
    // the click below.
    editor->setStops({{0.0f, Qt::red}, {0.5f, Qt::green}, {1.0f, Qt::blue}});
    // The middle of the bar, where the stop at 0.5 has its handle.
    const double x = editor->barRect().left() + 0.5 * editor->barRect().width();
    // The point lies 8 pixels below the bar, on the handle. A right click there removes the stop,
    // leaving two of the three.
    QTest::mouseClick(editor, Qt::RightButton, {}, QPointF(x, editor->barRect().bottom() + 8).toPoint());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).value<ShapeStyle>().gradientStops.size(), 2);
}

void TestStylePanel::opacitySlider_UpdatesLabelAndEmits()
{
    ShownPanel w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    QSlider* opacity = nullptr;
    for (QSlider* slider : w.panel.findChildren<QSlider*>()) {
        // The shadow panel has a slider too and is itself inside this panel, so its descendants
        // are left out to find the fill and stroke opacity.
        if (!w.panel.findChild<ShadowPanel*>()->isAncestorOf(slider))
            opacity = slider;
    }
    QVERIFY(opacity);
    QSignalSpy changed(&w.panel, &StylePanel::styleChanged);

    opacity->setFocus();
    QTest::keyClick(opacity, Qt::Key_Left);

    QCOMPARE(changed.count(), 1);
    // One Left press lowers the default of 100 by a single percent.
    QCOMPARE(changed.at(0).at(0).value<ShapeStyle>().opacity, 99.0f);
    bool labelShown = false;
    for (QLabel* label : w.panel.findChildren<QLabel*>())
        labelShown = labelShown || label->text() == QLatin1String("99%");
    QVERIFY(labelShown);
}

void TestStylePanel::typedNumbers_TakeEitherDecimalSign_data()
{
    QTest::addColumn<QString>("box"); // "stroke", "offset" or "blur"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    // The programs show numbers in Spanish; a typed point must not make 1.5 fifteen.
    QTest::newRow("stroke, a point") << "stroke" << "1.5" << 1.5 << "1,50";
    // Both signs give the same number, and the box always answers in its own form, with a comma
    // and two decimals.
    QTest::newRow("stroke, a comma") << "stroke" << "1,5" << 1.5 << "1,50";
    QTest::newRow("stroke, whole") << "stroke" << "12" << 12.0 << "12,00";
    QTest::newRow("offset, negative with a point") << "offset" << "-3.25" << -3.25 << "-3,25";
    QTest::newRow("blur, a comma") << "blur" << "2,75" << 2.75 << "2,75";
}

void TestStylePanel::typedNumbers_TakeEitherDecimalSign()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, shown);
    ShownPanel w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    // The shadow panel builds its boxes in a fixed order: index 0 is the horizontal offset and
    // index 2 the blur.
    const QList<QDoubleSpinBox*> shadowBoxes =
        w.panel.findChild<ShadowPanel*>()->findChildren<QDoubleSpinBox*>();
    QDoubleSpinBox* spin = nullptr;
    if (box == QLatin1String("offset"))
        spin = shadowBoxes.value(0);
    else if (box == QLatin1String("blur"))
        spin = shadowBoxes.value(2);
    for (QDoubleSpinBox* candidate : w.panel.findChildren<QDoubleSpinBox*>()) {
        // The stroke box is picked by its tooltip, since this search also returns the shadow and
        // text size boxes. Rewording the tooltip makes the test stop at the null check.
        if (box == QLatin1String("stroke") && candidate->toolTip() == QStringLiteral("Grosor 0 = sin contorno"))
            spin = candidate;
    }
    QVERIFY(spin);
    QSignalSpy style(&w.panel, &StylePanel::styleChanged);

    // As a pupil types it: the old number selected, the new one typed, Enter.
    spin->setFocus();
    spin->selectAll();
    // The keys arrive one at a time, so unfinished texts such as "1." or "-" must be let through
    // on the way to the full number.
    QTest::keyClicks(spin, typed);
    // Return completes the entry, after which the box shows its formatted text.
    QTest::keyClick(spin, Qt::Key_Return);

    QCOMPARE(spin->value(), value);
    QCOMPARE(spin->text(), shown);
    // The number of signals is left open because a spin box may report values while typing; only
    // the last style has to be right.
    QVERIFY(style.count() >= 1);
    const ShapeStyle last = style.last().at(0).value<ShapeStyle>();
    const float got = box == QLatin1String("stroke") ? last.strokeWidth
                      : box == QLatin1String("offset") ? last.shadow.offsetX
                                                       : last.shadow.blurRadius;
    // The style stores floats. The typed values, such as 1.5 and -3.25, are exact in binary, so
    // the conversion loses nothing.
    QCOMPARE(got, float(value));
}

// Runs the suite through the shared launcher and hands its result back to the caller.
int runStylePanelTests(int argc, char** argv)
{
    TestStylePanel suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_stylepanel.moc"
