// What each theme shows a pupil on a real X server: where the keyboard focus is, text that
// reads against its background, and scroll bars without a light corner between them.
#include "windowfixture.h"

#include "zurel/app/mainwindow.h"
#include "zurel/theme/thememanager.h"
#include "zurel/app/transportcontrols.h"
#include "zurel/views/loopbrowser.h"
#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/pianorollgridview.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/trackarranger.h"
#include "zurel/views/trackheaderpanel.h"
#include "zurel/views/variationbutton.h"

#include "common/qtspanish.h"
#include "testsupport/pixelcontrast.h"
#include "testsupport/screenshot.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <functional>
#include <memory>

using namespace windowfixture;

namespace {

using Finder = std::function<QWidget*(MainWindow&)>;

} // namespace

Q_DECLARE_METATYPE(Finder)

class ThemeScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void focus_tabbedControl_showsARing_data();
    void focus_tabbedControl_showsARing();
    void text_rendered_readsOnItsBackground_data();
    void text_rendered_readsOnItsBackground();
    void scrollBars_dark_noLightCorner();
    void sidePanel_tab_reachesEveryControlAndNoArea();

private:
    std::unique_ptr<MainWindow> showInTheme(bool dark);

    std::unique_ptr<StagedResources> resources;
};

#define REQUIRE_X_SERVER()                                                                 \
    if (!testsupport::onRealXServer())                                                     \
    QSKIP("needs a real X server (app_x_theme)")

void ThemeScreensTest::initTestCase()
{
    if (!testsupport::onRealXServer())
        return;
    resources = std::make_unique<StagedResources>();
    QVERIFY(resources->isValid());
    QVERIFY(orvane::installQtSpanish(*qApp));
}

void ThemeScreensTest::cleanupTestCase()
{
    if (!resources)
        return;
    ThemeManager::instance()->setDark(false);
    delete qApp->findChild<QTranslator*>();
    resources.reset();
}

std::unique_ptr<MainWindow> ThemeScreensTest::showInTheme(bool dark)
{
    ThemeManager::instance()->setDark(dark);
    auto window = showWindow();
    if (window) {
        // Hover marks are not focus marks: the pointer rests on the status bar's hint.
        QCursor::setPos(window->mapToGlobal(QPoint(4, window->height() - 4)));
    }
    return window;
}

void ThemeScreensTest::focus_tabbedControl_showsARing_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Finder>("find");
    // Where the mark is drawn when not around the focused control itself: a grid marks
    // the focus of its owner inside its own edge.
    QTest::addColumn<Finder>("marked");
    const Finder ribbonCombo = [](MainWindow& window) {
        return testsupport::firstVisible<QComboBox>(window.findChild<TransportControls*>());
    };
    const Finder tempoSpin = [](MainWindow& window) {
        return testsupport::firstVisible<QSpinBox>(window.findChild<TransportControls*>(),
                                      [](QSpinBox* spin) { return spin->maximum() == 240; });
    };
    const Finder nameEdit = [](MainWindow& window) {
        return testsupport::firstVisible<QLineEdit>(window.trackPanel);
    };
    const Finder pushButton = [](MainWindow& window) {
        return testsupport::firstVisible<QPushButton>(window.trackPanel);
    };
    const Finder toolButton = [](MainWindow& window) {
        return testsupport::firstVisible<QToolButton>(window.trackPanel);
    };
    const Finder checkBox = [](MainWindow& window) {
        return testsupport::firstVisible<QCheckBox>(window.trackPanel);
    };
    const Finder slider = [](MainWindow& window) { return testsupport::firstVisible<QSlider>(window.trackPanel); };
    const Finder variationCard = [](MainWindow& window) {
        return testsupport::firstVisible<VariationButton>(&window);
    };
    const Finder modeSwitch = [](MainWindow& window) {
        return window.findChild<QWidget*>(QStringLiteral("toggle_modo"));
    };
    const Finder previewButton = [](MainWindow& window) {
        return testsupport::firstVisible<QToolButton>(window.loopBrowser, [](QToolButton* button) {
            return button->text() == QStringLiteral("▶");
        });
    };
    const Finder pianoRoll = [](MainWindow& window) { return window.pianoRoll; };
    const Finder pianoRollGrid = [](MainWindow& window) { return window.pianoRoll->view->viewport(); };
    const Finder arranger = [](MainWindow& window) { return window.arranger; };
    const Finder arrangerGrid = [](MainWindow& window) { return window.arranger->view->viewport(); };
    const Finder itself;
    for (const bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("%s combo box", theme) << dark << ribbonCombo << itself;
        QTest::addRow("%s spin box", theme) << dark << tempoSpin << itself;
        QTest::addRow("%s line edit", theme) << dark << nameEdit << itself;
        QTest::addRow("%s push button", theme) << dark << pushButton << itself;
        QTest::addRow("%s tool button", theme) << dark << toolButton << itself;
        QTest::addRow("%s check box", theme) << dark << checkBox << itself;
        QTest::addRow("%s slider", theme) << dark << slider << itself;
        QTest::addRow("%s variation card", theme) << dark << variationCard << itself;
        QTest::addRow("%s preview button", theme) << dark << previewButton << itself;
        QTest::addRow("%s mode switch", theme) << dark << modeSwitch << itself;
        QTest::addRow("%s piano roll", theme) << dark << pianoRoll << pianoRollGrid;
        QTest::addRow("%s arranger", theme) << dark << arranger << arrangerGrid;
    }
}

void ThemeScreensTest::focus_tabbedControl_showsARing()
{
    QFETCH(bool, dark);
    QFETCH(Finder, find);
    QFETCH(Finder, marked);
    REQUIRE_X_SERVER();
    const auto window = showInTheme(dark);
    QVERIFY(window);
    // The focus leaves the control while the window still lives: a field that loses it
    // commits its text to the window.
    const auto leave = qScopeGuard([&window] { window->setFocus(); });
    QWidget* target = find(*window);
    QVERIFY(target);
    const QSize markedSize = marked ? marked(*window)->size() : QSize();

    // Given the control as it looks while the focus is on the stop before it, when Tab
    // brings the focus to it, the screen shows a ring on it.
    QImage unfocused;
    QVERIFY(testsupport::tabTo(target, &unfocused));
    int changed = 0;
    const bool shown = QTest::qWaitFor([&] {
        return testsupport::showsFocusMark(unfocused, target, 0, &changed, markedSize);
    });
    const QString name = QStringLiteral("zurel-focus-%1.png")
                             .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(!testsupport::saveScreenshot(name).isNull());
    QVERIFY2(shown, qPrintable(QStringLiteral("%1: %2 pixels changed").arg(testsupport::describe(target)).arg(changed)));
}

void ThemeScreensTest::text_rendered_readsOnItsBackground_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Finder>("find");
    const Finder statusHint = [](MainWindow& window) {
        return testsupport::firstVisible<QLabel>(window.statusBar());
    };
    const Finder ribbonCaption = [](MainWindow& window) {
        return window.findChild<TransportControls*>()->findChild<QWidget*>(QStringLiteral("lbl_toolbar"));
    };
    const Finder panelLabel = [](MainWindow& window) {
        return testsupport::firstVisible<QLabel>(window.trackPanel,
                                    [](QLabel* label) { return !label->text().isEmpty(); });
    };
    const Finder pushButton = [](MainWindow& window) {
        return testsupport::firstVisible<QPushButton>(window.trackPanel);
    };
    const Finder modeSwitch = [](MainWindow& window) {
        return window.findChild<QWidget*>(QStringLiteral("toggle_modo"));
    };
    for (const bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("%s status bar hint", theme) << dark << statusHint;
        QTest::addRow("%s ribbon caption", theme) << dark << ribbonCaption;
        QTest::addRow("%s panel label", theme) << dark << panelLabel;
        QTest::addRow("%s push button", theme) << dark << pushButton;
        QTest::addRow("%s mode switch", theme) << dark << modeSwitch;
    }
}

void ThemeScreensTest::text_rendered_readsOnItsBackground()
{
    QFETCH(bool, dark);
    QFETCH(Finder, find);
    REQUIRE_X_SERVER();
    const auto window = showInTheme(dark);
    QVERIFY(window);
    QWidget* widget = find(*window);
    QVERIFY(widget);
    widget->window()->repaint();

    // The background is what the widget shows beside its text, at the left end of its
    // middle row (inside its border and radius); the text's stems reach its colour.
    const QImage shot = testsupport::grabOnScreen(widget);
    const QColor background = shot.pixelColor(4, shot.height() / 2);
    const double ratio = testsupport::strongestContrast(shot, background);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3").arg(testsupport::describe(widget))
                                          .arg(ratio, 0, 'f', 2).arg(background.name())));
}

void ThemeScreensTest::scrollBars_dark_noLightCorner()
{
    REQUIRE_X_SERVER();
    const auto window = showInTheme(true);
    QVERIFY(window);
    // Given the arranger with more lanes than it can show, both its scroll bars out,
    for (int i = 0; i < 10; ++i)
        clickCard(*window, QStringLiteral("Agregar"));
    auto* view = window->arranger->findChild<QGraphicsView*>();
    QVERIFY(view);
    QTRY_VERIFY(view->verticalScrollBar()->isVisible() && view->horizontalScrollBar()->isVisible());
    window->repaint();

    // the square between them is as dark as the window around it.
    const QImage shot = testsupport::saveScreenshot(QStringLiteral("zurel-scroll-corner-dark.png"));
    QVERIFY(!shot.isNull());
    const QScrollBar* vertical = view->verticalScrollBar();
    const QScrollBar* horizontal = view->horizontalScrollBar();
    const QRect corner(QPoint(vertical->mapToGlobal(QPoint(0, 0)).x(),
                              horizontal->mapToGlobal(QPoint(0, 0)).y()),
                       QSize(vertical->width(), horizontal->height()));
    QVERIFY(!corner.isEmpty());
    const QColor windowBackground(0x0F, 0x12, 0x08);
    for (int y = corner.top(); y <= corner.bottom(); ++y) {
        for (int x = corner.left(); x <= corner.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            QVERIFY2(testsupport::contrast(pixel, windowBackground) < 1.5,
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(pixel.name()).arg(x).arg(y)));
        }
    }
}

void ThemeScreensTest::sidePanel_tab_reachesEveryControlAndNoArea()
{
    REQUIRE_X_SERVER();
    const auto window = showInTheme(false);
    QVERIFY(window);
    // Given the side panel (the loop browser over the track inspector, in a scroll area)
    // and every control in it that Tab stops at,
    QScrollArea* side = nullptr;
    for (QWidget* parent = window->loopBrowser; parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent))
            side = area;
    }
    QVERIFY(side);
    const QList<QWidget*> controls = testsupport::tabControlsIn(side->widget());
    QVERIFY(controls.size() > 10);

    // when Tab goes round the window,
    const QList<QWidget*> stops = testsupport::tabChain(window.get());
    QVERIFY(!stops.isEmpty());

    // it stops at each of them and at no scroll area, which would show no mark.
    for (QWidget* control : std::as_const(controls))
        QVERIFY2(stops.contains(control), qPrintable(testsupport::describe(control)));
    for (QWidget* stop : stops)
        QVERIFY2(!qobject_cast<QScrollArea*>(stop), qPrintable(testsupport::describe(stop)));
}

static int runThemeScreensTests(int argc, char** argv)
{
    ThemeScreensTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}

ORVANE_REGISTER_SUITE(runThemeScreensTests);

#include "tst_themescreens.moc"
