/*
 * Builds real main windows for the tests on one shared set of editor services, and drives them
 * with simulated clicks and automatic answers to modal dialogs. The living StagedResources
 * registers itself in `current`, and the makeWindow() and showWindow() overloads without arguments
 * take their services from it. Because engine and recorder outlive each window, they are reset
 * before the next one is built. The dialog helpers must be called before the action that opens the
 * dialog, since a modal dialog blocks the caller until it is answered.
 */
#include "windowfixture.h"

#include "zurel/app/editorservices.h"
#include "zurel/app/mainwindow.h"
#include "zurel/app/transportcontrols.h"
#include "zurel/audio/audiorecorder.h"
#include "zurel/audio/playbackclock.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/model/project.h"
#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/pianorollgeometry.h"
#include "zurel/views/pianorollgridview.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/arrangerheadercolumn.h"
#include "zurel/views/loopbrowser.h"
#include "zurel/views/trackarranger.h"
#include "zurel/views/variationbutton.h"

#include "audiofixtures.h"

#include "testsupport/copyfolder.h"
#include "testsupport/modaldriver.h"
#include "testsupport/mouseinput.h"
#include "testsupport/screenshot.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace windowfixture {

namespace {

// The innermost living StagedResources, or null. Not owned: the constructor sets it and the
// destructor puts the previous one back.
StagedResources* current = nullptr;

// What one window may leave in the shared engine and recorder for the next.
void settleServices(EditorServices& services)
{
    PlaybackEngine& engine = *services.engine;
    engine.stop();
    engine.stopPreview();
    engine.clearLoopRange();
    engine.setMetronomeEnabled(false);
    // A test may have put in a clock of its own; a fresh real one replaces it.
    engine.setClock(std::make_unique<SteadyPlaybackClock>());
    if (services.recorder->isRecording())
        services.recorder->cancelRecording();
}

} // namespace

// Remembers the instance that was current, so one may be nested inside another as long as they end
// in reverse order.
StagedResources::StagedResources() : m_outer(current)
{
    const QString staged = QStringLiteral(ZUREL_STAGED_RESOURCES_DIR);
    const QString resources = resourcesPath();
    // The && chain stops at the first failure, so nothing is copied when the temporary folder
    // could not be made. Callers learn of it through isValid().
    m_valid = m_dir.isValid()
              && testsupport::copyFolder(staged + QStringLiteral("/loops"), resources + QStringLiteral("/loops"))
              && QDir().mkpath(resources + QStringLiteral("/soundfonts"));
    if (m_valid)
        audiofixtures::writeBank(resources + QStringLiteral("/soundfonts"),
                                 QStringLiteral("zurel_bank_gm.sf2"), audiofixtures::gmPresets());
    current = this;
}

// The body runs before the members go. Of these, m_services is declared after m_dir and so is
// destroyed first, while its resources folder still exists.
StagedResources::~StagedResources()
{
    current = m_outer;
}

EditorServices& StagedResources::services()
{
    // Made at the first request and kept, so files added to resourcesPath() before that are there
    // when the services start.
    if (!m_services) {
        m_services = std::make_unique<EditorServices>(resourcesPath());
        m_services->loadBank();
    }
    return *m_services;
}

std::unique_ptr<MainWindow> makeWindow()
{
    // A missing StagedResources is a mistake in the test's setup, so the run aborts with a message
    // before a null pointer is used.
    if (!current)
        qFatal("makeWindow() without StagedResources");
    return makeWindow(current->services());
}

std::unique_ptr<MainWindow> makeWindow(EditorServices& services)
{
    settleServices(services);
    return std::make_unique<MainWindow>(services);
}

std::unique_ptr<MainWindow> showWindow()
{
    if (!current)
        qFatal("showWindow() without StagedResources");
    return showWindow(current->services());
}

std::unique_ptr<MainWindow> showWindow(EditorServices& services)
{
    auto window = makeWindow(services);
    if (testsupport::onRealXServer())
        window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window->show();
    window->activateWindow();
    // Gives up with null after Qt's timeout; the window made here is then destroyed on return.
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

char* toString(const BoxLog& log)
{
    return QTest::toString(log.entries().join(QStringLiteral(" / ")));
}

int noteCount(const Project& song)
{
    int count = 0;
    for (const Track& track : song.tracks)
        for (const MelodyBlock& block : track.melodyBlocks)
            count += int(block.notes.size());
    return count;
}

QToolButton* cardNamed(TransportControls& ribbon, const QString& caption)
{
    // The cards share one object name, so the caption is what tells them apart. It is on a label
    // beside the button, found through their common parent.
    for (QToolButton* button : ribbon.findChildren<QToolButton*>("btn_toolbar")) {
        const auto* label = button->parentWidget()->findChild<QLabel*>("lbl_toolbar");
        if (label && label->text() == caption)
            return button;
    }
    return nullptr;
}

void clickCard(MainWindow& window, const QString& caption)
{
    QToolButton* card = cardNamed(*window.ribbon, caption);
    // A failure here returns from this helper only; the calling test runs on to its own checks.
    QVERIFY2(card, qPrintable(caption));
    QTest::mouseClick(card, Qt::LeftButton);
}

bool clickLane(MainWindow& window, LaneKind kind, int index)
{
    const TrackArranger* arranger = window.arranger;
    for (const LaneInfo& lane : arranger->lanes) {
        if (lane.kind != kind || lane.index != index)
            continue;
        // lane.top counts from the top of the scrolled content, the click from the top of the
        // header. With top 120, scroll 50 and height 60 the click lands at y = 100, the middle of
        // the lane.
        const int scroll = arranger->view->verticalScrollBar()->value();
        testsupport::click(arranger->header, QPoint(40, lane.top - scroll + lane.height / 2));
        return true;
    }
    return false;
}

VariationButton* variationCard(LoopBrowser* browser, LoopSection section, int variantIndex)
{
    for (VariationButton* card : browser->findChildren<VariationButton*>()) {
        // isVisible() is also false when a parent is hidden, so a matching card on a page not
        // shown is passed over.
        if (card->section == section && card->variantIndex == variantIndex && card->isVisible())
            return card;
    }
    return nullptr;
}

QWidget* pianoRollViewport(const MainWindow& window)
{
    return window.pianoRoll->view->viewport();
}

QPoint pianoRollPoint(const MainWindow& window, double beat, int pitch)
{
    // Half a row is added to reach the middle of the pitch's row, away from its edges.
    // mapFromScene() takes scroll and zoom into account, so the point holds only until the view
    // moves.
    return window.pianoRoll->view->mapFromScene(
        QPointF(beat * pianoroll::kBeatWidth,
                pianoroll::pitchToSceneY(pitch) + pianoroll::kRowHeight / 2));
}

void answerBox(QMessageBox::StandardButton button, BoxLog* boxLog, std::function<void()> then)
{
    // The driver may run after the caller's BoxLog is gone, so it keeps a weak pointer to the
    // entries and not boxLog itself. A shared one would keep them alive, and lock() would never
    // fail.
    const std::weak_ptr<QStringList> sink = boxLog->sink();
    testsupport::whenModalShown([=](QWidget* dialog) {
        const std::shared_ptr<QStringList> log = sink.lock();
        if (!log)
            return;
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box) {
            // The unexpected dialog is logged and closed, so the test fails on its log and does
            // not hang in the dialog's event loop.
            log->append(QStringLiteral("not a message box: ") + dialog->windowTitle());
            dialog->close();
            return;
        }
        log->append(box->windowTitle() + QLatin1Char('|') + box->text());
        // Runs before the click, because the click may open the next box at once and its driver
        // must be armed by then.
        if (then)
            then();
        // Null when the box has no such button; closing it still ends the modal loop.
        QAbstractButton* answer = box->button(button);
        if (answer)
            answer->click();
        else
            box->close();
    });
}

void answerPrompt(const QString& text, bool cancel, BoxLog* boxLog, std::function<void()> then)
{
    const std::weak_ptr<QStringList> sink = boxLog->sink();
    testsupport::whenModalShown([=](QWidget* dialog) {
        const std::shared_ptr<QStringList> log = sink.lock();
        if (!log)
            return;
        auto* prompt = qobject_cast<QInputDialog*>(dialog);
        if (!prompt) {
            log->append(QStringLiteral("not a prompt: ") + dialog->windowTitle());
            dialog->close();
            return;
        }
        log->append(prompt->windowTitle() + QLatin1Char('|') + prompt->labelText());
        if (then)
            then();
        // Set before either button is clicked; on Cancel the dialog is rejected and the text goes
        // unused.
        prompt->setTextValue(text);
        auto* buttons = prompt->findChild<QDialogButtonBox*>();
        buttons->button(cancel ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)->click();
    });
}

void cancelAnyDialog(BoxLog* boxLog, int timeoutMs)
{
    const std::weak_ptr<QStringList> sink = boxLog->sink();
    testsupport::whenModalShown(
        [=](QWidget* dialog) {
            const std::shared_ptr<QStringList> log = sink.lock();
            if (!log)
                return;
            log->append(dialog->windowTitle());
            // reject() ends a QDialog with the cancelled result; a modal widget that is no QDialog
            // can only be closed.
            if (auto* plain = qobject_cast<QDialog*>(dialog))
                plain->reject();
            else
                dialog->close();
        },
        timeoutMs);
}

} // namespace windowfixture
