/*
 * Photographs the main window in both themes and its dialogs on a real X server, then checks
 * sampled pixels, glyph buttons and dialog titles. The glyph filter and the Spanish translation go
 * onto the application before the first window exists and come off after the last test. The dialog
 * test sets up an answer first and then calls the window method that blocks in the dialog; the
 * answer takes the picture and closes the dialog, and its findings come back through shared
 * pointers. Without a real X server both tests skip.
 */
#include "windowfixture.h"

#include "testsupport/filedialogdriver.h"
#include "testsupport/screenshot.h"
#include "testsupport/testselect.h"

#include "common/qtspanish.h"
#include "fendra/editor/drawingtheme.h"
#include "fendra/editor/qmain.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/vectordocument.h"

#include "glyphs/igualadorsimbolos.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <functional>

namespace {

const char* const kNeedsX =
    "needs a real X server; the fendra_x_window_screenshots test runs it under xvfb-run";

// Screen pixel of a scene point of the canvas.
QColor canvasPixel(const QImage& screen, MainWindow& w, const QPointF& scenePos)
{
    // mapFromScene yields viewport coordinates, so the viewport has to do the global mapping; the
    // canvas itself could be off by its frame. The result indexes the image directly, which needs
    // a picture of the whole screen from 0,0 with one image pixel per logical pixel.
    const QPoint global = w.canvas->viewport()->mapToGlobal(w.canvas->mapFromScene(scenePos));
    return screen.pixelColor(global);
}

// Allows a difference of 3 per channel: 100 matches 103 but not 104. Alpha is not compared.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3
           && qAbs(a.blue() - b.blue()) <= 3;
}

} // namespace

class TestMainWindowScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowScreenshot();
    void dialogScreenshots_data();
    void dialogScreenshots();

private:
    // Created in initTestCase and deleted in cleanupTestCase, so one filter serves all the windows
    // of the suite.
    orvane::IgualadorSimbolos* glyphFilter = nullptr;
};

void TestMainWindowScreenshots::initTestCase()
{
    glyphFilter = new orvane::IgualadorSimbolos(qApp);
    // The filter must be on the application before a window is shown, because showing is when it
    // sizes the glyphs.
    qApp->installEventFilter(glyphFilter);
    // As the program starts: Qt's own dialogs in Spanish
    if (testsupport::onRealXServer())
        QVERIFY(orvane::installQtSpanish(*qApp));
}

void TestMainWindowScreenshots::cleanupTestCase()
{
    // Destroying a QObject also takes it off its parent and off the objects it filters, so no
    // removeEventFilter is needed.
    delete glyphFilter;
    for (QTranslator* translator : qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void TestMainWindowScreenshots::windowScreenshot()
{
    if (!testsupport::onRealXServer())
        QSKIP(kNeedsX);
    WindowFixture f;
    MainWindow& w = *f.window;
    // Without its frame the window reaches to about 1320 x 860, so the screen must be larger than
    // that for the sampled points to lie on it.
    w.move(40, 40);
    QCOMPARE(w.size(), QSize(1280, 820));

    for (bool dark : {true, false}) {
        // Toggles only on a mismatch, so the loop does not depend on the starting theme. A window
        // that starts dark is toggled once, before the second picture.
        if (w.darkTheme != dark)
            w.toggleTheme();
        QVERIFY(testsupport::paintForScreenshot(&w));
        const QImage screen = testsupport::saveScreenshot(
            dark ? QStringLiteral("fendra-ventana-oscura.png") : QStringLiteral("fendra-ventana-clara.png"));
        QVERIFY(!screen.isNull());
        const drawingtheme::CanvasColors colors = drawingtheme::canvasColors(dark);
        // Two samples tell the surfaces apart: scene point 400,300 lies on the artboard, while 3
        // pixels from the viewport's left edge at half height is the background around it.
        const QColor artboard = canvasPixel(screen, w, QPointF(400, 300));
        const QPoint edge = w.canvas->viewport()->mapToGlobal(QPoint(3, w.canvas->viewport()->height() / 2));
        const QColor background = screen.pixelColor(edge);
        QVERIFY2(near(artboard, colors.artboard), qPrintable(artboard.name()));
        QVERIFY2(near(background, colors.background), qPrintable(background.name()));
    }

    // The glyph filter sized the glyph buttons when the window was shown (a glyph already
    // right at the sheet's size keeps no size of its own)
    QList<QToolButton*> glyphs;
    for (QToolButton* button : w.findChildren<QToolButton*>()) {
        if (button->objectName() == QLatin1String("btn_toolbar"))
            glyphs.append(button);
    }
    QCOMPARE(glyphs.size(), 12 + 6 + 8); // toolbar, align panel, tool selector
    int ownSize = 0;
    for (QToolButton* button : glyphs)
        ownSize += button->styleSheet().contains(QLatin1String("font-size")) ? 1 : 0;
    // Half of 26 is 13, so at least 14 buttons must carry a size of their own.
    QVERIFY(ownSize > glyphs.size() / 2);
    // One card per group: the align panel brings its own
    int alignCards = 0;
    for (QFrame* frame : w.findChildren<QFrame*>()) {
        if (frame->objectName() == QLatin1String("g_alinear"))
            ++alignCards;
    }
    QCOMPARE(alignCards, 1);
}

void TestMainWindowScreenshots::dialogScreenshots_data()
{
    // The name picks the branch in the test and also becomes part of the picture's file name, so
    // changing one here means changing the matching comparison there.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("new") << "nuevo-proyecto" << "Nuevo proyecto";
    QTest::newRow("save") << "guardar-proyecto" << "Guardar proyecto";
    QTest::newRow("artboard") << "tamano-artboard" << "Tamaño del artboard";
    QTest::newRow("custom") << "tamano-personalizado" << "Tamaño personalizado";
    QTest::newRow("svg") << "exportar-svg" << "Exportar SVG";
    QTest::newRow("png") << "exportar-png" << "Exportar PNG";
    // The scale dialog has the same title as the PNG file dialog, so the title check cannot tell
    // these two rows apart.
    QTest::newRow("scale") << "escala-png" << "Exportar PNG";
    QTest::newRow("warning") << "aviso" << "Fendra";
}

void TestMainWindowScreenshots::dialogScreenshots()
{
    if (!testsupport::onRealXServer())
        QSKIP(kNeedsX);
    QFETCH(QString, name);
    QFETCH(QString, title);
    QTemporaryDir dir;
    WindowFixture f;
    MainWindow& w = *f.window;
    w.move(40, 40);
    QVERIFY(testsupport::paintForScreenshot(&w));

    // The lambdas capture by value, so they hand the picture and the title back through these
    // shared pointers.
    auto shot = std::make_shared<QImage>();
    auto seenTitle = std::make_shared<QString>();
    // A failing QVERIFY in here leaves just the lambda. The dialog is still closed by the caller,
    // and the missing picture fails the null check at the end of the test.
    auto grab = [=](QWidget* dialog) {
        // A file dialog fills its list after it opens; waiting keeps a half-filled one out of the
        // picture.
        QVERIFY(testsupport::waitUntilFolderListed(dialog));
        QVERIFY(testsupport::paintForScreenshot(dialog));
        *seenTitle = dialog->windowTitle();
        *shot = testsupport::saveScreenshot(QStringLiteral("fendra-%1.png").arg(name));
    };
    auto grabThenReject = [=](QWidget* dialog) {
        grab(dialog);
        rejectDialog()(dialog);
    };

    if (name == QLatin1String("nuevo-proyecto")) {
        answerModal(grabThenReject);
        w.newProject();
    } else if (name == QLatin1String("guardar-proyecto")) {
        answerModal(grabThenReject);
        w.saveProject();
    } else if (name == QLatin1String("tamano-artboard")) {
        answerModal(grabThenReject);
        w.chooseArtboardSize();
    } else if (name == QLatin1String("tamano-personalizado")) {
        // Two dialogs in a row: choosing "Personalizado…" in the first leads to the custom size
        // dialog, whose answer is set up by the follow-up.
        answerModal(acceptText(QStringLiteral("Personalizado…")), [=] { answerModal(grabThenReject); });
        w.chooseArtboardSize();
    } else if (name == QLatin1String("exportar-svg")) {
        answerModal(grabThenReject);
        w.exportSvg();
    } else if (name == QLatin1String("exportar-png")) {
        answerModal(grabThenReject);
        w.exportPng();
    } else if (name == QLatin1String("escala-png")) {
        // The file dialog needs a path before the scale dialog can appear. The scale dialog is
        // then photographed and rejected.
        testsupport::answerFileDialog(dir.filePath(QStringLiteral("a.png")), [=] { answerModal(grabThenReject); });
        w.exportPng();
    } else {
        // The folder "falta" is never created in the temporary directory, so the export cannot
        // write there and the warning appears. It is closed with its OK button instead of being
        // rejected.
        testsupport::answerFileDialog(dir.filePath(QStringLiteral("falta/a.svg")), [=] {
            answerModal([=](QWidget* dialog) {
                grab(dialog);
                clickButton(QMessageBox::Ok)(dialog);
            });
        });
        w.exportSvg();
    }

    // A null picture means that the dialog never appeared or could not be photographed, so this is
    // checked before the title.
    QVERIFY(!shot->isNull());
    QCOMPARE(*seenTitle, title);
}

int runMainWindowScreenshotTests(int argc, char** argv)
{
    TestMainWindowScreenshots suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_mainwindowscreenshots.moc"
