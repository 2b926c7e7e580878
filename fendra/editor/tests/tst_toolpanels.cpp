/*
 * Checks the tool selector and the align panel as bare widgets, with no main window or document
 * behind them. Buttons are found through Qt object names, button-group ids and child order, so
 * those names and that order are part of what is tested. User input is simulated on the found
 * widgets, and signal spies on the panel show what it reported. Tests that need real positions or
 * input first wait until the panel is exposed, while those that just read properties leave it
 * hidden.
 */
#include "testsupport/testselect.h"

#include "fendra/editor/alignpanel.h"
#include "fendra/editor/toolselector.h"

#include "glyphs/igualadorsimbolos.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QRawFont>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

#include <memory>

namespace {

// Filters by object name, which keeps out tool buttons that belong to other controls.
// findChildren() walks the tree in child order, so the result follows the order in which the
// buttons were added, and the align tests index into it on that basis.
QList<QToolButton*> glyphButtons(QWidget* panel)
{
    QList<QToolButton*> result;
    for (QToolButton* button : panel->findChildren<QToolButton*>()) {
        if (button->objectName() == QLatin1String("btn_toolbar"))
            result.append(button);
    }
    return result;
}

// Returns the first checked button, or null when none is checked. It can't reveal a second checked
// button, so setCurrentTool_MovesCheckSilentlyAndIgnoresUnknown counts them separately.
QToolButton* checkedTool(ToolSelector& selector)
{
    for (QToolButton* button : glyphButtons(&selector)) {
        if (button->isChecked())
            return button;
    }
    return nullptr;
}

// Every character of the text is drawn from a real glyph of some font (Qt's fallback
// included), not the .notdef box.
bool drawsRealGlyphs(const QString& text, const QFont& font)
{
    // Laying the text out makes Qt shape it and pick fallback fonts as it would for painting.
    // glyphRuns() reports laid-out lines, so without createLine() there would be nothing to
    // inspect. No width is set, so the whole text lands on that one line.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Empty text has no runs and counts as not drawn, so a button without a glyph fails as well.
    if (runs.isEmpty())
        return false;
    for (const QGlyphRun& run : runs) {
        for (quint32 index : run.glyphIndexes()) {
            // A fallback font gives a run of its own, and index 0 in such a run means that even
            // this font lacks the character. One missing character is enough to reject the text.
            if (index == 0)
                return false;
        }
    }
    return true;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself but fills the rows for the slot of the same name without the suffix, so the two must be
// renamed together.
class TestToolPanels : public QObject
{
    Q_OBJECT

private slots:
    void toolSelector_Fresh_SelectCheckedWithDefaults();
    void toolSelector_Layout_GlyphsCaptionsAndNames();
    void setCurrentTool_MovesCheckSilentlyAndIgnoresUnknown();
    void toolButtonClick_EmitsTool_AlsoWhenAlreadyChecked();
    void options_EmitNewValuesWithinRanges();
    void alignButton_EmitsOneSignalWithItsValue_data();
    void alignButton_EmitsOneSignalWithItsValue();
    void alignPanel_NamesAndCaptions();
    void glyphFilter_SizesButtonsAndGlyphsExist();
};

// Pins the starting state: the selection tool checked, 5 polygon sides and a pencil smoothing of
// 4. The spies are attached before show(), so a signal sent while the window appears would be
// counted.
void TestToolPanels::toolSelector_Fresh_SelectCheckedWithDefaults()
{
    ToolSelector selector;
    QSignalSpy tools(&selector, &ToolSelector::toolSelected);
    QSignalSpy sides(&selector, &ToolSelector::polygonSidesChanged);
    QSignalSpy tolerance(&selector, &ToolSelector::pencilToleranceChanged);
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));

    QToolButton* checked = checkedTool(selector);
    QVERIFY(checked);
    QCOMPARE(checked->toolTip(), QStringLiteral("Selección"));
    // The lookup is by type alone and takes the first match. A second spin box or slider in the
    // selector could change which control is tested here and in the options test.
    QCOMPARE(selector.findChild<QSpinBox*>()->value(), 5);
    QCOMPARE(selector.findChild<QSlider*>()->value(), 4);
    // Counts can't be negative, so a sum of 0 proves that all three signals stayed silent.
    QCOMPARE(tools.count() + sides.count() + tolerance.count(), 0);
}

// The group ids run from 0 to 7 and double as indexes into both lists below: id 2 must show U+270F
// and carry the caption "Lápiz". A new tool has to be added at the same position in both lists,
// and the counts of 8 raised.
void TestToolPanels::toolSelector_Layout_GlyphsCaptionsAndNames()
{
    ToolSelector selector;
    const QList<QToolButton*> buttons = glyphButtons(&selector);
    QCOMPARE(buttons.size(), 8);
    const QStringList glyphs = {QStringLiteral("\u2196"), QStringLiteral("\u2712"),
                                QStringLiteral("\u270F"), QStringLiteral("\u25AD"),
                                QStringLiteral("\u25CB"), QStringLiteral("\u2571"),
                                QStringLiteral("\u2B21"), QStringLiteral("T")};
    const QStringList captions = {"Selección", "Delineador", "Lápiz",    "Rectángulo",
                                  "Elipse",    "Línea",      "Polígono", "Texto"};
    auto* group = selector.findChild<QButtonGroup*>();
    QVERIFY(group);
    QVERIFY(group->exclusive());
    for (int i = 0; i < 8; ++i) {
        QAbstractButton* button = group->button(i);
        QVERIFY(button);
        QCOMPARE(button->text(), glyphs.at(i));
        QCOMPARE(button->toolTip(), captions.at(i));
        // Read before show(), so the size must already hold on a selector that has never been on
        // screen.
        QCOMPARE(button->size(), QSize(30, 30));
        QVERIFY(button->isCheckable());
        // Button and caption share one parent. Searching from that parent finds the label of this
        // very button, although the label name is the same for all tools.
        QWidget* slot = button->parentWidget();
        QCOMPARE(slot->objectName(), QStringLiteral("slot_btn"));
        auto* caption = slot->findChild<QLabel*>(QStringLiteral("lbl_toolbar"));
        QVERIFY(caption);
        QCOMPARE(caption->text(), captions.at(i));
        QCOMPARE(caption->minimumWidth(), 56); // wider where the text needs it
    }
    // Four rows of two, in table order.
    selector.show();
    // Positions are meaningful once the layout has placed the buttons, hence the wait before
    // mapToGlobal() is used.
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    // With two columns, an id sits in row id / 2 and column id % 2. Ids 0 and 1 share row 0, id 2
    // starts row 1 further down, and id 6 is in row 3, column 0, so its x equals that of id 0.
    QCOMPARE(group->button(0)->mapToGlobal(QPoint()).y(), group->button(1)->mapToGlobal(QPoint()).y());
    QVERIFY(group->button(2)->mapToGlobal(QPoint()).y() > group->button(0)->mapToGlobal(QPoint()).y());
    QCOMPARE(group->button(6)->mapToGlobal(QPoint()).x(), group->button(0)->mapToGlobal(QPoint()).x());

    auto* tools = selector.findChild<QFrame*>(QStringLiteral("g_herramientas"));
    auto* options = selector.findChild<QFrame*>(QStringLiteral("g_opciones"));
    QVERIFY(tools && options);
    QVERIFY(tools->testAttribute(Qt::WA_StyledBackground));
    // Both frames hold a label named header_grupo, so the search starts from the frame and not
    // from the selector.
    QCOMPARE(tools->findChild<QLabel*>(QStringLiteral("header_grupo"))->text(),
             QStringLiteral("HERRAMIENTAS"));
    QCOMPARE(options->findChild<QLabel*>(QStringLiteral("header_grupo"))->text(),
             QStringLiteral("OPCIONES"));
    QStringList optionLabels;
    for (QLabel* label : options->findChildren<QLabel*>(QStringLiteral("lbl_toolbar")))
        optionLabels.append(label->text());
    // The whole list is compared, so an extra label or a swapped order fails too.
    QCOMPARE(optionLabels, QStringList({"Lados del polígono", "Suavizado del Lápiz"}));
}

// Setting the tool from code must move the check mark without emitting toolSelected, unlike a
// click.
void TestToolPanels::setCurrentTool_MovesCheckSilentlyAndIgnoresUnknown()
{
    ToolSelector selector;
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    QSignalSpy tools(&selector, &ToolSelector::toolSelected);

    // 8 and -1 lie just outside the valid ids 0 to 7 at either end. Both must leave the selection
    // tool checked.
    selector.setCurrentTool(static_cast<Tool>(8));
    selector.setCurrentTool(static_cast<Tool>(-1));
    QCOMPARE(checkedTool(selector)->toolTip(), QStringLiteral("Selección"));

    selector.setCurrentTool(Tool::Polygon);
    QCOMPARE(checkedTool(selector)->toolTip(), QStringLiteral("Polígono"));
    QCOMPARE(glyphButtons(&selector).count(), 8);
    // Counting shows that the previous button was unchecked, which checkedTool() alone would not
    // prove.
    int checkedCount = 0;
    for (QToolButton* button : glyphButtons(&selector))
        checkedCount += button->isChecked() ? 1 : 0;
    QCOMPARE(checkedCount, 1);
    QCOMPARE(tools.count(), 0);
}

// The second click on the text tool does not change its check state, yet it must be reported. A
// signal tied to the toggled state would give two entries here instead of three.
void TestToolPanels::toolButtonClick_EmitsTool_AlsoWhenAlreadyChecked()
{
    ToolSelector selector;
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    auto* group = selector.findChild<QButtonGroup*>();
    QSignalSpy tools(&selector, &ToolSelector::toolSelected);

    // The Tool value serves as the group id, so the enum order and the ids must stay in step.
    QTest::mouseClick(group->button(int(Tool::Text)), Qt::LeftButton);
    QTest::mouseClick(group->button(int(Tool::Text)), Qt::LeftButton);
    QTest::mouseClick(group->button(int(Tool::Pencil)), Qt::LeftButton);

    QCOMPARE(tools.count(), 3);
    QCOMPARE(tools.at(0).at(0).value<Tool>(), Tool::Text);
    QCOMPARE(tools.at(1).at(0).value<Tool>(), Tool::Text);
    QCOMPARE(tools.at(2).at(0).value<Tool>(), Tool::Pencil);
    QVERIFY(group->button(int(Tool::Pencil))->isChecked());
    QVERIFY(!group->button(int(Tool::Text))->isChecked());
}

// Drives both controls to their limits: the slider runs from 1 to 20 and the spin box from 3 to
// 24. The steps build on each other, each starting from the value the previous one left.
void TestToolPanels::options_EmitNewValuesWithinRanges()
{
    ToolSelector selector;
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    auto* spin = selector.findChild<QSpinBox*>();
    auto* slider = selector.findChild<QSlider*>();
    QSignalSpy sides(&selector, &ToolSelector::polygonSidesChanged);
    QSignalSpy tolerance(&selector, &ToolSelector::pencilToleranceChanged);

    // Given the slider at 4, when the user moves it one step, then 5.0 is emitted.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(tolerance.count(), 1);
    QCOMPARE(tolerance.at(0).at(0).toDouble(), 5.0);
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(tolerance.last().at(0).toDouble(), 20.0);
    // The slider is already at its maximum of 20, so one more step must change nothing.
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(slider->value(), 20);
    QTest::keyClick(slider, Qt::Key_Home);
    QCOMPARE(tolerance.last().at(0).toDouble(), 1.0);

    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(sides.count(), 1);
    QCOMPARE(sides.at(0).at(0).toInt(), 6);
    // Selecting the old text makes the typed digits replace it instead of being added to it. The
    // check asks just that the result stays within 24, whatever part of "99" the box accepts.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("99"));
    QVERIFY(spin->value() <= 24);
    // Puts the box on its lower limit, so that the key press that follows would have to leave the
    // range to have an effect.
    spin->setValue(3);
    QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(spin->value(), 3);
    spin->setValue(24);
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->value(), 24);
    // The 24 was reached through setValue(), as the Up key could not go further, so changes made
    // from code are reported as well.
    QCOMPARE(sides.last().at(0).toInt(), 24);
}

// The button column is a position in the list from glyphButtons(), and horizontal tells which of
// the two signals must fire. The enum values are stored as int so that both alignment types fit
// one column. For "Arriba", button 3 must give no horizontal signal and one vertical signal
// carrying Top.
void TestToolPanels::alignButton_EmitsOneSignalWithItsValue_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("value");
    QTest::newRow("Izquierda") << 0 << true << int(HorizontalAlign::Left);
    QTest::newRow("Centrar") << 1 << true << int(HorizontalAlign::Center);
    QTest::newRow("Derecha") << 2 << true << int(HorizontalAlign::Right);
    QTest::newRow("Arriba") << 3 << false << int(VerticalAlign::Top);
    QTest::newRow("Al medio") << 4 << false << int(VerticalAlign::Middle);
    QTest::newRow("Abajo") << 5 << false << int(VerticalAlign::Bottom);
}

void TestToolPanels::alignButton_EmitsOneSignalWithItsValue()
{
    QFETCH(int, button);
    QFETCH(bool, horizontal);
    QFETCH(int, value);
    AlignPanel panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy h(&panel, &AlignPanel::horizontalAlignRequested);
    QSignalSpy v(&panel, &AlignPanel::verticalAlignRequested);

    QTest::mouseClick(glyphButtons(&panel).at(button), Qt::LeftButton);

    // Both spies are checked for every row, so a button that fires the wrong signal, or both,
    // fails.
    QCOMPARE(h.count(), horizontal ? 1 : 0);
    QCOMPARE(v.count(), horizontal ? 0 : 1);
    // Reads the spy that was just shown to hold one entry. The other one is empty, and at(0) on it
    // would be out of range.
    if (horizontal)
        QCOMPARE(int(h.at(0).at(0).value<HorizontalAlign>()), value);
    else
        QCOMPARE(int(v.at(0).at(0).value<VerticalAlign>()), value);
}

// Reads properties alone, so the panel is never shown. Unlike the tools, these buttons are
// commands without a lasting state and must not be checkable.
void TestToolPanels::alignPanel_NamesAndCaptions()
{
    AlignPanel panel;
    QCOMPARE(panel.objectName(), QStringLiteral("g_alinear"));
    QCOMPARE(panel.frameShape(), QFrame::NoFrame);
    QVERIFY(panel.testAttribute(Qt::WA_StyledBackground));
    QCOMPARE(panel.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("header_grupo"))->text(),
             QStringLiteral("ALINEAR"));
    QWidget* row = panel.findChild<QWidget*>(QStringLiteral("fila_btns"));
    QVERIFY(row);
    const QList<QToolButton*> buttons = glyphButtons(&panel);
    QCOMPARE(buttons.size(), 6);
    const QStringList glyphs = {QStringLiteral("\u21E4"), QStringLiteral("\u2194"),
                                QStringLiteral("\u21E5"), QStringLiteral("\u21A5"),
                                QStringLiteral("\u2195"), QStringLiteral("\u21A7")};
    const QStringList captions = {"Izquierda", "Centrar", "Derecha", "Arriba", "Al medio", "Abajo"};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(buttons.at(i)->text(), glyphs.at(i));
        QCOMPARE(buttons.at(i)->toolTip(), captions.at(i));
        QVERIFY(!buttons.at(i)->isCheckable());
        QWidget* slot = buttons.at(i)->parentWidget();
        QCOMPARE(slot->objectName(), QStringLiteral("slot_btn"));
        // The slots must be direct children of the row, not nested deeper, with one button and its
        // caption in each.
        QCOMPARE(slot->parentWidget(), row);
        auto* caption = slot->findChild<QLabel*>(QStringLiteral("lbl_toolbar"));
        QCOMPARE(caption->text(), captions.at(i));
        QCOMPARE(caption->minimumWidth(), 52);
    }
}

// Runs the panels together with the application-wide filter, because the font size under test is
// expected on the button's own style sheet once they are shown.
void TestToolPanels::glyphFilter_SizesButtonsAndGlyphsExist()
{
    // Given the glyph-size filter the editor installs at start-up
    auto filter = std::make_unique<orvane::IgualadorSimbolos>();
    // A filter on the application object sees the events of all widgets in the main thread, so it
    // goes in before the panels exist. It is declared ahead of them and therefore outlives them,
    // and it stops filtering when it is destroyed at the end of the test.
    qApp->installEventFilter(filter.get());
    ToolSelector selector;
    AlignPanel align;

    // When the panels are shown as windows
    selector.show();
    align.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    QVERIFY(QTest::qWaitForWindowExposed(&align));

    // Then every glyph button has its own font size and a real glyph to draw
    const QList<QToolButton*> buttons = glyphButtons(&selector) + glyphButtons(&align);
    // 8 tools and 6 alignments. The count guards the loop, which would pass without checking
    // anything on an empty list.
    QCOMPARE(buttons.size(), 14);
    for (QToolButton* button : buttons) {
        QVERIFY2(button->styleSheet().contains(QLatin1String("font-size")),
                 qPrintable(button->text()));
        QVERIFY2(drawsRealGlyphs(button->text(), button->font()), qPrintable(button->text()));
    }
}

// A plain function instead of a main(), so that a caller can start this suite. The suite object
// lives on the stack for the run, and the result of execOwnTests() is handed back unchanged.
int runToolPanelTests(int argc, char** argv)
{
    TestToolPanels suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_toolpanels.moc"
