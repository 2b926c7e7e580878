// What a user must be able to see of the window in both themes: check boxes and radio
// buttons, whole captions, spin-box arrows, the whole window on a small screen and the
// theme chosen last time. On a real X server the checks look at the screen and save it;
// elsewhere at the window's own rendering.
#include "windowfixture.h"

#include "testsupport/screencolors.h"
#include "testsupport/screenshot.h"
#include "testsupport/testselect.h"

#include "fendra/editor/toolselector.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/localstorageprovider.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include "testsupport/mouseinput.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

QString themeName(bool dark)
{
    return dark ? QStringLiteral("oscuro") : QStringLiteral("claro");
}

void useTheme(MainWindow& w, bool dark)
{
    if (w.darkTheme != dark)
        w.toggleTheme();
}

// The status bar's own background, in the middle where no widget sits.
QRect statusBarPatch(const MainWindow& w)
{
    return QRect(w.statusBar()->width() / 2, 2, 6, 6);
}

bool showsTheme(const testsupport::Shot& shot, const MainWindow& w, bool dark)
{
    const QColor statusBar = dark ? QColor("#0A1E22") : QColor("#00838F");
    return testsupport::pixelsNear(shot.image, shot.areaOf(w.statusBar(), statusBarPatch(w)), statusBar, 3) > 0;
}

// What the user sees once the window shows its current theme (after a switch the screen
// follows only when the window has repainted); null when it never does.
testsupport::Shot themedShot(MainWindow& w, const QString& name)
{
    testsupport::Shot shot;
    if (!QTest::qWaitFor([&] {
            shot = testsupport::shotOf(&w, name);
            return showsTheme(shot, w, w.darkTheme);
        }))
        return {};
    return shot;
}

template <typename T>
T* childWithText(QWidget* parent, const QString& text)
{
    for (T* child : parent->findChildren<T*>()) {
        if (child->text() == text)
            return child;
    }
    return nullptr;
}

// The highest contrast of an unticked box's indicator against the background just right
// of it, in the gap before its text.
double indicatorContrast(const testsupport::Shot& shot, QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool radio = qobject_cast<QRadioButton*>(button);
    const QRect indicator = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    const QColor background =
        shot.image.pixelColor(shot.pointOf(button, QPoint(indicator.right() + 3, indicator.center().y())));
    return testsupport::highestContrast(shot.image, shot.areaOf(button, indicator), background);
}

} // namespace

class TestWindowScreens : public QObject
{
    Q_OBJECT

private slots:
    void uncheckedIndicators_standOutFromTheirBackground_data();
    void uncheckedIndicators_standOutFromTheirBackground();
    void captions_fitTheirText_data();
    void captions_fitTheirText();
    void spinBoxes_drawTheirArrows_data();
    void spinBoxes_drawTheirArrows();
    void window_fitsTheScreensFreeArea();
    void themeChoice_showsOnTheNextStart_data();
    void themeChoice_showsOnTheNextStart();
    void canvas_showsTypedEmojiInColour();
};

void TestWindowScreens::uncheckedIndicators_standOutFromTheirBackground_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("text");
    for (bool dark : {true, false}) {
        QTest::addRow("shadow check box, %s", qPrintable(themeName(dark))) << dark << "Sombra proyectada";
        QTest::addRow("stroke radio button, %s", qPrintable(themeName(dark))) << dark << "Contorno";
    }
}

void TestWindowScreens::uncheckedIndicators_standOutFromTheirBackground()
{
    QFETCH(bool, dark);
    QFETCH(QString, text);
    WindowFixture f;
    MainWindow& w = *f.window;
    useTheme(w, dark);
    QAbstractButton* button = childWithText<QCheckBox>(&w, text);
    if (!button)
        button = childWithText<QRadioButton>(&w, text);
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QVERIFY(!button->isChecked());

    const testsupport::Shot shot =
        themedShot(w, QStringLiteral("fendra-casillas-%1.png").arg(themeName(dark)));
    QVERIFY(!shot.image.isNull());
    const double contrast = indicatorContrast(shot, button);
    QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("contrast %1").arg(contrast)));
}

void TestWindowScreens::captions_fitTheirText_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestWindowScreens::captions_fitTheirText()
{
    QFETCH(bool, dark);
    WindowFixture f;
    MainWindow& w = *f.window;
    useTheme(w, dark);
    QVERIFY(!themedShot(w, QStringLiteral("fendra-leyendas-%1.png").arg(themeName(dark))).image.isNull());

    // Every caption a user can see, the tool selector's among them
    int toolCaptions = 0;
    for (QLabel* label : w.findChildren<QLabel*>(QStringLiteral("lbl_toolbar"))) {
        if (!label->isVisible())
            continue;
        const int needed = int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text())));
        QVERIFY2(label->contentsRect().width() >= needed,
                 qPrintable(QStringLiteral("«%1»: %2 px for %3").arg(label->text())
                                .arg(label->contentsRect().width()).arg(needed)));
        toolCaptions += w.toolSelector->isAncestorOf(label) ? 1 : 0;
    }
    QVERIFY(toolCaptions >= 8);
}

void TestWindowScreens::spinBoxes_drawTheirArrows_data()
{
    captions_fitTheirText_data();
}

void TestWindowScreens::spinBoxes_drawTheirArrows()
{
    QFETCH(bool, dark);
    WindowFixture f;
    MainWindow& w = *f.window;
    useTheme(w, dark);
    // The polygon sides (a QSpinBox) and the stroke width (a QDoubleSpinBox)
    QAbstractSpinBox* sides = w.toolSelector->findChild<QSpinBox*>();
    QAbstractSpinBox* width = nullptr;
    for (QDoubleSpinBox* box : w.findChildren<QDoubleSpinBox*>()) {
        if (box->toolTip() == QStringLiteral("Grosor 0 = sin contorno"))
            width = box;
    }
    QVERIFY(sides && width);

    const testsupport::Shot shot =
        themedShot(w, QStringLiteral("fendra-flechas-%1.png").arg(themeName(dark)));
    QVERIFY(!shot.image.isNull());
    for (QAbstractSpinBox* box : {sides, width}) {
        QVERIFY(box->isVisible());
        const QColor arrow = box->palette().color(QPalette::Text);
        for (bool up : {true, false}) {
            const int pixels = testsupport::pixelsNear(
                shot.image, shot.areaOf(box, testsupport::spinBoxArrowArea(box, up)), arrow);
            QVERIFY2(pixels >= 10,
                         qPrintable(QStringLiteral("%1 %2: %3 pixels of %4")
                                        .arg(QLatin1String(box->metaObject()->className()),
                                             up ? QStringLiteral("up") : QStringLiteral("down"))
                                        .arg(pixels)
                                        .arg(arrow.name())));
        }
    }
}

void TestWindowScreens::window_fitsTheScreensFreeArea()
{
    WindowFixture f;
    MainWindow& w = *f.window;
    const QRect area = w.screen()->availableGeometry();

    QTRY_VERIFY2(area.contains(w.frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                .arg(w.frameGeometry().x()).arg(w.frameGeometry().y())
                                .arg(w.frameGeometry().width()).arg(w.frameGeometry().height())
                                .arg(area.width()).arg(area.height())));
    if (area.width() >= 1280 && area.height() >= 820)
        QCOMPARE(w.size(), QSize(1280, 820));

    // The status bar is on the screen, its "Guardado" readable
    QStatusBar* bar = w.statusBar();
    QVERIFY(area.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));
    const QString name = QStringLiteral("fendra-pantalla-%1x%2.png").arg(area.width()).arg(area.height());
    const QColor text = w.savedStateLabel->palette().color(QPalette::WindowText);
    const testsupport::Shot shot = themedShot(w, name);
    QVERIFY(!shot.image.isNull());
    QVERIFY(testsupport::pixelsNear(shot.image, shot.areaOf(w.savedStateLabel, w.savedStateLabel->rect()),
                                    text, 24) > 0);
}

void TestWindowScreens::themeChoice_showsOnTheNextStart_data()
{
    QTest::addColumn<int>("switches");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light chosen") << 1 << false;
    QTest::newRow("back to dark") << 2 << true;
}

void TestWindowScreens::themeChoice_showsOnTheNextStart()
{
    QFETCH(int, switches);
    QFETCH(bool, dark);
    // Given a run in which the user switched the theme, then quit
    {
        WindowFixture f;
        for (int i = 0; i < switches; ++i)
            f.window->themeToggleButton->click();
    }

    // When the editor starts again
    MainWindow w(WindowFixture::suiteStore());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Then it shows the theme chosen last
    QCOMPARE(w.darkTheme, dark);
    QCOMPARE(w.darkModeAction->isChecked(), dark);
    QCOMPARE(w.themeToggleButton->text(), dark ? QStringLiteral("☾ Modo oscuro") : QStringLiteral("☀ Modo claro"));
    // and the screen shows it (themedShot awaits the status bar of w.darkTheme, checked above)
    QVERIFY(!themedShot(w, QStringLiteral("fendra-tema-recordado-%1.png").arg(themeName(dark))).image.isNull());
    WindowFixture::forgetSavedTheme();
}

void TestWindowScreens::canvas_showsTypedEmojiInColour()
{
    WindowFixture f;
    MainWindow& w = *f.window;
    // Given black as the fill for new shapes (the first swatch), so only an emoji has colour
    QWidget* black = nullptr;
    for (QWidget* swatch : w.findChildren<QWidget*>()) {
        if (!black && swatch->toolTip().startsWith(QStringLiteral("Click: aplicar")))
            black = swatch;
    }
    QVERIFY(black);
    testsupport::click(black, QPoint(12, 12));

    // When the user writes "Hola 😀" with the text tool in the middle of the canvas
    QToolButton* tool = f.toolButton(QStringLiteral("Texto"));
    QVERIFY(tool);
    tool->click();
    const auto typed = answerModal([](QWidget* dialog) {
        auto* editor = dialog->findChild<QPlainTextEdit*>();
        QVERIFY(editor);
        editor->setPlainText(QStringLiteral("Hola 😀"));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QWidget* viewport = w.canvas->viewport();
    const QPoint middle(viewport->width() / 3, viewport->height() / 2);
    testsupport::click(viewport, middle);
    QVERIFY(typed->shown);
    QCOMPARE(w.document->shapes().size(), 1);
    auto* text = dynamic_cast<TextShape*>(w.document->shapes().first());
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Hola 😀"));

    // Then the canvas shows the emoji in colour beside the black word
    const QFontMetricsF metrics(text->font());
    const double split = metrics.horizontalAdvance(QStringLiteral("Hola "));
    const QRectF box = text->contentBounds();
    const auto onViewport = [&](const QRectF& itemRect) {
        return w.canvas->mapFromScene(text->sceneTransform().mapRect(itemRect)).boundingRect();
    };
    const QRect emojiSide = onViewport(QRectF(QPointF(split, box.top()), box.bottomRight()));
    const QRect wordSide = onViewport(QRectF(box.topLeft(), QPointF(split - 1, box.bottom())));
    // (the screen follows once the canvas has repainted the new text)
    testsupport::Shot shot;
    int emojiPixels = 0;
    QTRY_VERIFY2((shot = testsupport::shotOf(&w, QStringLiteral("fendra-emoji-lienzo.png")),
                  emojiPixels = testsupport::colourfulPixels(shot.image, shot.areaOf(viewport, emojiSide)))
                     > 100,
                 qPrintable(QString::number(emojiPixels)));
    QCOMPARE(testsupport::colourfulPixels(shot.image, shot.areaOf(viewport, wordSide)), 0);
}

int runWindowScreenTests(int argc, char** argv)
{
    TestWindowScreens suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_windowscreens.moc"
