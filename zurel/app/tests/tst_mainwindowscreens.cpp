// What a user sees of the window, on a real X server: each theme and each dialog over it.
#include "windowfixture.h"

#include "zurel/app/localstorageprovider.h"
#include "zurel/app/mainwindow.h"
#include "zurel/app/projectstorageprovider.h"
#include "zurel/app/startup.h"
#include "zurel/theme/thememanager.h"

#include "zurel/model/project.h"

#include "common/qtspanish.h"
#include "testsupport/modaldriver.h"
#include "testsupport/screenshot.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QApplication>
#include <QPushButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace windowfixture;

namespace {

// A short song, so the views have something to show.
void fillSong(Project* song)
{
    // The piano roll has given the track an empty block to edit already.
    if (song->tracks[0].melodyBlocks.isEmpty())
        song->tracks[0].melodyBlocks.append(MelodyBlock());
    // The reference is taken after the append above, since appending to the list afterwards could
    // leave it dangling. Track 0 has to exist already.
    MelodyBlock& block = song->tracks[0].melodyBlocks[0];
    // The block grows when it is too short and is never cut: 4 beats become 8, while 16 stay 16.
    // Eight beats hold the eight one-beat notes below, which start at beats 0 to 7.
    block.durationBeats = qMax(block.durationBeats, 8.0);
    const int pitches[] = {60, 62, 64, 65, 67, 65, 64, 62};
    for (int i = 0; i < 8; ++i) {
        NoteEvent note;
        note.pitch = pitches[i];
        note.startBeat = i;
        note.durationBeats = 1;
        note.velocity = 100;
        block.notes.append(note);
    }
    for (int bar = 0; bar < 2; ++bar) {
        HarmonyBlock harmony;
        harmony.barIndex = bar;
        HarmonyDegreeEvent chord;
        // Bar 0 gets degree 1 and bar 1 degree 4. At 4 beats each, the two chords span the same 8
        // beats as the melody.
        chord.degree = bar == 0 ? 1 : 4;
        chord.durationBeats = 4;
        harmony.events.append(chord);
        song->harmonyTrack.blocks.append(harmony);
    }
    // The lists were changed directly, which emits nothing, so the signal is sent by hand, once,
    // after the song is complete.
    emit song->changed();
}

// Reads the colour at a point given in the widget's own coordinates. The global position serves
// directly as the image position, so the image must be a shot of the whole screen starting at (0,
// 0), not of the window alone.
QColor pixelAt(const QImage& image, const QWidget* widget, QPoint local)
{
    return image.pixelColor(widget->mapToGlobal(local));
}

} // namespace

// Takes each shot from a window of its own, built by showWindow. The fixture is set up only on a
// real X server; init and cleanupTestCase take a null `resources` to mean that there is nothing to
// clear or restore.
class MainWindowScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void mainWindow_lightScreenshot();
    void mainWindow_darkScreenshot();
    void openDialog_screenshot();
    void saveName_screenshot();
    void unsaved_screenshot();

private:
    // The window maximised on the screen in a theme, with a stored song open.
    std::unique_ptr<MainWindow> showWindow(bool dark, bool stored = true);
    // Keeps the song that makeWindow starts with, so saving has to ask for a name and closing has
    // to ask about the changes.
    std::unique_ptr<MainWindow> showUnsavedWindow() { return showWindow(false, false); }
    void checkLayout(MainWindow* window);
    void checkColours(MainWindow* window, const QImage& shot, bool dark);

    std::unique_ptr<StagedResources> resources;
};

// A skip in initTestCase would leave Qt Test skipping every later suite of the binary, so
// each shot skips itself.
#define REQUIRE_X_SERVER()                                                                 \
    if (!testsupport::onRealXServer())                                                     \
    QSKIP("needs a real X server (app_x_window)")

void MainWindowScreensTest::initTestCase()
{
    if (!testsupport::onRealXServer())
        return;
    resources = std::make_unique<StagedResources>();
    QVERIFY(resources->isValid());
    QVERIFY(orvane::installQtSpanish(*qApp)); // as start-up does: what a user sees
}

void MainWindowScreensTest::init()
{
    if (!resources)
        return;
    // Runs before each test function, so the open dialog lists only what that test has stored and
    // not songs left by an earlier shot.
    LocalStorageProvider store{QString()};
    for (const ProjectInfo& info : store.listProjects())
        store.deleteProject(info.id);
}

void MainWindowScreensTest::cleanupTestCase()
{
    if (!resources)
        return;
    // The theme manager is shared by the whole process, so a dark theme left on would carry over
    // into suites that run later.
    ThemeManager::instance()->setDark(false);
    // Destroying a QTranslator also removes it from the application. If none is found, deleting
    // null does nothing.
    delete qApp->findChild<QTranslator*>();
    resources.reset();
}

std::unique_ptr<MainWindow> MainWindowScreensTest::showWindow(bool dark, bool stored)
{
    // The theme is set first, so the window is built in it from the start.
    ThemeManager::instance()->setDark(dark);
    auto window = makeWindow();
    if (stored)
        window->createProject(QStringLiteral("Canción de la escuela"), TimeSignature(), KeySignature(), 110);
    // This has to follow createProject, which puts a new Project object in the window; notes added
    // earlier would go to the old song.
    fillSong(window->project);
    window->setGeometry(QApplication::primaryScreen()->availableGeometry());
    window->showMaximized();
    // QVERIFY cannot be used in a function that returns a value, so a failed paint is reported as
    // null and each caller checks for it.
    if (!testsupport::paintForScreenshot(window.get()))
        return nullptr;
    return window;
}

void MainWindowScreensTest::checkLayout(MainWindow* window)
{
    // The piano roll above the arranger near 3 : 2, the side panel on the right.
    auto* side = window->findChild<QScrollArea*>();
    QVERIFY(side);
    QVERIFY2(side->width() >= 252 && side->width() <= 352, qPrintable(QString::number(side->width())));
    // QRect::right() is left + width - 1. In a window 1000 wide, a panel flush with the edge ends
    // at 999, and the check accepts 996 or more.
    const QRect sideRect(side->mapTo(window, QPoint(0, 0)), side->size());
    QVERIFY(sideRect.right() >= window->width() - 4);
    QSplitter* editors = nullptr;
    // A vertical splitter stacks its widgets one above the other; horizontal ones are passed over.
    // If several are vertical, the last one found is used.
    for (QSplitter* splitter : window->findChildren<QSplitter*>())
        if (splitter->orientation() == Qt::Vertical)
            editors = splitter;
    QVERIFY(editors);
    // The cast avoids integer division. Heights of 600 and 400 give 1.5, the middle of the
    // accepted range.
    const double ratio = double(editors->widget(0)->height()) / editors->widget(1)->height();
    QVERIFY2(ratio > 1.3 && ratio < 1.7, qPrintable(QString::number(ratio)));
}

void MainWindowScreensTest::checkColours(MainWindow* window, const QImage& shot, bool dark)
{
    QVERIFY(!shot.isNull());
    // The status bar between its hint and the theme button.
    QStatusBar* bar = window->statusBar();
    // name() returns lower-case "#rrggbb", so the comparison is exact and the expected text must
    // be lower case too.
    QCOMPARE(pixelAt(shot, bar, QPoint(bar->width() / 2 + 200, bar->height() / 2)).name(),
             QString(dark ? "#181b0d" : "#45701f"));
    if (QWidget* ribbon = window->findChild<QWidget*>(QStringLiteral("ribbon")))
        QCOMPARE(pixelAt(shot, ribbon, QPoint(1, 1)).name(), QString(dark ? "#181b0d" : "#dde6d0"));
    else
        QWARN("the ribbon is not in the window yet");
}

void MainWindowScreensTest::mainWindow_lightScreenshot()
{
    REQUIRE_X_SERVER();
    const auto window = showWindow(false);
    QVERIFY(window);
    checkLayout(window.get());
    checkColours(window.get(), testsupport::saveScreenshot(QStringLiteral("zurel-main-light.png")), false);
}

void MainWindowScreensTest::mainWindow_darkScreenshot()
{
    REQUIRE_X_SERVER();
    const auto window = showWindow(true);
    QVERIFY(window);
    checkLayout(window.get());
    checkColours(window.get(), testsupport::saveScreenshot(QStringLiteral("zurel-main-dark.png")), true);
}

void MainWindowScreensTest::openDialog_screenshot()
{
    REQUIRE_X_SERVER();
    const auto window = showWindow(false);
    QVERIFY(window);
    Project other;
    other.name = QStringLiteral("Zamba para el acto");
    QVERIFY(window->storage->saveProject(QStringLiteral("zamba_para_el_acto"), other));
    bool shot = false;
    // The callback has to be registered before the dialog opens, because openProjectDialog does
    // not return until the dialog closes. The Cancel click at its end is what lets the call
    // return.
    testsupport::whenModalShown([&](QWidget* dialog) {
        QVERIFY(testsupport::paintForScreenshot(dialog));
        shot = !testsupport::saveScreenshot(QStringLiteral("zurel-open-dialog.png")).isNull();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    window->openProjectDialog();
    // Stays false if the callback never ran or the screenshot came back null.
    QVERIFY(shot);
}

void MainWindowScreensTest::saveName_screenshot()
{
    REQUIRE_X_SERVER();
    const auto window = showUnsavedWindow();
    QVERIFY(window);
    bool shot = false;
    testsupport::whenModalShown([&](QWidget* dialog) {
        QVERIFY(testsupport::paintForScreenshot(dialog));
        shot = !testsupport::saveScreenshot(QStringLiteral("zurel-save-name.png")).isNull();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    // Cancelling the name prompt must make the save report failure.
    QVERIFY(!window->saveCurrentProject());
    QVERIFY(shot);
}

void MainWindowScreensTest::unsaved_screenshot()
{
    REQUIRE_X_SERVER();
    const auto window = showUnsavedWindow();
    QVERIFY(window);
    bool shot = false;
    QStringList buttons;
    testsupport::whenModalShown([&](QWidget* dialog) {
        QVERIFY(testsupport::paintForScreenshot(dialog));
        shot = !testsupport::saveScreenshot(QStringLiteral("zurel-unsaved.png")).isNull();
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // A button's text can hold an '&' that marks its shortcut letter; without it, "&Guardar"
        // compares equal to "Guardar".
        for (QAbstractButton* button : box->buttons())
            buttons.append(button->text().remove('&'));
        box->button(QMessageBox::Cancel)->click();
    });
    // Cancel must keep the window open, which close() reports by returning false.
    QVERIFY(!window->close());
    QVERIFY(shot);
    // The order of a message box's buttons depends on the platform's style, so the texts are
    // sorted before they are compared.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Cancelar", "Descartar", "Guardar"}));
}

static int runMainWindowScreensTests(int argc, char** argv)
{
    MainWindowScreensTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runMainWindowScreensTests);

#include "tst_mainwindowscreens.moc"
