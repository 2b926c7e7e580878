/*
 * Tests the theme switch through three visible results: the application style sheet, the canvas
 * colour table and the saved setting. The theme object and the settings store are shared by the
 * tests, so init empties the store before each one, and tests set the flag they depend on
 * themselves. Style sheets are checked as text: small helpers cut them into rules, which are then
 * compared with expected selectors and declarations. The first test has to stay first, since it
 * checks the state before anything has used the theme.
 */
#include "zurel/app/canvascolors.h"
#include "zurel/app/thememanager.h"

#include "testsupport/testselect.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// The selectors of a style sheet, in order.
QStringList selectors(const QString& sheet)
{
    // Cutting at each closing brace works for flat sheets only; a nested block or a brace inside a
    // comment would give wrong pieces. A grouped rule such as "QDialog, QMessageBox { ... }"
    // counts as one entry.
    QStringList found;
    for (const QString& rule : sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        const int open = rule.indexOf(QLatin1Char('{'));
        // The white space after the last rule survives SkipEmptyParts but has no opening brace, so
        // it is dropped here.
        if (open >= 0)
            found.append(rule.left(open).trimmed());
    }
    return found;
}

// The declarations of one rule, "property: value" as written.
QString rule(const QString& sheet, const QString& selector)
{
    // The first rule whose whole selector text matches wins. For "QMainWindow { background:
    // #E5EDDD; }" the result is "background: #E5EDDD;", with the final semicolon kept.
    for (const QString& text : sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        const int open = text.indexOf(QLatin1Char('{'));
        if (open >= 0 && text.left(open).trimmed() == selector)
            return text.mid(open + 1).trimmed();
    }
    // An unknown selector gives an empty string, so a comparison with a real declaration fails
    // instead of passing unnoticed.
    return QString();
}

// The order is part of the expectation, because a later rule wins over an earlier one of equal
// specificity. Grouped selectors must match the sheet character for character, commas and spaces
// included.
const QStringList kSelectors = {
    "QMainWindow", "QMenuBar", "QMenuBar::item", "QMenuBar::item:selected", "QMenu",
    "QMenu::item", "QMenu::item:selected", "QMenu::item:disabled", "QMenu::separator",
    "QWidget#ribbon", "QFrame#grupo_ribbon", "QFrame#grupo_ribbon[alt=\"1\"]",
    "QFrame#grupo_ribbon[alt=\"2\"]", "QLabel#header_grupo",
    "QFrame#grupo_ribbon[alt=\"1\"] QLabel#header_grupo",
    "QFrame#grupo_ribbon[alt=\"2\"] QLabel#header_grupo", "QToolButton#btn_toolbar",
    "QToolButton#btn_toolbar::menu-indicator", "QToolButton#btn_toolbar:hover",
    "QToolButton#btn_toolbar:checked", "QToolButton#btn_toolbar:pressed",
    "QToolButton#btn_toolbar:disabled", "QLabel#lbl_toolbar", "QWidget#fila_btns",
    "QPushButton#toggle_modo", "QPushButton#toggle_modo:hover", "QStatusBar",
    "QStatusBar::item", "QStatusBar QLabel", "QLabel", "QComboBox, QSpinBox, QLineEdit",
    "QComboBox:hover, QSpinBox:hover, QLineEdit:focus", "QComboBox:disabled, QSpinBox:disabled",
    "QComboBox QAbstractItemView", "QSpinBox::up-button", "QSpinBox::down-button",
    "QSpinBox::up-button:hover, QSpinBox::down-button:hover", "QSpinBox::up-arrow",
    "QSpinBox::down-arrow", "QToolButton", "QToolButton:hover", "QToolButton:checked",
    "QPushButton", "QPushButton:hover", "QPushButton:default", "QPushButton:disabled",
    "QCheckBox",
    "QSlider::groove:horizontal", "QSlider::handle:horizontal",
    "QSlider::handle:horizontal:hover", "QListWidget", "QListWidget::item",
    "QListWidget::item:selected", "QListWidget::item:hover", "QTabWidget::pane",
    "QTabBar::tab", "QTabBar::tab:selected", "QTabBar::tab:hover:!selected",
    "QDialog, QMessageBox", "QMessageBox QLabel", "QGraphicsView", "QScrollArea",
    "QScrollArea > QWidget > QWidget", "QSplitter::handle", "QScrollBar:vertical",
    "QScrollBar::handle:vertical", "QScrollBar::handle:vertical:hover", "QScrollBar:horizontal",
    "QScrollBar::handle:horizontal", "QScrollBar::handle:horizontal:hover",
    "QScrollBar::add-line, QScrollBar::sub-line", "QScrollBar::add-page, QScrollBar::sub-page",
};

QVariant savedChoice()
{
    // No default is given, so a missing key yields an invalid QVariant. That keeps "never saved"
    // apart from a saved false.
    return QSettings(QStringLiteral("Orvane"), QStringLiteral("Zurel")).value("modoOscuro");
}

QColor rgba(QRgb value, int alpha = 255)
{
    // fromRgb ignores the top byte of the value and makes the colour opaque, so the alpha has to
    // be set afterwards.
    QColor color = QColor::fromRgb(value);
    color.setAlpha(alpha);
    return color;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and pairs each test with the slot
// of the same name ending in _data.
class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing in the process has touched the theme yet.
    void canvasColors_beforeAnything_createsLightInstance();
    // Runs before every test and every data row, the first test included, so it must not touch
    // ThemeManager.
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
};

void TestTheme::canvasColors_beforeAnything_createsLightInstance()
{
    // canvasColors() comes before any call to ThemeManager::instance(), so this shows that asking
    // for colours is enough to get a working light theme.
    const CanvasColors& colors = canvasColors();
    QVERIFY(ThemeManager::instance());
    QVERIFY(!ThemeManager::instance()->dark);
    QCOMPARE(colors[0], QColor(0xfa, 0xfb, 0xf7));
    QCOMPARE(ThemeManager::instance(), ThemeManager::instance());
    QCOMPARE(ThemeManager::kAccent, QColor(0x7c, 0xb3, 0x42));
    QCOMPARE(ThemeManager::kAccentDeep, QColor(0x4a, 0x73, 0x25));
}

void TestTheme::init()
{
    // Empties the whole store, not just the one key, so no choice saved by an earlier test carries
    // over.
    QSettings(QStringLiteral("Orvane"), QStringLiteral("Zurel")).clear();
}

void TestTheme::cleanupTestCase()
{
    // setDark also applies a sheet and saves the choice, so it has to come before the two lines
    // that clear them.
    ThemeManager::instance()->setDark(false);
    qApp->setStyleSheet(QString());
    QSettings(QStringLiteral("Orvane"), QStringLiteral("Zurel")).clear();
}

void TestTheme::applySavedTheme_noSetting_startsLightAndSavesIt()
{
    ThemeManager* theme = ThemeManager::instance();
    // Writing the flag directly, without setDark, leaves the setting unsaved. The dark value then
    // shows that a missing setting really resets the flag.
    theme->dark = true; // whatever came before
    QVERIFY(!savedChoice().isValid());

    theme->applySavedTheme();

    QVERIFY(!theme->dark);
    QCOMPARE(savedChoice(), QVariant(false));
    QCOMPARE(qApp->styleSheet(), theme->styleSheet());
    QCOMPARE(selectors(qApp->styleSheet()).first(), QStringLiteral("QMainWindow"));
    QCOMPARE(rule(qApp->styleSheet(), "QMainWindow"), QStringLiteral("background: #E5EDDD;"));
}

void TestTheme::applySavedTheme_savedDark_appliesDark()
{
    QSettings(QStringLiteral("Orvane"), QStringLiteral("Zurel")).setValue("modoOscuro", true);
    ThemeManager* theme = ThemeManager::instance();
    // The spy is attached before the call, so the count below covers exactly the signals that
    // applySavedTheme causes.
    QSignalSpy spy(theme, &ThemeManager::themeChanged);

    theme->applySavedTheme();

    QVERIFY(theme->dark);
    QCOMPARE(rule(qApp->styleSheet(), "QMainWindow"), QStringLiteral("background: #0F1208;"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toBool(), true);
}

void TestTheme::setDark_everyCall_doesAllFourSteps_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light to dark") << false << true;
    // The two "again" rows ask for the state already in force: a setDark that returned early when
    // nothing changed would fail them.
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
    // Done before the spy exists, so the signal of this preparatory switch is not counted.
    theme->setDark(before);
    qApp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    QSettings(QStringLiteral("Orvane"), QStringLiteral("Zurel")).remove("modoOscuro");
    QSignalSpy spy(theme, &ThemeManager::themeChanged);
    // The flag is already set when the signal arrives.
    bool flagAtSignal = !dark;
    // The local starts as the opposite of the expected value, so the check fails if the signal
    // never arrives as well as if it comes before the flag is set.
    connect(theme, &ThemeManager::themeChanged, this,
            [&flagAtSignal, theme]() { flagAtSignal = theme->dark; });

    theme->setDark(dark);

    QCOMPARE(theme->dark, dark);
    QCOMPARE(qApp->styleSheet(), theme->styleSheet());
    QCOMPARE(rule(qApp->styleSheet(), "QMainWindow"),
             dark ? QStringLiteral("background: #0F1208;") : QStringLiteral("background: #E5EDDD;"));
    QCOMPARE(savedChoice(), QVariant(dark));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toBool(), dark);
    QCOMPARE(flagAtSignal, dark);
    // The theme and the test object both outlive this function, but the lambda refers to a local.
    // Left connected, it would write to a dead variable at the next switch.
    disconnect(theme, nullptr, this, nullptr);
}

void TestTheme::canvasColors_switch_earlierReferenceKeepsOldTable()
{
    ThemeManager* theme = ThemeManager::instance();
    theme->setDark(false);
    const CanvasColors& light = canvasColors();

    theme->setDark(true);
    const CanvasColors& dark = canvasColors();

    // Each theme has a table of its own: switching selects another table and leaves the one behind
    // an earlier reference unchanged. Going back to light must return the very same object, not an
    // equal copy.
    QVERIFY(&light != &dark);
    QCOMPARE(light[0], QColor(0xfa, 0xfb, 0xf7));
    QCOMPARE(dark[0], QColor(0x15, 0x1a, 0x0f));
    QCOMPARE(canvasColors()[14], QColor(0x11, 0x16, 0x0b));

    theme->setDark(false);
    QCOMPARE(&canvasColors(), &light);
}

void TestTheme::canvasColors_entries_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    // A row's position is its index in CanvasColors. Too many rows would not compile, while a
    // missing one would be zero-filled and expect transparent black. Entry 1, for example, is
    // black at alpha 14 in light and at alpha 70 in dark.
    const struct
    {
        QRgb light;
        int lightAlpha;
        QRgb dark;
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
    };
    // Rows are named by index, so a failure tells which entry differs.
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
    // The table is fetched again after each switch, since a reference kept from before would still
    // show the other theme.
    QCOMPARE(canvasColors()[index], light);
    ThemeManager::instance()->setDark(true);
    QCOMPARE(canvasColors()[index], dark);
}

void TestTheme::styleSheets_sameSelectorsInOrder()
{
    ThemeManager* theme = ThemeManager::instance();
    theme->setDark(false);
    // styleSheet() follows the current flag, so each text is taken right after its switch.
    const QString light = theme->styleSheet();
    theme->setDark(true);
    const QString dark = theme->styleSheet();

    // Guards the list above: a selector added to or dropped from it must be matched by a change
    // here.
    QCOMPARE(kSelectors.size(), 72);
    QCOMPARE(selectors(light), kSelectors);
    QCOMPARE(selectors(dark), kSelectors);
    QVERIFY(light != dark);
}

void TestTheme::styleSheets_themeColours_data()
{
    // Each declaration is a fragment looked for inside the rule, so a row need not list the rest
    // of the rule.
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("lightDeclaration");
    QTest::addColumn<QString>("darkDeclaration");
    QTest::newRow("dialog") << "QDialog, QMessageBox" << "background: #F5F9F2"
                            << "background: #242B15";
    QTest::newRow("menu bar") << "QMenuBar" << "background: #45701F" << "background: #181B0D";
    QTest::newRow("status bar") << "QStatusBar" << "background: #45701F" << "background: #181B0D";
    QTest::newRow("glyph size") << "QToolButton#btn_toolbar" << "font-size: 17px"
                                << "font-size: 17px";
    QTest::newRow("mode switch") << "QPushButton#toggle_modo" << "background: #FFFFFF"
                                 << "background: #353D1D";
    QTest::newRow("disabled card") << "QToolButton#btn_toolbar:disabled"
                                   << "color: rgba(255, 255, 255, 0.4)"
                                   << "color: rgba(255, 255, 255, 0.25)";
    // The two columns check different properties here: the text colour in light and the border in
    // dark.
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
    // The message prints the whole rule found; an empty one means that the selector itself is
    // missing.
    QVERIFY2(rule(theme->styleSheet(), selector).contains(lightDeclaration),
             qPrintable(rule(theme->styleSheet(), selector)));
    theme->setDark(true);
    QVERIFY2(rule(theme->styleSheet(), selector).contains(darkDeclaration),
             qPrintable(rule(theme->styleSheet(), selector)));
}

int runThemeTests(int argc, char** argv)
{
    // The test object lives on this stack frame for the whole run, and the suite's result goes
    // back to the caller.
    TestTheme test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_theme.moc"
