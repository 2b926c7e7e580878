/*
 * Checks the theme switch and the colours it brings by setting the theme manager to light or dark
 * and reading back the application's style sheet, the saved setting and the canvas tables. The
 * style sheet is tested as text, cut into selectors and rules, and its colours are then measured
 * for contrast. The tests share one theme manager, one application sheet and one settings store.
 * Only the store is emptied between them, so a test that starts from a given theme sets it first,
 * and the test that needs an untouched process has to stay at the top.
 */
#include "zurel/theme/canvascolors.h"
#include "zurel/theme/thememanager.h"

#include "testsupport/pixelcontrast.h"
#include "testsupport/sheetcolours.h"
#include "testsupport/testselect.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// The selectors of a style sheet, in order.
QStringList selectors(const QString& sheet)
{
    // Splitting at the closing braces leaves pieces of the form "selector { declarations": "A { x
    // } B { y }" gives "A { x " and " B { y ", hence A and B. White space after the last rule
    // makes a piece without an opening brace, which is passed over. A comment in front of a rule
    // would end up in its selector.
    QStringList found;
    for (const QString& rule : sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        const int open = rule.indexOf(QLatin1Char('{'));
        if (open >= 0)
            found.append(rule.left(open).trimmed());
    }
    return found;
}

// The selector has to be spelled as in the sheet, a group with its commas included. The tests
// compare the result with a rule's declarations alone, without selector or braces.
QString rule(const QString& sheet, const QString& selector)
{
    return testsupport::sheetRule(sheet, selector);
}

// The exact list both themes must produce. A grouped selector such as "QDialog, QMessageBox" is
// one entry, because the split works by rule. The order counts as well: where two matching rules
// are equally specific, Qt lets the later one win, so moving a :hover rule behind :pressed can
// change what a pressed button looks like. A rule added to the sheet needs its entry here, in the
// same place, and a new total in styleSheets_sameSelectorsInOrder.
const QStringList kSelectors = {
    "QMainWindow", "QMenuBar", "QMenuBar::item", "QMenuBar::item:selected", "QMenu",
    "QMenu::item", "QMenu::item:selected", "QMenu::item:disabled", "QMenu::separator",
    "QWidget#ribbon", "QFrame#grupo_ribbon", "QFrame#grupo_ribbon[alt=\"1\"]",
    "QFrame#grupo_ribbon[alt=\"2\"]", "QLabel#header_grupo",
    "QFrame#grupo_ribbon[alt=\"1\"] QLabel#header_grupo",
    "QFrame#grupo_ribbon[alt=\"2\"] QLabel#header_grupo", "QToolButton#btn_toolbar",
    "QToolButton#btn_toolbar::menu-indicator", "QToolButton#btn_toolbar:hover",
    "QToolButton#btn_toolbar:checked", "QToolButton#btn_toolbar:pressed",
    "QToolButton#btn_toolbar:focus", "QToolButton#btn_toolbar:disabled", "QLabel#lbl_toolbar", "QWidget#fila_btns",
    "QPushButton#toggle_modo", "QPushButton#toggle_modo:hover",
    "QPushButton#toggle_modo:focus", "QStatusBar",
    "QStatusBar::item", "QStatusBar QLabel", "QLabel", "QComboBox, QSpinBox, QLineEdit",
    "QComboBox:hover, QSpinBox:hover, QLineEdit:focus",
    "QComboBox:focus, QSpinBox:focus, QLineEdit:focus", "QComboBox:disabled, QSpinBox:disabled",
    "QComboBox QAbstractItemView", "QSpinBox::up-button", "QSpinBox::down-button",
    "QSpinBox::up-button:hover, QSpinBox::down-button:hover", "QSpinBox::up-arrow",
    "QSpinBox::down-arrow", "QToolButton", "QToolButton:hover", "QToolButton:checked",
    "QToolButton:focus", "QPushButton", "QPushButton:hover", "QPushButton:default",
    "QPushButton:focus", "QPushButton:disabled", "QCheckBox", "QCheckBox:focus", "QSlider",
    "QSlider:focus",
    "QSlider::groove:horizontal", "QSlider::handle:horizontal",
    "QSlider::handle:horizontal:hover", "QListWidget", "QListWidget::item",
    "QListWidget::item:selected", "QListWidget::item:hover", "QListWidget:focus", "QTabWidget::pane",
    "QTabBar::tab", "QTabBar::tab:selected", "QTabBar::tab:hover:!selected",
    "QDialog, QMessageBox", "QMessageBox QLabel", "QGraphicsView", "QScrollArea",
    "QScrollArea > QWidget > QWidget", "QSplitter::handle", "QScrollBar:vertical",
    "QScrollBar::handle:vertical", "QScrollBar::handle:vertical:hover", "QScrollBar:horizontal",
    "QScrollBar::handle:horizontal", "QScrollBar::handle:horizontal:hover",
    "QScrollBar::add-line, QScrollBar::sub-line", "QScrollBar::add-page, QScrollBar::sub-page",
    "QAbstractScrollArea::corner",
};

// An invalid QVariant means that nothing is stored, which the tests must tell apart from a stored
// false. A fresh QSettings object is enough to see the manager's writes, since objects for the
// same names share their changes within a process.
QVariant savedChoice()
{
    return QSettings(QStringLiteral("Orvane"), QStringLiteral("Zurel")).value("modoOscuro");
}

// fromRgb ignores the alpha byte of its argument and makes the colour opaque, so a literal such as
// 0xfafbf7 needs no leading ff; alpha is set afterwards.
QColor rgba(QRgb value, int alpha = 255)
{
    QColor color = QColor::fromRgb(value);
    color.setAlpha(alpha);
    return color;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds a slot from the one with
// the same name plus _data, once for each row. The class is declared in a .cpp file, so its
// meta-object code comes in through the tst_theme.moc include at the end; without that the file
// does not link.
class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing in the process has touched the theme yet.
    void canvasColors_beforeAnything_createsLightInstance();
    void init();
    void cleanupTestCase();

    void applySavedTheme_noSetting_startsLightAndSavesIt();
    void applySavedTheme_savedDark_appliesDark();
    void setDark_everyCall_doesAllFourSteps_data();
    void setDark_everyCall_doesAllFourSteps();
    void canvasColors_switch_earlierReferenceKeepsOldTable();
    void canvasColors_entries_data();
    void canvasColors_entries();
    void styleSheets_sameSelectorsInOrder();
    void styleSheets_themeColours_data();
    void styleSheets_themeColours();
    void styleSheets_colourPairs_contrast_data();
    void styleSheets_colourPairs_contrast();
    void canvasColors_text_contrast_data();
    void canvasColors_text_contrast();
    void canvasColors_focusFrame_contrast_data();
    void canvasColors_focusFrame_contrast();
};

// The first theme call of the process is canvasColors() itself, with no set-up before it: this
// shows that a view may paint before start-up has applied a theme. Asking ThemeManager::instance()
// first would create the manager and leave that path untested.
void TestTheme::canvasColors_beforeAnything_createsLightInstance()
{
    const CanvasColors& colors = canvasColors();
    QVERIFY(ThemeManager::instance());
    QVERIFY(!ThemeManager::instance()->dark);
    QCOMPARE(colors[CanvasColor::PianoRollBackground], QColor(0xfa, 0xfb, 0xf7));
    // Both calls must give the same object, as the other tests set the flag through one call and
    // expect canvasColors() to see it through another.
    QCOMPARE(ThemeManager::instance(), ThemeManager::instance());
    // The accents have the same values as table entries: kAccent is NoteFill in both themes, and
    // kAccentDeep is Playhead in the light one. A change to one side alone makes them drift apart.
    QCOMPARE(ThemeManager::kAccent, QColor(0x7c, 0xb3, 0x42));
    QCOMPARE(ThemeManager::kAccentDeep, QColor(0x4a, 0x73, 0x25));
}

// Qt Test calls this before each test function and each data row, the first test included, so it
// must not touch the theme manager.
void TestTheme::init()
{
    // Empties the stored settings only. The dark flag and the application's sheet stay as the
    // previous test left them.
    QSettings(QStringLiteral("Orvane"), QStringLiteral("Zurel")).clear();
}

void TestTheme::cleanupTestCase()
{
    // setDark saves the choice as well, so the settings are cleared after it; the other way round,
    // a saved "light" would stay behind once the run is over.
    ThemeManager::instance()->setDark(false);
    qApp->setStyleSheet(QString());
    QSettings(QStringLiteral("Orvane"), QStringLiteral("Zurel")).clear();
}

void TestTheme::applySavedTheme_noSetting_startsLightAndSavesIt()
{
    ThemeManager* theme = ThemeManager::instance();
    // Set directly and not through setDark, which would also store a choice and so spoil the case
    // of a missing setting. Starting from dark makes the check for light mean something: with the
    // flag already false, a call that did nothing would pass it.
    theme->dark = true; // whatever came before
    QVERIFY(!savedChoice().isValid());

    theme->applySavedTheme();

    QVERIFY(!theme->dark);
    // The default is written out, not just assumed, so the next start finds a choice.
    QCOMPARE(savedChoice(), QVariant(false));
    QCOMPARE(qApp->styleSheet(), theme->styleSheet());
    // The comparison before this only shows that the manager's own text was applied, and would
    // hold for an empty or a dark sheet too. The first selector and the light window colour pin
    // down which sheet it is.
    QCOMPARE(selectors(qApp->styleSheet()).first(), QStringLiteral("QMainWindow"));
    QCOMPARE(rule(qApp->styleSheet(), "QMainWindow"), QStringLiteral("background: #E5EDDD;"));
}

void TestTheme::applySavedTheme_savedDark_appliesDark()
{
    QSettings(QStringLiteral("Orvane"), QStringLiteral("Zurel")).setValue("modoOscuro", true);
    ThemeManager* theme = ThemeManager::instance();
    // Created before the call, because a spy records only the signals sent after its construction.
    QSignalSpy spy(theme, &ThemeManager::themeChanged);

    theme->applySavedTheme();

    QVERIFY(theme->dark);
    QCOMPARE(rule(qApp->styleSheet(), "QMainWindow"), QStringLiteral("background: #0F1208;"));
    // Restoring a saved theme announces it once, with the new flag as the argument, just like a
    // switch made by hand.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toBool(), true);
}

// The four rows are all the combinations of the earlier and the requested theme. The two that
// change nothing matter most: setDark must not return early when the flag already has the
// requested value.
void TestTheme::setDark_everyCall_doesAllFourSteps_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light to dark") << false << true;
    QTest::newRow("dark again") << true << true;
    QTest::newRow("dark to light") << true << false;
    QTest::newRow("light again") << false << false;
}

void TestTheme::setDark_everyCall_doesAllFourSteps()
{
    QFETCH(bool, before);
    QFETCH(bool, dark);

    // Given the theme in its earlier state, with the sheet and the setting changed behind it.
    ThemeManager* theme = ThemeManager::instance();
    // Reaches the earlier state by the normal route, then the sheet is replaced and the setting
    // removed. Otherwise the "dark again" row would pass with a call that does nothing, as
    // setDark(true) would already have left the right sheet and the right saved value.
    theme->setDark(before);
    qApp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    QSettings(QStringLiteral("Orvane"), QStringLiteral("Zurel")).remove("modoOscuro");
    // Made after the preparing setDark, whose own signal would otherwise be counted and turn the
    // expected 1 into 2.
    QSignalSpy spy(theme, &ThemeManager::themeChanged);
    // The flag is already set when the signal arrives.
    bool flagAtSignal = !dark;
    // The slot runs inside setDark, since both objects live in the same thread, so it sees the
    // flag as any listener would. The variable starts as the opposite of the expected value: if
    // the signal never comes, or comes before the flag is set, the last comparison fails.
    connect(theme, &ThemeManager::themeChanged, this,
            [&flagAtSignal, theme]() { flagAtSignal = theme->dark; });

    theme->setDark(dark);

    QCOMPARE(theme->dark, dark);
    QCOMPARE(qApp->styleSheet(), theme->styleSheet());
    // A fixed colour for each theme, independent of the manager: comparing with styleSheet() alone
    // could not notice a sheet of the wrong theme.
    QCOMPARE(rule(qApp->styleSheet(), "QMainWindow"),
             dark ? QStringLiteral("background: #0F1208;") : QStringLiteral("background: #E5EDDD;"));
    QCOMPARE(savedChoice(), QVariant(dark));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toBool(), dark);
    QCOMPARE(flagAtSignal, dark);
    // The theme manager outlives this function, while the lambda refers to a local variable. A
    // connection left in place would write to it after its end, at the next row's first setDark.
    disconnect(theme, nullptr, this, nullptr);
}

void TestTheme::canvasColors_switch_earlierReferenceKeepsOldTable()
{
    ThemeManager* theme = ThemeManager::instance();
    theme->setDark(false);
    // Held across the switch on purpose. A reference names one table, not "the current colours",
    // so code that keeps one goes on painting in the old theme until it calls canvasColors()
    // again.
    const CanvasColors& light = canvasColors();

    theme->setDark(true);
    const CanvasColors& dark = canvasColors();

    QVERIFY(&light != &dark);
    QCOMPARE(light[CanvasColor::PianoRollBackground], QColor(0xfa, 0xfb, 0xf7));
    QCOMPARE(dark[CanvasColor::PianoRollBackground], QColor(0x15, 0x1a, 0x0f));
    QCOMPARE(canvasColors()[CanvasColor::ArrangerBackground], QColor(0x11, 0x16, 0x0b));

    theme->setDark(false);
    // The addresses are compared, not the colours: going back to light must return the very same
    // table and not an equal copy, which is what keeps old references valid.
    QCOMPARE(&canvasColors(), &light);
}

// The expected colours are written out a second time, by position, so that a wrong or misplaced
// value in the tables shows up under its index. Row 21, for example, is RulerBeatTick: 0x4a7325 at
// alpha 90 in light and 0x9ccc65 at alpha 120 in dark.
void TestTheme::canvasColors_entries_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    const struct
    {
        QRgb light;
        int lightAlpha;
        QRgb dark;
        // Sized by kCount, so a row too many does not compile, while one too few leaves zeros at
        // the end, which are tested as a fully transparent black.
        int darkAlpha;
    } table[CanvasColors::kCount] = {
        {0xfafbf7, 255, 0x151a0f, 255}, {0x000000, 14, 0x000000, 70},
        {0x000000, 24, 0xffffff, 22},   {0x000000, 26, 0xffffff, 24},
        {0x000000, 70, 0xffffff, 60},   {0x000000, 150, 0xffffff, 130},
        {0x7cb342, 255, 0x7cb342, 255}, {0x2e5214, 255, 0xdcedc8, 255},
        {0x9ccc65, 255, 0xdcedc8, 255}, {0x4a7325, 255, 0x9ccc65, 255},
        {0xffffff, 255, 0xe6eae0, 255}, {0x303030, 255, 0x1a1a1a, 255},
        {0xc0c0c0, 255, 0x969e8c, 255}, {0x606060, 255, 0x4c5244, 255},
        {0xeff3e9, 255, 0x11160b, 255}, {0xebf0e4, 255, 0x1b2113, 255},
        {0xf5f8f1, 255, 0x14190e, 255}, {0xe4ecd7, 255, 0x253016, 255},
        {0x000000, 40, 0xffffff, 36},   {0xe0e8d4, 255, 0x14190c, 255},
        {0x2e5214, 255, 0xc9e0b0, 255}, {0x4a7325, 90, 0x9ccc65, 120},
        {0x33540f, 255, 0xc5e1a5, 255},
    };
    for (int i = 0; i < CanvasColors::kCount; ++i) {
        QTest::addRow("%d", i) << i << rgba(table[i].light, table[i].lightAlpha)
                               << rgba(table[i].dark, table[i].darkAlpha);
    }
}

void TestTheme::canvasColors_entries()
{
    QFETCH(int, index);
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    ThemeManager::instance()->setDark(false);
    // canvasColors() is called anew after each switch, because a reference taken before it would
    // still show the other theme. QColor's comparison includes alpha, so a tint of the right
    // colour but the wrong strength fails too.
    QCOMPARE(canvasColors()[CanvasColor(index)], light);
    ThemeManager::instance()->setDark(true);
    QCOMPARE(canvasColors()[CanvasColor(index)], dark);
}

void TestTheme::styleSheets_sameSelectorsInOrder()
{
    ThemeManager* theme = ThemeManager::instance();
    theme->setDark(false);
    // styleSheet() builds its text for the theme of the moment, so each text is taken right after
    // its switch.
    const QString light = theme->styleSheet();
    theme->setDark(true);
    const QString dark = theme->styleSheet();

    QCOMPARE(kSelectors.size(), 82);
    QCOMPARE(selectors(light), kSelectors);
    QCOMPARE(selectors(dark), kSelectors);
    // Without this, a manager that returned one and the same sheet for both themes would pass the
    // comparisons above.
    QVERIFY(light != dark);
}

// The declarations carry no semicolon and are searched for within the rule, so other declarations
// may surround them. A row need not check the same property in both themes: "popup border" looks
// at the text colour in light and at the border in dark.
void TestTheme::styleSheets_themeColours_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("lightDeclaration");
    QTest::addColumn<QString>("darkDeclaration");
    QTest::newRow("dialog") << "QDialog, QMessageBox" << "background: #F5F9F2"
                            << "background: #242B15";
    QTest::newRow("menu bar") << "QMenuBar" << "background: #45701F" << "background: #181B0D";
    QTest::newRow("status bar") << "QStatusBar" << "background: #45701F" << "background: #181B0D";
    // The same text on both sides: the size of the glyph must not depend on the theme.
    QTest::newRow("glyph size") << "QToolButton#btn_toolbar" << "font-size: 17px"
                                << "font-size: 17px";
    QTest::newRow("mode switch") << "QPushButton#toggle_modo" << "background: #FFFFFF"
                                 << "background: #353D1D";
    QTest::newRow("disabled card") << "QToolButton#btn_toolbar:disabled"
                                   << "color: #3C6019"
                                   << "color: rgba(255, 255, 255, 0.5)";
    QTest::newRow("popup border") << "QComboBox QAbstractItemView" << "color: #2E5214"
                                  << "border: 1px solid #4A7325";
}

void TestTheme::styleSheets_themeColours()
{
    QFETCH(QString, selector);
    QFETCH(QString, lightDeclaration);
    QFETCH(QString, darkDeclaration);
    ThemeManager* theme = ThemeManager::instance();
    theme->setDark(false);
    // The whole rule is given as the failure message, since a plain failed contains() would not
    // show what the sheet says instead.
    QVERIFY2(rule(theme->styleSheet(), selector).contains(lightDeclaration),
             qPrintable(rule(theme->styleSheet(), selector)));
    theme->setDark(true);
    QVERIFY2(rule(theme->styleSheet(), selector).contains(darkDeclaration),
             qPrintable(rule(theme->styleSheet(), selector)));
}

// Text against what it is drawn on, 4.5:1; focus rings, scroll-bar handles and the text
// of inactive controls (which WCAG exempts) 3:1, so that they still read. A background
// with alpha is laid over the one it sits on.
void TestTheme::styleSheets_colourPairs_contrast_data()
{
    // Colours are named by a "selector|property" key and looked up in the sheet, so the rows
    // follow a changed colour by themselves. Foreground and background often come from different
    // rules, because a state rule may set only one of them: "card hover" takes its text from the
    // plain card and its face from the :hover rule.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("beneath");
    QTest::addColumn<double>("minimum");
    const struct
    {
        const char* name;
        const char* foreground;
        const char* background;
        // The key of the surface under a background with alpha, such as the window under a hovered
        // tool button; empty where the background is measured on its own.
        const char* beneath;
        double minimum;
    } pairs[] = {
        {"menu bar", "QMenuBar|color", "QMenuBar|background", "", 4.5},
        {"menu bar item", "QMenuBar|color", "QMenuBar::item:selected|background", "", 4.5},
        {"menu", "QMenu|color", "QMenu|background", "", 4.5},
        {"menu item", "QMenu::item:selected|color", "QMenu::item:selected|background", "", 4.5},
        {"group title", "QLabel#header_grupo|color", "QLabel#header_grupo|background", "", 4.5},
        {"group title 1", "QLabel#header_grupo|color",
         "QFrame#grupo_ribbon[alt=\"1\"] QLabel#header_grupo|background", "", 4.5},
        {"group title 2", "QLabel#header_grupo|color",
         "QFrame#grupo_ribbon[alt=\"2\"] QLabel#header_grupo|background", "", 4.5},
        {"card", "QToolButton#btn_toolbar|color", "QToolButton#btn_toolbar|background", "", 4.5},
        {"card hover", "QToolButton#btn_toolbar|color", "QToolButton#btn_toolbar:hover|background", "", 4.5},
        {"card checked", "QToolButton#btn_toolbar|color", "QToolButton#btn_toolbar:checked|background", "", 4.5},
        {"card pressed", "QToolButton#btn_toolbar|color", "QToolButton#btn_toolbar:pressed|background", "", 4.5},
        {"card focus", "QToolButton#btn_toolbar:focus|color", "QToolButton#btn_toolbar:focus|background", "", 4.5},
        {"card caption", "QLabel#lbl_toolbar|color", "QFrame#grupo_ribbon|background", "", 4.5},
        {"card caption 1", "QLabel#lbl_toolbar|color", "QFrame#grupo_ribbon[alt=\"1\"]|background", "", 4.5},
        {"card caption 2", "QLabel#lbl_toolbar|color", "QFrame#grupo_ribbon[alt=\"2\"]|background", "", 4.5},
        {"mode switch", "QPushButton#toggle_modo|color", "QPushButton#toggle_modo|background", "", 4.5},
        {"mode switch hover", "QPushButton#toggle_modo:hover|color", "QPushButton#toggle_modo:hover|background", "", 4.5},
        {"status bar", "QStatusBar|color", "QStatusBar|background", "", 4.5},
        {"status hint", "QStatusBar QLabel|color", "QStatusBar QLabel|background", "QStatusBar|background", 4.5},
        {"label", "QLabel|color", "QMainWindow|background", "", 4.5},
        {"check box", "QCheckBox|color", "QMainWindow|background", "", 4.5},
        {"field", "QComboBox, QSpinBox, QLineEdit|color", "QComboBox, QSpinBox, QLineEdit|background", "", 4.5},
        {"popup", "QComboBox QAbstractItemView|color", "QComboBox QAbstractItemView|background", "", 4.5},
        {"popup selection", "QComboBox QAbstractItemView|selection-color",
         "QComboBox QAbstractItemView|selection-background-color", "", 4.5},
        {"tool button", "QToolButton|color", "QMainWindow|background", "", 4.5},
        {"tool button hover", "QToolButton|color", "QToolButton:hover|background", "QMainWindow|background", 4.5},
        {"tool button checked", "QToolButton:checked|color", "QToolButton:checked|background", "", 4.5},
        {"push button", "QPushButton|color", "QPushButton|background", "", 4.5},
        {"push button hover", "QPushButton:hover|color", "QPushButton:hover|background", "", 4.5},
        {"list", "QListWidget|color", "QListWidget|background", "", 4.5},
        {"list selection", "QListWidget::item:selected|color", "QListWidget::item:selected|background", "", 4.5},
        {"list hover", "QListWidget|color", "QListWidget::item:hover|background", "QListWidget|background", 4.5},
        {"tab", "QTabBar::tab|color", "QTabBar::tab|background", "", 4.5},
        {"tab selected", "QTabBar::tab:selected|color", "QTabBar::tab:selected|background", "", 4.5},
        {"tab hover", "QTabBar::tab|color", "QTabBar::tab:hover:!selected|background", "", 4.5},
        {"dialog", "QDialog, QMessageBox|color", "QDialog, QMessageBox|background", "", 4.5},
        {"message", "QMessageBox QLabel|color", "QDialog, QMessageBox|background", "", 4.5},
        {"menu item disabled", "QMenu::item:disabled|color", "QMenu|background", "", 3.0},
        {"field disabled", "QComboBox:disabled, QSpinBox:disabled|color",
         "QComboBox, QSpinBox, QLineEdit|background", "", 3.0},
        {"push button disabled", "QPushButton:disabled|color", "QPushButton|background", "", 3.0},
        {"field ring", "QComboBox:focus, QSpinBox:focus, QLineEdit:focus|border",
         "QComboBox, QSpinBox, QLineEdit|background", "", 3.0},
        {"field ring outside", "QComboBox:focus, QSpinBox:focus, QLineEdit:focus|border",
         "QMainWindow|background", "", 3.0},
        {"push button ring", "QPushButton:focus|border", "QPushButton|background", "", 3.0},
        {"tool button ring", "QToolButton:focus|border", "QMainWindow|background", "", 3.0},
        {"check box ring", "QCheckBox:focus|border-color", "QMainWindow|background", "", 3.0},
        {"card ring", "QToolButton#btn_toolbar:focus|border", "QFrame#grupo_ribbon|background", "", 3.0},
        {"list ring", "QListWidget:focus|border", "QDialog, QMessageBox|background", "", 3.0},
        {"scroll handle", "QScrollBar::handle:vertical|background", "QMainWindow|background", "", 3.0},
    };
    // Each pair is measured in both themes, and the theme goes into the row's name, as in "dark
    // menu bar", so that names stay unique and a failure tells which sheet to look at.
    for (const bool dark : {false, true}) {
        for (const auto& pair : pairs) {
            QTest::addRow("%s %s", dark ? "dark" : "light", pair.name)
                << dark << pair.foreground << pair.background << pair.beneath << pair.minimum;
        }
    }
    // A disabled card's text on its faded face: the light face lets the group show through.
    QTest::newRow("light card disabled") << false << "QToolButton#btn_toolbar:disabled|color"
                                         << "QToolButton#btn_toolbar:disabled|background"
                                         << "QFrame#grupo_ribbon|background" << 3.0;
    // Kept out of the loop because the two themes need different backgrounds here: this row takes
    // the face from the plain card's rule and lays it over nothing.
    QTest::newRow("dark card disabled") << true << "QToolButton#btn_toolbar:disabled|color"
                                        << "QToolButton#btn_toolbar|background" << "" << 3.0;
}

void TestTheme::styleSheets_colourPairs_contrast()
{
    QFETCH(bool, dark);
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(QString, beneath);
    QFETCH(double, minimum);
    ThemeManager::instance()->setDark(dark);
    QString weakest;
    // The sheet is read after setDark, so that it belongs to the row's theme. The call also fills
    // `weakest`, which the failure message shows next to the ratio.
    const double ratio = testsupport::lowestContrast(ThemeManager::instance()->styleSheet(),
                                                     foreground, background, beneath, &weakest);
    // The three strings go in with one arg() call, which fills %1 to %3 in a single pass, so text
    // from one of them is not mistaken for a placeholder of the next. The ratio then takes %4,
    // with two decimals.
    QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1 / %2: %3 %4")
                                              .arg(foreground, background, weakest)
                                              .arg(ratio, 0, 'f', 2)));
}

// Ruler text is measured on three backgrounds because that one entry also paints the lane headers
// and the piano roll's hint. A darker chord lane can therefore fail here although the ruler itself
// is unchanged. Entries are passed as their table positions and cast back in the test.
void TestTheme::canvasColors_text_contrast_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("background");
    for (const bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("%s ruler numbers", theme)
            << dark << int(CanvasColor::RulerText) << int(CanvasColor::RulerBackground);
        QTest::addRow("%s chord lane header", theme)
            << dark << int(CanvasColor::RulerText) << int(CanvasColor::ChordLane);
        QTest::addRow("%s piano roll hint", theme)
            << dark << int(CanvasColor::RulerText) << int(CanvasColor::PianoRollBackground);
        QTest::addRow("%s key labels", theme)
            << dark << int(CanvasColor::WhiteKeyLabel) << int(CanvasColor::WhiteKey);
    }
}

void TestTheme::canvasColors_text_contrast()
{
    QFETCH(bool, dark);
    QFETCH(int, text);
    QFETCH(int, background);
    ThemeManager::instance()->setDark(dark);
    const CanvasColors& colors = canvasColors();
    // Every entry used here is opaque, so the ratio needs no blending first. By the WCAG formula,
    // the light key labels, 0x606060 on white, come to 1.05 / 0.167, about 6.3.
    QVERIFY(testsupport::contrast(colors[CanvasColor(text)], colors[CanvasColor(background)])
            >= 4.5);
}

// The frame of a focused grid stands out, 3:1, from every background it lies on.
void TestTheme::canvasColors_focusFrame_contrast_data()
{
    // A view that draws the focus frame over a further background needs a row for it here, as the
    // ratio is checked only for the entries listed.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("background");
    for (const bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("%s piano roll", theme) << dark << int(CanvasColor::PianoRollBackground);
        QTest::addRow("%s arranger", theme) << dark << int(CanvasColor::ArrangerBackground);
        QTest::addRow("%s odd lane", theme) << dark << int(CanvasColor::OddLane);
        QTest::addRow("%s even lane", theme) << dark << int(CanvasColor::EvenLane);
        QTest::addRow("%s chord lane", theme) << dark << int(CanvasColor::ChordLane);
    }
}

void TestTheme::canvasColors_focusFrame_contrast()
{
    QFETCH(bool, dark);
    QFETCH(int, background);
    ThemeManager::instance()->setDark(dark);
    const CanvasColors& colors = canvasColors();
    // The frame is a single colour for each theme and has to work on all five backgrounds. The
    // light one, 0x33540f, comes to about 7 on the chord lane's 0xe4ecd7. Lightening the frame or
    // darkening a lane uses up that margin.
    const double ratio =
        testsupport::contrast(colors[CanvasColor::FocusFrame], colors[CanvasColor(background)]);
    QVERIFY2(ratio >= 3.0, qPrintable(QString::number(ratio)));
}

// Needs a running QApplication, which main() asks for through its template argument: the tests set
// and read the application-wide style sheet.
int runThemeTests(int argc, char** argv)
{
    TestTheme test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_theme.moc"
