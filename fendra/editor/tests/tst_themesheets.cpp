// The colours of both style sheets, pair by pair: text against what it is drawn on at
// 4.5:1; the text of inactive controls (which WCAG exempts), focus rings, control edges
// and scroll-bar handles at 3:1, so that they still show.
#include "fendra/editor/drawingtheme.h"

#include "testsupport/sheetcolours.h"
#include "testsupport/testselect.h"

#include <QTest>

namespace {

// Which theme passes a row of the table belongs to. The value is only compared for equality, so
// the order of the enumerators carries no meaning.
enum Themes { Both, DarkOnly, LightOnly };

// Selectors that stand for a place in the window.
const char kPanel[] = "QWidget#panel_lateral, QScrollArea|background-color";
// In these constants the part before the bar is a selector list and the part after it a property.
// A row passes the whole string as one side of its pair.
const char kWindow[] = "QMainWindow, QWidget|background-color";
// Stands behind the status bar's own text, and behind the rings of the buttons, slider and mode
// switch measured against it.
const char kStatusBar[] = "QStatusBar|background-color";
// Has no property part, unlike the constants above: the rows append one, so the same list serves
// for text, background and edge. For example, field + "|border" gives "QComboBox, QSpinBox,
// QDoubleSpinBox, QLineEdit|border".
const char kField[] = "QComboBox, QSpinBox, QDoubleSpinBox, QLineEdit";
// The same four field types as kField, each in its focused state. A type added to one list needs
// adding to the other, or the ring rows compare different sets of controls.
const char kFieldFocus[] = "QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus, QLineEdit:focus";
// The toolbar groups are split over three constants, and the title and caption rows are repeated
// for each, because one text colour has to read on every group background. The on-screen test
// looks up one group of each constant: g_historial, g_referencia and g_alinear.
const char kCardA[] = "QFrame#g_historial, QFrame#g_reflejar, QFrame#g_herramientas|background-color";
const char kCardB[] = "QFrame#g_referencia, QFrame#g_organizar, QFrame#g_opciones|background-color";
const char kCardC[] = "QFrame#g_alinear|background-color";

} // namespace

// Checks colours in the text of the style sheet, so it builds no window and, unlike the on-screen
// tests, has no skip for a missing X server. The class is declared in a .cpp file, so its moc
// output has to be included after it, at the end of the file.
class TestThemeSheets : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the test by name: the slot without "_data" runs once for each row
    // added here, so the two have to be renamed together.
    void colourPairs_contrast_data();
    void colourPairs_contrast();
};

void TestThemeSheets::colourPairs_contrast_data()
{
    // The names and types of the columns have to match the QFETCH lines in the test, and their
    // order the values streamed into each row.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("beneath");
    QTest::addColumn<double>("minimum");
    // Made a QString so that a property can be appended with +; two plain character arrays can't
    // be added.
    const QString field = QLatin1String(kField);
    const QString fieldFocus = QLatin1String(kFieldFocus);
    const struct
    {
        // Stays a C string because addRow formats it with %s.
        const char* name;
        // QString rather than const char*, so that the constants and the joined field strings both
        // fit and the streamed type matches the column.
        QString foreground;
        QString background;
        QString beneath;
        double minimum;
        // Lets one name stand for a different pair in each theme. "card disabled" is listed twice,
        // as DarkOnly and as LightOnly, which gives one "dark card disabled" row and one "light
        // card disabled" row; if both were Both, the tags would repeat.
        Themes themes;
    } pairs[] = {
        {"window", "QMainWindow, QWidget|color", kWindow, "", 4.5, Both},
        {"menu bar", "QMenuBar|color", "QMenuBar|background-color", "", 4.5, Both},
        {"menu bar item", "QMenuBar::item:selected|color", "QMenuBar::item:selected|background-color", "", 4.5, Both},
        {"menu", "QMenu|color", "QMenu|background-color", "", 4.5, Both},
        {"menu item", "QMenu::item:selected|color", "QMenu::item:selected|background-color", "", 4.5, Both},
        {"group title", "QLabel#header_grupo|color",
         "QFrame#g_historial QLabel#header_grupo, QFrame#g_reflejar QLabel#header_grupo, "
         "QFrame#g_herramientas QLabel#header_grupo|background-color", "", 4.5, Both},
        {"group title 2", "QLabel#header_grupo|color",
         "QFrame#g_referencia QLabel#header_grupo, QFrame#g_organizar QLabel#header_grupo, "
         "QFrame#g_opciones QLabel#header_grupo|background-color", "", 4.5, Both},
        {"group title 3", "QLabel#header_grupo|color", "QFrame#g_alinear QLabel#header_grupo|background-color",
         "", 4.5, Both},
        {"caption", "QLabel#lbl_toolbar|color", kCardA, "", 4.5, Both},
        {"caption 2", "QLabel#lbl_toolbar|color", kCardB, "", 4.5, Both},
        {"caption 3", "QLabel#lbl_toolbar|color", kCardC, "", 4.5, Both},
        {"card", "QToolButton#btn_toolbar|color", "QToolButton#btn_toolbar|background", "", 4.5, Both},
        {"card hover", "QToolButton#btn_toolbar|color", "QToolButton#btn_toolbar:hover|background", "", 4.5, Both},
        {"card checked", "QToolButton#btn_toolbar|color", "QToolButton#btn_toolbar:checked|background", "", 4.5, Both},
        {"card pressed", "QToolButton#btn_toolbar|color", "QToolButton#btn_toolbar:pressed|background", "", 4.5, Both},
        {"card focus", "QToolButton#btn_toolbar:focus|color", "QToolButton#btn_toolbar:focus|background", "", 4.5, Both},
        {"card checked focus", "QToolButton#btn_toolbar:focus|color",
         "QToolButton#btn_toolbar:checked:focus|background", "", 4.5, Both},
        {"tool button", "QToolButton|color", kStatusBar, "", 4.5, DarkOnly},
        {"status bar button", "QStatusBar QToolButton|color", kStatusBar, "", 4.5, LightOnly},
        {"status bar button hover", "QStatusBar QToolButton|color",
         "QStatusBar QToolButton:hover|background-color", "", 4.5, LightOnly},
        {"status bar button focus", "QStatusBar QToolButton:focus|color",
         "QStatusBar QToolButton:focus|background-color", "", 4.5, LightOnly},
        {"tool button checked", "QToolButton:checked|color", "QToolButton:checked|background-color", "", 4.5, Both},
        {"field", field + "|color", field + "|background-color", "", 4.5, Both},
        {"popup", "QComboBox QAbstractItemView|color", "QComboBox QAbstractItemView|background-color", "", 4.5, Both},
        {"check box", "QCheckBox, QRadioButton|color", kPanel, "", 4.5, Both},
        {"group box", "QGroupBox|color", kPanel, "", 4.5, Both},
        {"group box title", "QGroupBox::title|color", kPanel, "", 4.5, Both},
        {"list", "QListWidget|color", "QListWidget|background-color", "", 4.5, Both},
        {"list selection", "QListWidget::item:selected|color", "QListWidget::item:selected|background-color", "", 4.5, Both},
        {"push button", "QPushButton|color", "QPushButton|background-color", "", 4.5, Both},
        {"push button hover", "QPushButton:hover|color", "QPushButton:hover|background-color", "", 4.5, Both},
        {"push button pressed", "QPushButton:pressed|color", "QPushButton:pressed|background-color", "", 4.5, Both},
        {"mode switch", "QPushButton#toggle_modo|color", "QPushButton#toggle_modo|background-color", "", 4.5, Both},
        {"mode switch hover", "QPushButton#toggle_modo:hover|color", "QPushButton#toggle_modo:hover|background-color", "", 4.5, Both},
        {"mode switch focus", "QPushButton#toggle_modo:focus|color", "QPushButton#toggle_modo:focus|background-color", "", 4.5, Both},
        {"dialog", "QDialog, QMessageBox, QInputDialog, QFileDialog, QColorDialog|color",
         "QDialog, QMessageBox, QInputDialog, QFileDialog, QColorDialog|background-color", "", 4.5, Both},
        {"tool tip", "QToolTip|color", "QToolTip|background-color", "", 4.5, Both},
        {"status bar", "QStatusBar|color", kStatusBar, "", 4.5, Both},
        {"status bar label", "QStatusBar QLabel|color", kStatusBar, "", 4.5, Both},
        {"menu item disabled", "QMenu::item:disabled|color", "QMenu|background-color", "", 3.0, Both},
        {"card disabled", "QToolButton#btn_toolbar:disabled|color", "QToolButton#btn_toolbar|background", "", 3.0, DarkOnly},
        {"card disabled", "QToolButton#btn_toolbar:disabled|color", "QToolButton#btn_toolbar:disabled|background",
         "", 3.0, LightOnly},
        {"push button disabled", "QPushButton:disabled|color", "QPushButton|background-color", "", 3.0, Both},
        {"field edge", field + "|border", kPanel, "", 3.0, Both},
        {"field ring", fieldFocus + "|border", field + "|background-color", "", 3.0, Both},
        {"field ring outside", fieldFocus + "|border", kPanel, "", 3.0, Both},
        {"field ring on its edge", fieldFocus + "|border", field + "|border", "", 3.0, Both},
        {"push button edge", "QPushButton|border", kPanel, "", 3.0, Both},
        {"push button ring", "QPushButton:focus|border", "QPushButton|background-color", "", 3.0, Both},
        {"push button ring outside", "QPushButton:focus|border", kPanel, "", 3.0, Both},
        {"colour button ring", "QPushButton#btn_color:focus|border-color", kPanel, "", 3.0, Both},
        {"check box ring", "QCheckBox:focus, QRadioButton:focus|border-color", kPanel, "", 3.0, Both},
        {"slider ring", "QSlider:focus|border-color", kPanel, "", 3.0, Both},
        {"slider ring on the status bar", "QStatusBar QSlider:focus|border-color", kStatusBar, "", 3.0, LightOnly},
        {"list ring", "QListWidget:focus|border", "QDialog, QMessageBox, QInputDialog, QFileDialog, QColorDialog|background-color",
         "", 3.0, Both},
        {"tool button ring", "QToolButton:focus|border", kStatusBar, "", 3.0, DarkOnly},
        {"status bar button ring", "QStatusBar QToolButton:focus|border", kStatusBar, "", 3.0, LightOnly},
        {"card ring", "QToolButton#btn_toolbar:focus|border", kCardA, "", 3.0, Both},
        {"mode switch ring", "QPushButton#toggle_modo:focus|border-color", kStatusBar, "", 3.0, Both},
        {"scroll handle", "QScrollBar::handle|background", "QScrollBar:vertical|background", "", 3.0, Both},
    };
    // The light rows all come first, then the dark ones.
    for (const bool dark : {false, true}) {
        for (const auto& pair : pairs) {
            // Skips a pair meant for the other theme only; Both equals neither value and is kept
            // in each pass. For example, "tool button" is DarkOnly, so it is skipped while dark is
            // false and added once, as "dark tool button".
            if (pair.themes == (dark ? LightOnly : DarkOnly))
                continue;
            QTest::addRow("%s %s", dark ? "dark" : "light", pair.name)
                << dark << pair.foreground << pair.background << pair.beneath << pair.minimum;
        }
    }
}

// Each row fetches the sheet of its own theme and measures a single pair, so a failing pair
// doesn't hide the others.
void TestThemeSheets::colourPairs_contrast()
{
    QFETCH(bool, dark);
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(QString, beneath);
    QFETCH(double, minimum);
    // Passed by address to lowestContrast and then used in the failure message beside the ratio.
    QString weakest;
    const double ratio = testsupport::lowestContrast(drawingtheme::styleSheet(dark), foreground,
                                                     background, beneath, &weakest);
    // The limit is inclusive: exactly 3.0 passes a 3.0 row. The comparison uses the unrounded
    // ratio while the message shows two decimals, so 4.496 fails a 4.5 row although it is printed
    // as 4.50.
    QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1 / %2: %3 %4")
                                              .arg(foreground, background, weakest)
                                              .arg(ratio, 0, 'f', 2)));
}

// Has external linkage, so a main function elsewhere can run this suite and use the returned int
// as its result.
int runThemeSheetTests(int argc, char** argv)
{
    // Lives on the stack, which is enough because execOwnTests gets a pointer to it and its result
    // is returned before the suite is destroyed.
    TestThemeSheets suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_themesheets.moc"
