/*
 * Drives a main window through its widgets and checks what should have followed: titles, labels,
 * sliders, theme and document values. Each test that needs a window builds its own WindowFixture,
 * acts on a control or makes one call, then reads the other widgets and the document back. Signal
 * spies count notifications where an update must not echo. Table-driven tests take their rows from
 * the slot with the same name plus _data, which Qt Test runs first. Application-wide state, such
 * as translators, outlives a single test, so a test that changes it has to put it back.
 */
#include "windowfixture.h"

#include "testsupport/testselect.h"

#include "fendra/editor/colorpalette.h"
#include "common/qtspanish.h"
#include "fendra/editor/qmain.h"
#include "fendra/editor/stylepanel.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/localstorageprovider.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/undostack.h"
#include "fendra/document/vectordocument.h"

#include "platform/platform.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void freshWindow_showsTheStartState();
    void projectIdFromArguments_takesOnlyTheExactOption_data();
    void projectIdFromArguments_takesOnlyTheExactOption();
    void openProjectById_opensOneSegmentIdsOnly();
    void themeSwitch_twiceReturnsToDark();
    void zoomPreset_movesSliderWithoutSecondZoom();
    void referenceSlider_setsOpacitySilently();
    void referenceSync_showsStoredOpacity_data();
    void referenceSync_showsStoredOpacity();
    void shapeCount_namesTheSelection();
    void paletteStroke_reachesSelectedShapes();
    void qtSpanish_standardButtonsReadAceptar();
};

void TestMainWindow::freshWindow_showsTheStartState()
{
    WindowFixture f;
    MainWindow& w = *f.window;

    // 1280 x 820 where the screen holds it; the test platform's screen is smaller, which
    // the window screens' own test covers
    const QSize screen = w.screen()->availableGeometry().size();
    if (screen.width() >= 1280 && screen.height() >= 820)
        QCOMPARE(w.size(), QSize(1280, 820));
    QCOMPARE(w.windowTitle(), QStringLiteral("Sin título — Fendra"));
    QVERIFY(w.darkTheme);
    QVERIFY(w.canvas->isDarkTheme());
    // The sheet sits on the application, not on the window. This colour marks the dark sheet;
    // themeSwitch_twiceReturnsToDark looks for #D9EDEF once the window is light.
    QVERIFY(qApp->styleSheet().contains(QLatin1String("#061518")));
    // The title bar request is recorded outside the window, so the pointer ties it to this window
    // before the flag is read.
    QCOMPARE(orvane::platform::lastDarkTitleBarWindow(), &w);
    QVERIFY(orvane::platform::lastDarkTitleBarRequest());
    QCOMPARE(w.savedStateLabel->text(), QStringLiteral("Guardado"));
    QCOMPARE(w.shapeCountLabel->text(), QStringLiteral("Formas: 0"));
    QCOMPARE(w.zoomSlider->value(), 100);
    QCOMPARE(w.zoomPresetButton->text(), QStringLiteral("100%"));
    QCOMPARE(w.referenceOpacitySlider->value(), 35);
    QVERIFY(w.referenceVisibleButton->isChecked());
    QVERIFY(!w.undoAction->isEnabled());
    QVERIFY(!w.redoAction->isEnabled());
    QVERIFY(!w.undoButton->isEnabled());
    QVERIFY(!w.redoButton->isEnabled());
    // QVERIFY leaves the test on failure, so a missing entry stops here instead of being
    // dereferenced on the next line.
    QVERIFY(f.action(QStringLiteral("&Grilla")));
    QVERIFY(!f.action(QStringLiteral("&Grilla"))->isChecked());
    QVERIFY(w.darkModeAction->isChecked());
    // The button names the mode in force, not the one a click would lead to.
    QCOMPARE(w.themeToggleButton->text(), QStringLiteral("☾ Modo oscuro"));
    QVERIFY(w.projectId.isEmpty());
    // A fresh stack already holds one entry while undo and redo are both disabled, so a count of 1
    // means there is nothing to undo.
    QCOMPARE(w.undoStack->count(), 1);
}

void TestMainWindow::projectIdFromArguments_takesOnlyTheExactOption_data()
{
    // Column names and types must match the QFETCH lines of the test, which look the values up by
    // variable name.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("id");
    QTest::newRow("option and id") << QStringList{"fendra", "--proyecto", "abc"} << "abc";
    // With the option last there is no argument after it to take, so the id comes out empty; the
    // "abc" before it does not count.
    QTest::newRow("trailing option") << QStringList{"fendra", "abc", "--proyecto"} << "";
    QTest::newRow("upper case") << QStringList{"fendra", "--PROYECTO", "abc"} << "";
    // Both "a" and "b" follow an option here; the first match wins, so the result is "a".
    QTest::newRow("first occurrence") << QStringList{"fendra", "--proyecto", "a", "--proyecto", "b"} << "a";
    QTest::newRow("other arguments ignored") << QStringList{"fendra", "-x", "abc"} << "";
}

void TestMainWindow::projectIdFromArguments_takesOnlyTheExactOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, id);
    QCOMPARE(projectIdFromArguments(arguments), id);
}

void TestMainWindow::openProjectById_opensOneSegmentIdsOnly()
{
    // Given a stored project "abc" and a project folder beside the store's root
    LocalStorageProvider store;
    QJsonObject project;
    project.insert(QStringLiteral("projectName"), QStringLiteral("Casa"));
    QVERIFY(store.saveProject(QStringLiteral("abc"), project, QImage(), QImage()));
    // This store's root is the parent of the first one's, so its project "x" is the folder that
    // "../x" would reach. The refusal below therefore comes from the form of the id and not from a
    // missing project.
    LocalStorageProvider beside(store.root + QStringLiteral("/.."));
    QVERIFY(beside.saveProject(QStringLiteral("x"), project, QImage(), QImage()));

    // When the window opens them by id
    WindowFixture f;
    QVERIFY(f.window->openProjectById(QStringLiteral("abc")));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Casa — Fendra"));

    // A second window is needed because the first now shows "Casa", and the refusal has to leave
    // an unopened drawing as it was.
    WindowFixture g;
    // The answer has to be set up before the call: the warning is modal and blocks openProjectById
    // until something presses OK.
    const auto seen = answerModal(clickButton(QMessageBox::Ok));
    QVERIFY(!g.window->openProjectById(QStringLiteral("../x")));

    // Then "../x" is refused with the Part's warning and the blank drawing stays
    QVERIFY(seen->shown);
    QCOMPARE(seen->title, QStringLiteral("Fendra"));
    QCOMPARE(seen->text, QStringLiteral("No se pudo abrir el proyecto."));
    QCOMPARE(g.window->windowTitle(), QStringLiteral("Sin título — Fendra"));
    QVERIFY(g.window->projectId.isEmpty());
}

void TestMainWindow::themeSwitch_twiceReturnsToDark()
{
    WindowFixture f;
    MainWindow& w = *f.window;

    w.themeToggleButton->click();
    QVERIFY(!w.darkTheme);
    QCOMPARE(w.themeToggleButton->text(), QStringLiteral("☀ Modo claro"));
    QVERIFY(!w.darkModeAction->isChecked());
    QVERIFY(!orvane::platform::lastDarkTitleBarRequest());
    QVERIFY(!w.canvas->isDarkTheme());
    QVERIFY(qApp->styleSheet().contains(QLatin1String("#D9EDEF")));

    w.themeToggleButton->click();
    QVERIFY(w.darkTheme);
    QCOMPARE(w.themeToggleButton->text(), QStringLiteral("☾ Modo oscuro"));
    QVERIFY(w.darkModeAction->isChecked());
    QVERIFY(orvane::platform::lastDarkTitleBarRequest());
    QVERIFY(qApp->styleSheet().contains(QLatin1String("#061518")));

    // The menu entry switches too
    w.darkModeAction->trigger();
    QVERIFY(!w.darkTheme);
    // Triggering a checkable action flips its mark before its handlers run. An unchecked entry
    // here also shows that the theme switch did not flip it a second time.
    QVERIFY(!w.darkModeAction->isChecked());
}

void TestMainWindow::zoomPreset_movesSliderWithoutSecondZoom()
{
    WindowFixture f;
    MainWindow& w = *f.window;
    QAction* preset = nullptr;
    // The preset is found by its text, and the null check after the loop keeps a renamed entry
    // from being triggered through a null pointer.
    for (QAction* entry : w.zoomPresetButton->menu()->actions()) {
        if (entry->text() == QLatin1String("150%"))
            preset = entry;
    }
    QVERIFY(preset);
    QSignalSpy zooms(w.canvas, &VectorCanvas::zoomChanged);
    QSignalSpy sliderMoves(w.zoomSlider, &QSlider::valueChanged);

    preset->trigger();

    // One notification means that updating the slider did not come back as another zoom.
    QCOMPARE(zooms.size(), 1);
    QCOMPARE(zooms.at(0).at(0).toInt(), 150);
    // The slider reads 150 yet reported no change, so it was moved with its signals held back. The
    // spy would have counted an ordinary setValue from 100 to 150.
    QCOMPARE(sliderMoves.size(), 0);
    QCOMPARE(w.zoomSlider->value(), 150);
    QCOMPARE(w.zoomPresetButton->text(), QStringLiteral("150%"));
    // 150% is a scale of 1.5; the tolerance absorbs floating-point error in the view's transform.
    QVERIFY(qAbs(w.canvas->viewScale() - 1.5) < 1e-6);
}

void TestMainWindow::referenceSlider_setsOpacitySilently()
{
    WindowFixture f;
    QSignalSpy changes(f.window->document, &VectorDocument::referenceChanged);

    f.window->referenceOpacitySlider->setValue(42);

    // The slider counts in hundredths: 42 becomes 0.42 in the document. QCOMPARE compares doubles
    // with a small relative tolerance.
    QCOMPARE(f.window->document->referenceOpacity(), 0.42);
    QCOMPARE(changes.size(), 0);

    // A fresh window has the button checked, so one click hides the reference, again without a
    // referenceChanged.
    f.window->referenceVisibleButton->click();
    QVERIFY(!f.window->document->referenceVisible());
    QCOMPARE(changes.size(), 0);
}

void TestMainWindow::referenceSync_showsStoredOpacity_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("slider");
    // In doubles 0.29 * 100 is 28.999999999999996, so a plain cast to int would show 28. The row
    // demands 29.
    QTest::newRow("0.29 stays 29") << 0.29 << 29;
    // 0.375 is exact in binary and gives 37.5; rounding to nearest would show 38, so this row pins
    // truncation.
    QTest::newRow("0.375 truncates to 37") << 0.375 << 37;
    // 57 lies beyond the slider's upper end, so the slider stops at 50.
    QTest::newRow("0.57 stays 57, shown clamped") << 0.57 << 50;
    QTest::newRow("0.2") << 0.2 << 20;
}

void TestMainWindow::referenceSync_showsStoredOpacity()
{
    QFETCH(double, opacity);
    QFETCH(int, slider);
    WindowFixture f;
    // Starting from the document's own JSON keeps the drawing complete; just the two reference
    // keys are replaced.
    QJsonObject drawing = f.window->document->toJson();
    drawing.insert(QStringLiteral("referenceOpacity"), opacity);
    drawing.insert(QStringLiteral("referenceVisible"), false);

    // The load goes to the document and not through the window, so the widgets can only be right
    // if they follow the document.
    f.window->document->loadFromJson(drawing);

    QCOMPARE(f.window->referenceOpacitySlider->value(), slider);
    QVERIFY(!f.window->referenceVisibleButton->isChecked());
    // The document keeps its own value until the slider is moved
    QCOMPARE(f.window->document->referenceOpacity(), opacity);
}

void TestMainWindow::shapeCount_namesTheSelection()
{
    WindowFixture f;
    PathShape* a = f.addRectangle(QRectF(10, 10, 50, 50));
    PathShape* b = f.addRectangle(QRectF(100, 10, 50, 50));
    // The third shape stays unselected so that the total and the selected count differ: 3 against
    // 2.
    f.addRectangle(QRectF(200, 10, 50, 50));

    f.select({a, b});
    QCOMPARE(f.window->shapeCountLabel->text(), QStringLiteral("Formas: 3 · Selec.: 2"));
    // An empty selection drops the whole suffix instead of showing a zero.
    f.select({});
    QCOMPARE(f.window->shapeCountLabel->text(), QStringLiteral("Formas: 3"));
}

void TestMainWindow::paletteStroke_reachesSelectedShapes()
{
    WindowFixture f;
    PathShape* a = f.addRectangle(QRectF(10, 10, 50, 50));
    f.select({a});
    // The fill is kept from before the pick, to show that a stroke colour changes nothing but the
    // stroke.
    const QColor fill = a->style().fillColor;

    // Emitting the palette's signal replaces a click on a colour and exercises the window's
    // connection directly.
    emit f.window->colorPalette->colorPicked(QColor(200, 10, 20), ColorTarget::Stroke);

    QCOMPARE(a->style().strokeColor, QColor(200, 10, 20));
    QCOMPARE(a->style().fillColor, fill);
    QCOMPARE(f.window->stylePanel->style().strokeColor, QColor(200, 10, 20));
    QVERIFY(f.window->dirty);
}

void TestMainWindow::qtSpanish_standardButtonsReadAceptar()
{
    // The translators must be in place before the box is built, since its standard buttons get
    // their text when they are created.
    QVERIFY(orvane::installQtSpanish(*qApp));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Fendra"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    const QString ok = box.button(QMessageBox::Ok)->text();
    const QString cancel = box.button(QMessageBox::Cancel)->text();
    // Clean-up comes before the comparisons because a failing QCOMPARE returns at once and would
    // leave later tests in Spanish. The two texts were copied while the translation was active,
    // and findChildren returns its own list, so deleting inside the loop does not disturb it.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QCOMPARE(ok, QStringLiteral("Aceptar"));
    QCOMPARE(cancel, QStringLiteral("Cancelar"));
}

// The suite lives on the stack for the length of the run, and the runner's result is handed back
// to the caller.
int runMainWindowTests(int argc, char** argv)
{
    TestMainWindow suite;
    return testsupport::execOwnTests(&suite, argc, argv);
}

#include "tst_mainwindow.moc"
