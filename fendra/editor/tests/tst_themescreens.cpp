// What each theme shows a pupil on a real X server: where the keyboard focus is on every
// kind of control Tab reaches, text that reads against its background, and no light square
// in the window's corners.
#include "windowfixture.h"

#include "fendra/editor/colorpalette.h"
#include "fendra/editor/stylepanel.h"
#include "fendra/editor/toolselector.h"
#include "fendra/editor/vectorcanvas.h"

#include "testsupport/pixelcontrast.h"
#include "testsupport/screenshot.h"
#include "testsupport/testselect.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHash>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

using Finder = std::function<QWidget*(MainWindow&)>;

template <typename T>
Finder withTip(const QString& tip)
{
    return [tip](MainWindow& w) {
        return testsupport::firstVisible<T>(&w, [&tip](T* widget) { return widget->toolTip().startsWith(tip); });
    };
}

template <typename T>
Finder withText(const QString& text)
{
    return [text](MainWindow& w) {
        return testsupport::firstVisible<T>(&w, [&text](T* widget) { return widget->text() == text; });
    };
}

template <typename T>
Finder inPanel(std::function<QWidget*(MainWindow&)> panel)
{
    return [panel](MainWindow& w) { return testsupport::firstVisible<T>(panel(w)); };
}

QWidget* stylePanelOf(MainWindow& w)
{
    return w.stylePanel;
}

void useTheme(MainWindow& w, bool dark)
{
    if (w.darkTheme != dark)
        w.toggleTheme();
}

// Shown in the theme, active, the pointer resting on the shape count (hover marks are not
// focus marks).
bool showInTheme(WindowFixture& f, bool dark)
{
    MainWindow& w = *f.window;
    useTheme(w, dark);
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        return false;
    QCursor::setPos(w.shapeCountLabel->mapToGlobal(QPoint(2, 2)));
    return testsupport::paintForScreenshot(&w);
}

// The colour most pixels of an image have: the background of the text on it.
QColor commonestColour(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb commonest = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    }
    return QColor(commonest);
}

const char* themeName(bool dark)
{
    return dark ? "oscuro" : "claro";
}

} // namespace

Q_DECLARE_METATYPE(Finder)

class TestThemeScreens : public QObject
{
    Q_OBJECT

private slots:
    void focus_tabbedControl_showsAMark_data();
    void focus_tabbedControl_showsAMark();
    void sidePanel_tab_reachesEveryControlAndNoArea();
    void text_rendered_readsOnItsBackground_data();
    void text_rendered_readsOnItsBackground();
    void corners_noLightSquare_data();
    void corners_noLightSquare();
};

void TestThemeScreens::focus_tabbedControl_showsAMark_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Finder>("find");
    // Where the mark is drawn when not around the control itself: the canvas marks its
    // focus inside its viewport's edge.
    QTest::addColumn<Finder>("marked");
    const struct
    {
        const char* name;
        Finder find;
        Finder marked;
    } controls[] = {
        {"chosen tool", [](MainWindow& w) { return testsupport::firstVisible<QToolButton>(w.toolSelector, [](QToolButton* b) {
             return b->isChecked(); }); }, {}},
        {"toolbar button", withTip<QToolButton>(QStringLiteral("Importar")), {}},
        {"toolbar toggle", [](MainWindow& w) { return w.referenceVisibleButton; }, {}},
        {"toolbar slider", [](MainWindow& w) { return w.referenceOpacitySlider; }, {}},
        {"spin box", inPanel<QSpinBox>([](MainWindow& w) { return w.toolSelector; }), {}},
        {"combo box", inPanel<QComboBox>(stylePanelOf), {}},
        {"colour button", inPanel<QPushButton>(stylePanelOf), {}},
        {"double spin box", withTip<QDoubleSpinBox>(QStringLiteral("Grosor 0")), {}},
        {"panel slider", inPanel<QSlider>(stylePanelOf), {}},
        {"check box", withText<QCheckBox>(QStringLiteral("Sombra proyectada")), {}},
        {"radio button", withText<QRadioButton>(QStringLiteral("Relleno")), {}},
        {"swatch", withTip<QWidget>(QStringLiteral("Click: aplicar")), {}},
        {"push button", withText<QPushButton>(QStringLiteral("Color libre…")), {}},
        {"status bar button", withTip<QToolButton>(QStringLiteral("Alejar")), {}},
        {"zoom presets", [](MainWindow& w) { return w.zoomPresetButton; }, {}},
        {"zoom slider", [](MainWindow& w) { return w.zoomSlider; }, {}},
        {"theme switch", [](MainWindow& w) { return w.themeToggleButton; }, {}},
        {"canvas", [](MainWindow& w) { return w.canvas; }, [](MainWindow& w) { return w.canvas->viewport(); }},
    };
    for (const bool dark : {false, true}) {
        for (const auto& control : controls)
            QTest::addRow("%s %s", dark ? "dark" : "light", control.name) << dark << control.find << control.marked;
    }
}

void TestThemeScreens::focus_tabbedControl_showsAMark()
{
    QFETCH(bool, dark);
    QFETCH(Finder, find);
    QFETCH(Finder, marked);
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (fendra_x_theme)");
    WindowFixture f;
    QVERIFY(showInTheme(f, dark));
    QWidget* target = find(*f.window);
    QVERIFY(target);
    const QSize markedSize = marked ? marked(*f.window)->size() : QSize();

    // Given the control as it looks while the focus is on the stop before it, when Tab
    // brings the focus to it, the screen shows a mark on it.
    QImage unfocused;
    QVERIFY2(testsupport::tabTo(target, &unfocused), qPrintable(testsupport::describe(target)));
    int changed = 0;
    const bool shown = QTest::qWaitFor([&] {
        return testsupport::showsFocusMark(unfocused, target, 0, &changed, markedSize);
    });
    const QString name = QStringLiteral("fendra-foco-%1.png")
                             .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(!testsupport::saveScreenshot(name).isNull());
    QVERIFY2(shown, qPrintable(QStringLiteral("%1: %2 pixels changed").arg(testsupport::describe(target)).arg(changed)));
}

void TestThemeScreens::sidePanel_tab_reachesEveryControlAndNoArea()
{
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (fendra_x_theme)");
    WindowFixture f;
    QVERIFY(showInTheme(f, true));
    // Given the right dock (the style panel over the palette, in a scroll area) and every
    // control in it that Tab stops at,
    QScrollArea* dock = nullptr;
    for (QWidget* parent = f.window->colorPalette; parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent))
            dock = area;
    }
    QVERIFY(dock);
    const QList<QWidget*> controls = testsupport::tabControlsIn(dock->widget());
    QVERIFY(controls.size() > 20);

    // when Tab goes round the window,
    const QList<QWidget*> stops = testsupport::tabChain(f.window.get());
    QVERIFY(!stops.isEmpty());

    // it stops at each of them and at no scroll area, which would show no mark.
    for (QWidget* control : std::as_const(controls))
        QVERIFY2(stops.contains(control), qPrintable(testsupport::describe(control)));
    for (QWidget* stop : stops)
        QVERIFY2(!qobject_cast<QScrollArea*>(stop), qPrintable(testsupport::describe(stop)));
}

void TestThemeScreens::text_rendered_readsOnItsBackground_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Finder>("find");
    QTest::addColumn<double>("minimum");
    const auto header = [](const char* group) {
        return Finder([group](MainWindow& w) {
            QWidget* card = w.findChild<QWidget*>(QLatin1String(group));
            return card ? card->findChild<QWidget*>(QStringLiteral("header_grupo")) : nullptr;
        });
    };
    const auto caption = [](const char* text) { return withText<QLabel>(QString::fromUtf8(text)); };
    const struct
    {
        const char* name;
        Finder find;
        double minimum;
    } texts[] = {
        {"menu bar", [](MainWindow& w) { return w.menuBar(); }, 4.5},
        {"group title", header("g_historial"), 4.5},
        {"group title 2", header("g_referencia"), 4.5},
        {"group title 3", header("g_alinear"), 4.5},
        {"toolbar caption", caption("Importar"), 4.5},
        {"tool caption", caption("Rectángulo"), 4.5},
        {"toolbar glyph", withTip<QToolButton>(QStringLiteral("Importar")), 4.5},
        // Undo has nothing to undo yet: an inactive control, still readable.
        {"inactive toolbar glyph", [](MainWindow& w) { return w.undoButton; }, 3.0},
        {"panel label", caption("Modo"), 4.5},
        {"field", withTip<QDoubleSpinBox>(QStringLiteral("Grosor 0")), 4.5},
        {"check box", withText<QCheckBox>(QStringLiteral("Sombra proyectada")), 4.5},
        {"radio button", withText<QRadioButton>(QStringLiteral("Contorno")), 4.5},
        {"push button", withText<QPushButton>(QStringLiteral("Color libre…")), 4.5},
        {"shape count", [](MainWindow& w) { return w.shapeCountLabel; }, 4.5},
        {"saved state", [](MainWindow& w) { return w.savedStateLabel; }, 4.5},
        {"theme switch", [](MainWindow& w) { return w.themeToggleButton; }, 4.5},
        {"zoom presets", [](MainWindow& w) { return w.zoomPresetButton; }, 4.5},
    };
    for (const bool dark : {false, true}) {
        for (const auto& text : texts)
            QTest::addRow("%s %s", dark ? "dark" : "light", text.name) << dark << text.find << text.minimum;
    }
}

void TestThemeScreens::text_rendered_readsOnItsBackground()
{
    QFETCH(bool, dark);
    QFETCH(Finder, find);
    QFETCH(double, minimum);
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (fendra_x_theme)");
    WindowFixture f;
    QVERIFY(showInTheme(f, dark));
    QWidget* widget = find(*f.window);
    QVERIFY(widget && widget->isVisible());

    // The background is the colour most of the widget shows; the text's stems reach its
    // own colour.
    const QImage shot = testsupport::grabOnScreen(widget);
    const QColor background = commonestColour(shot);
    const double ratio = testsupport::strongestContrast(shot, background);
    QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1: %2 on %3").arg(testsupport::describe(widget))
                                              .arg(ratio, 0, 'f', 2).arg(background.name())));
}

void TestThemeScreens::corners_noLightSquare_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestThemeScreens::corners_noLightSquare()
{
    QFETCH(bool, dark);
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (fendra_x_theme)");
    WindowFixture f;
    MainWindow& w = *f.window;
    // Given the canvas zoomed in so far that both its scroll bars show,
    w.canvas->setZoomPercent(400);
    QVERIFY(showInTheme(f, dark));
    const QScrollBar* vertical = w.canvas->verticalScrollBar();
    const QScrollBar* horizontal = w.canvas->horizontalScrollBar();
    QTRY_VERIFY(vertical->isVisible() && horizontal->isVisible());
    QVERIFY(testsupport::paintForScreenshot(&w));
    const QImage screen = testsupport::saveScreenshot(QStringLiteral("fendra-esquinas-%1.png").arg(themeName(dark)));
    QVERIFY(!screen.isNull());

    // the square between them shows the scroll bars' track, and the status bar's size grip
    // the status bar: in the middle of either, the colour most of its pixels have.
    const QPoint corner(vertical->mapToGlobal(QPoint(0, 0)).x(), horizontal->mapToGlobal(QPoint(0, 0)).y());
    const QImage between = screen.copy(QRect(corner, QSize(vertical->width(), horizontal->height())));
    const QColor track = commonestColour(testsupport::grabOnScreen(vertical));
    const QColor betweenColour = commonestColour(between);
    QVERIFY2(testsupport::contrast(betweenColour, track) < 1.1,
             qPrintable(QStringLiteral("%1 beside %2").arg(betweenColour.name(), track.name())));

    const QSizeGrip* grip = w.statusBar()->findChild<QSizeGrip*>();
    QVERIFY(grip && grip->isVisible());
    const QColor gripColour = commonestColour(testsupport::grabOnScreen(grip));
    const QColor bar = screen.pixelColor(w.statusBar()->mapToGlobal(QPoint(w.statusBar()->width() / 2, 2)));
    QVERIFY2(testsupport::contrast(gripColour, bar) < 1.1,
             qPrintable(QStringLiteral("%1 on %2").arg(gripColour.name(), bar.name())));
}

int runThemeScreenTests(int argc, char** argv)
{
    TestThemeScreens suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_themescreens.moc"
