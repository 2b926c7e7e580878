/*
 * Shows the editor's panels in a real window, grabs the X screen and compares single pixels with
 * the colours the panels were given. Both tests build the same PanelsWindow; screenPixel reads a
 * widget's point out of the grabbed image and distance says how far it is from the expected
 * colour. The second test opens the colour dialog from the palette, answers it while it blocks,
 * and follows the chosen colour back through the palette's signal. Without a real X server both
 * tests skip before they build a window.
 */
#include "testsupport/testselect.h"

#include "colordialoganswer.h"

#include "fendra/editor/alignpanel.h"
#include "fendra/editor/colorpalette.h"
#include "fendra/editor/gradienteditor.h"
#include "fendra/editor/stylepanel.h"
#include "fendra/editor/toolselector.h"

#include "fendra/document/textshape.h"

#include "glyphs/igualadorsimbolos.h"

#include "testsupport/modaldriver.h"
#include "testsupport/screenshot.h"

#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr const char* kNeedsX =
    "needs a real X server; the editor_x_panel_screenshots test runs it under xvfb-run";

// Takes the largest difference of the three channels, so a tolerance bounds each channel by
// itself: (255, 0, 0) against (250, 3, 0) gives 5, not 8. Alpha is ignored, as a screen pixel has
// none to compare.
int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// The panels laid out as the main window will: tools on the left, the align group on
// top, style and palette in a scroll area on the right.
struct PanelsWindow
{
    PanelsWindow()
    {
        filter = std::make_unique<orvane::IgualadorSimbolos>();
        qApp->installEventFilter(filter.get());

        auto* layout = new QHBoxLayout(&window);
        tools = new ToolSelector;
        layout->addWidget(tools);
        auto* middle = new QVBoxLayout;
        align = new AlignPanel;
        middle->addWidget(align);
        middle->addStretch(1);
        layout->addLayout(middle, 1);

        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setMinimumWidth(320);
        // A scroll area holds a single widget, so both panels go into one container and scroll
        // together.
        auto* container = new QWidget;
        auto* right = new QVBoxLayout(container);
        right->setContentsMargins(0, 0, 0, 0);
        style = new StylePanel;
        palette = new ColorPalette;
        right->addWidget(style);
        right->addWidget(palette);
        right->addStretch(1);
        scroll->setWidget(container);
        layout->addWidget(scroll);

        window.setWindowTitle(QStringLiteral("Fendra"));
        window.setGeometry(20, 20, 900, 960);
    }

    // Declared before the window, so it is destroyed after it: the filter stays installed until
    // the widgets are gone.
    std::unique_ptr<orvane::IgualadorSimbolos> filter;
    QWidget window;
    ToolSelector* tools = nullptr;
    AlignPanel* align = nullptr;
    StylePanel* style = nullptr;
    ColorPalette* palette = nullptr;
};

// Uses the global position as the image position unchanged, which holds only while the image
// starts at the screen's origin and has one image pixel per screen unit.
QColor screenPixel(const QImage& screen, const QWidget* widget, const QPoint& local)
{
    return screen.pixelColor(widget->mapToGlobal(local));
}

} // namespace

class TestPanelScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void panelsScreenshot();
    void colorDialogScreenshot();
};

void TestPanelScreenshots::panelsScreenshot()
{
    if (!testsupport::onRealXServer())
        QSKIP(kNeedsX);

    PanelsWindow w;
    ShapeStyle style;
    style.fillMode = FillLinearGradient;
    // Only the first stop is opaque, and it is the one whose colour the pixel checks read.
    style.gradientStops = {{0.0f, QColor(255, 0, 0)}, {0.5f, QColor(255, 235, 59, 160)},
                           {1.0f, QColor(0, 0, 255, 40)}};
    style.strokeColor = QColor(40, 60, 160);
    style.strokeWidth = 3.0f;
    style.opacity = 80.0f;
    style.shadow.enabled = true;
    style.shadow.color = QColor(90, 20, 120);
    w.style->setStyle(style);
    w.style->setTextControlsVisible(true);
    w.style->setTextProperties(TextShape::availableFamilies().value(0), 32.0, Qt::AlignHCenter);
    w.tools->setCurrentTool(Tool::Pencil);
    w.window.show();
    QVERIFY(testsupport::paintForScreenshot(&w.window));

    const QImage screen = testsupport::saveScreenshot(QStringLiteral("fendra-paneles.png"));
    QVERIFY(!screen.isNull());

    // What a user sees: the swatches' colours, the gradient's ends, the stroke button.
    auto* grid = w.palette->findChild<QGridLayout*>();
    QWidget* black = grid->itemAtPosition(0, 0)->widget();
    QWidget* red = grid->itemAtPosition(0, 4)->widget();
    QCOMPARE_LE(distance(screenPixel(screen, black, QPoint(12, 12)), Qt::black), 2);
    QCOMPARE_LE(distance(screenPixel(screen, red, QPoint(12, 12)), QColor(255, 0, 0)), 2);
    auto* editor = w.style->findChild<GradientEditor*>();
    QVERIFY(editor->isVisible());
    const QRectF bar = editor->barRect();
    // Three pixels inside the bar the gradient has already left pure red, hence the wider
    // tolerance. On a bar 300 pixels wide that is 2 % of the way to the middle stop, so green is
    // near 5.
    QCOMPARE_LE(distance(screenPixel(screen, editor, QPoint(int(bar.left()) + 3, int(bar.center().y()))),
                         QColor(255, 0, 0)), 24);
    // The handle of the first stop, filled with its colour.
    QCOMPARE_LE(distance(screenPixel(screen, editor, QPoint(int(bar.left()), int(bar.bottom()) + 11)),
                         QColor(255, 0, 0)), 40);
    // Picks the button by its place in the child order; a push button added ahead of it in the
    // panel shifts this index.
    QPushButton* strokeButton = w.style->findChildren<QPushButton*>().at(1);
    // The shape's opacity of 80 must not tint the button: it shows the plain stroke colour.
    QCOMPARE_LE(distance(screenPixel(screen, strokeButton, strokeButton->rect().center()),
                         QColor(40, 60, 160)), 2);
}

void TestPanelScreenshots::colorDialogScreenshot()
{
    if (!testsupport::onRealXServer())
        QSKIP(kNeedsX);

    PanelsWindow w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QSignalSpy picked(w.palette, &ColorPalette::colorPicked);

    // The lambda copies these pointers, so what it writes through them can be read here once the
    // dialog has closed.
    auto shot = std::make_shared<QImage>();
    auto title = std::make_shared<QString>();
    auto dialogRect = std::make_shared<QRect>();
    // Armed before the click, because the click does not return until the modal dialog closes. A
    // dialog of another kind is closed at once, and the empty title then fails the first check.
    testsupport::whenModalShown([=](QWidget* widget) {
        auto* dialog = qobject_cast<QColorDialog*>(widget);
        if (!dialog) {
            widget->close();
            return;
        }
        *title = dialog->windowTitle();
        // A half-transparent colour, so the last check also shows that alpha survives the way from
        // dialog to signal.
        dialog->setCurrentColor(QColor(0, 150, 136, 128));
        if (!testsupport::paintForScreenshot(dialog))
            return;
        *dialogRect = QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
        *shot = testsupport::saveScreenshot(QStringLiteral("fendra-color.png"));
        dialog->accept();
    });
    QTest::mouseClick(w.palette->findChild<QPushButton*>(), Qt::LeftButton);

    QCOMPARE(*title, QStringLiteral("Color libre"));
    QVERIFY(!shot->isNull());
    // A dialog placed wholly off the screen would leave an image that does not show it.
    QVERIFY(QRect(QPoint(0, 0), shot->size()).intersects(*dialogRect));
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).value<QColor>(), QColor(0, 150, 136, 128));
}

int runPanelScreenshotTests(int argc, char** argv)
{
    TestPanelScreenshots suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_panelscreenshots.moc"
