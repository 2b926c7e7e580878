#pragma once

#include "zurel/model/songenums.h"
#include "zurel/views/laneinfo.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class LoopBrowser;
class MainWindow;
class Project;
class QDialog;
class QPoint;
class QToolButton;
class QWidget;
class TransportControls;
class VariationButton;
struct EditorServices;

namespace windowfixture {

// The staged loops (copied) and a tiny General MIDI stand-in bank (piano, bass, drums) in a
// temporary resources folder, and the editor's services on them, made once for the suite
// at its first window (so a test may add content before). While it lives, makeWindow()
// and showWindow() build on it. The working folder is left alone.
class StagedResources
{
public:
    StagedResources();
    ~StagedResources();
    bool isValid() const { return m_valid; }
    QString resourcesPath() const { return m_dir.path() + QStringLiteral("/resources"); }
    EditorServices& services();

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
    std::unique_ptr<EditorServices> m_services;
    StagedResources* m_outer = nullptr;
};

// A real window on the services of the StagedResources that lives now, the catalogue on
// ZUREL_CONTENT_URL as it was when they were made. Playback is stopped and the transport
// as it starts (no loop range, no metronome, the real clock), whatever the last window did.
std::unique_ptr<MainWindow> makeWindow();
std::unique_ptr<MainWindow> makeWindow(EditorServices& services);
// The same, shown and active (null when it never became active); on a real X server it
// fills the screen's available area.
std::unique_ptr<MainWindow> showWindow();
std::unique_ptr<MainWindow> showWindow(EditorServices& services);

// The notes of every melody block of the song.
int noteCount(const Project& song);

// The ribbon card whose caption is `caption`, or null; clickCard clicks it.
QToolButton* cardNamed(TransportControls& ribbon, const QString& caption);
void clickCard(MainWindow& window, const QString& caption);

// Clicks a track's name in the lane headers; false when the track has no lane.
bool clickLane(MainWindow& window, LaneKind kind, int index);

// The loop browser's visible card of that section and variation, or null.
VariationButton* variationCard(LoopBrowser* browser, LoopSection section, int variantIndex);

// The piano roll's grid, and its viewport point in the middle of a pitch's row at a beat.
QWidget* pianoRollViewport(const MainWindow& window);
QPoint pianoRollPoint(const MainWindow& window, double beat, int pitch);

// "title|text" of each message box the helpers answered, in order. A driver armed for a
// dialog that never came stays armed for a while; once its log is gone it leaves the
// dialogs of later tests alone.
class BoxLog
{
public:
    BoxLog() : m_entries(std::make_shared<QStringList>()) {}
    const QStringList& entries() const { return *m_entries; }
    bool isEmpty() const { return m_entries->isEmpty(); }
    qsizetype size() const { return m_entries->size(); }
    void clear() { m_entries->clear(); }
    friend bool operator==(const BoxLog& log, const QStringList& expected)
    {
        return log.entries() == expected;
    }
    std::weak_ptr<QStringList> sink() const { return m_entries; }

private:
    std::shared_ptr<QStringList> m_entries;
};

// For QCOMPARE(log, QStringList{...}).
char* toString(const BoxLog& log);

// Answers the next message box with the button of that role, after logging it and running
// `then` (to arm the driver for the box that follows).
void answerBox(QMessageBox::StandardButton button, BoxLog* log,
               std::function<void()> then = {});
// Answers the next name prompt: with `text`, or cancelled when `cancel`; logs
// "title|label".
void answerPrompt(const QString& text, bool cancel, BoxLog* log, std::function<void()> then = {});
// Cancels the next dialog of any kind, logging its title (for "nothing else is asked").
void cancelAnyDialog(BoxLog* log, int timeoutMs = 1500);

} // namespace windowfixture
