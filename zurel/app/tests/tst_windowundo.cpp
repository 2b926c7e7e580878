// After undo and redo the inspector and the piano roll show the selected track as a click
// on its lane in the timeline does: the same rows, the same track and block.
#include "windowfixture.h"

#include "zurel/app/mainwindow.h"
#include "zurel/app/transportcontrols.h"

#include "zurel/model/project.h"
#include "zurel/model/undostack.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/arrangerheadercolumn.h"
#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/trackarranger.h"
#include "zurel/views/trackheaderpanel.h"

#include "testsupport/mouseinput.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace windowfixture;

namespace {

// A snapshot by value of what the inspector and the piano roll show, so that a state read before
// the reference click can be compared with one read after it. The track and block fields start at
// -1, the value the "none" and voice rows expect when there is no such track.
struct ViewsState
{
    bool inspectorEnabled = false;
    QList<int> inspectorRows; // the visible rows of the form
    QString inspectorName;
    int panelTrack = -1;
    int panelVoiceTrack = -1;
    int pianoTrack = -1;
    int pianoBlock = -1;
    // Has no fixed expectation in the test; it is only compared with the list found after the lane
    // click.
    QList<int> pianoTracks;

    // QCOMPARE uses this operator. A field added to the struct must be added here and in
    // toString() too, or a difference in it would go unnoticed or unprinted.
    friend bool operator==(const ViewsState& a, const ViewsState& b)
    {
        return a.inspectorEnabled == b.inspectorEnabled && a.inspectorRows == b.inspectorRows
               && a.inspectorName == b.inspectorName && a.panelTrack == b.panelTrack
               && a.panelVoiceTrack == b.panelVoiceTrack && a.pianoTrack == b.pianoTrack
               && a.pianoBlock == b.pianoBlock && a.pianoTracks == b.pianoTracks;
    }
};

// {0, 2, 3} becomes "[0 2 3]" and an empty list "[]", so a failure message tells an empty list
// from a missing one.
QString listText(const QList<int>& values)
{
    QStringList texts;
    for (int value : values)
        texts.append(QString::number(value));
    return QLatin1Char('[') + texts.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// QCOMPARE finds this overload through the namespace of ViewsState and prints both states with it
// when they differ. The array comes from QTest::toString(), and QCOMPARE frees it.
char* toString(const ViewsState& state)
{
    return QTest::toString(
        QStringLiteral("inspector %1 rows %2 name \"%3\" track %4 voice %5; piano roll track "
                       "%6 block %7 of %8")
            .arg(state.inspectorEnabled ? "on" : "off", listText(state.inspectorRows),
                 state.inspectorName)
            .arg(state.panelTrack)
            .arg(state.panelVoiceTrack)
            .arg(state.pianoTrack)
            .arg(state.pianoBlock)
            .arg(listText(state.pianoTracks)));
}

// Reads the widgets' own fields and changes nothing, so calling it before and after a click gives
// two independent states.
ViewsState viewsState(const MainWindow& window)
{
    ViewsState state;
    const TrackHeaderPanel* panel = window.trackPanel;
    state.inspectorEnabled = panel->isEnabled();
    // A hidden row keeps its index in a QFormLayout, so the collected numbers name the same rows
    // whatever kind of track is shown.
    for (int row = 0; row < panel->form->rowCount(); ++row) {
        if (panel->form->isRowVisible(row))
            state.inspectorRows.append(row);
    }
    state.inspectorName = panel->nameEdit->text();
    state.panelTrack = panel->trackIndex;
    state.panelVoiceTrack = panel->audioTrackIndex;
    state.pianoTrack = window.pianoRoll->activeTrack;
    state.pianoBlock = window.pianoRoll->activeBlockIndex;
    state.pianoTracks = window.pianoRoll->visibleTracks;
    return state;
}

// Clicks the selected track's name in the lane headers; false when it has no lane.
bool clickSelectedLane(MainWindow& window)
{
    const TrackArranger* arranger = window.arranger;
    // A selected voice track goes first: the active note track counts only while
    // selectedAudioTrack is negative.
    return arranger->selectedAudioTrack >= 0
               ? clickLane(window, LaneKind::AudioTrackLane, arranger->selectedAudioTrack)
               : clickLane(window, LaneKind::NoteTrackLane, arranger->activeNoteTrack);
}

// The form rows of each kind of shown track (name, instrument, volume, mute and solo,
// humanizer heading, on, intensity, new variation; voice tuning heading, on, intensity).
const QList<int> kNoteTrackRows{0, 1, 2, 3, 4, 5, 6, 7};
// The voice track shares name, volume, mute and solo (0, 2, 3) with the note track, then skips
// instrument and humanizer (1, 4 to 7) for its tuning rows (8 to 10).
const QList<int> kVoiceTrackRows{0, 2, 3, 8, 9, 10};
// Without a track the shared rows stay visible; the test expects the panel itself to be disabled.
const QList<int> kNoTrackRows{0, 2, 3};

// The user's edits of the undo table.
enum class Edit {
    NoteInPianoRoll,
    RenameInInspector,
    AddTrack,
    AddThenRemoveTrack,
    RemoveOnlyTrack,
    RenameVoiceTrack,
    NoteOnSecondTrack,
};

// The note goes to the track the piano roll is showing, which is how the same click serves the
// first track and, after "Agregar", the second.
void addNoteByClick(MainWindow& window)
{
    testsupport::click(pianoRollViewport(window), pianoRollPoint(window, 1.0, 66));
}

// Goes through real mouse and key events, so the line edit emits its signals as it does for a
// user. selectAll() makes the typed text replace the old name, and Return ends the edit.
void rename(MainWindow& window, const QString& name)
{
    QLineEdit* edit = window.trackPanel->nameEdit;
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// Needed for Edit to travel through addColumn() and QFETCH; the macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class WindowUndoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void undoRedo_viewsShowTheSelectionAsALaneClick_data();
    void undoRedo_viewsShowTheSelectionAsALaneClick();

private:
    // Shared by all rows, so the loops are copied and the bank is loaded once and not for each
    // window.
    std::unique_ptr<StagedResources> resources;
};

void WindowUndoTest::initTestCase()
{
    resources = std::make_unique<StagedResources>();
    QVERIFY(resources->isValid());
    // Has to come before the first window: StagedResources makes the services only then, and they
    // take the variable as it is at that moment.
    qunsetenv("ZUREL_CONTENT_URL");
}

void WindowUndoTest::cleanupTestCase()
{
    // Lets go of the services and the temporary folder once the last row has run, without waiting
    // for the test object to die.
    resources.reset();
}

void WindowUndoTest::undoRedo_viewsShowTheSelectionAsALaneClick_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("steps");
    // The selection the views must show afterwards: "note N", "voice N" or "none".
    QTest::addColumn<QString>("selected");
    // Each step is one press of the action's shortcut, so a list of two entries moves the undo
    // stack twice.
    const QStringList undo{"undo"};
    const QStringList undoRedo{"undo", "redo"};
    QTest::newRow("note, undo") << Edit::NoteInPianoRoll << undo << "note 0";
    QTest::newRow("note, undo, redo") << Edit::NoteInPianoRoll << undoRedo << "note 0";
    QTest::newRow("rename, undo") << Edit::RenameInInspector << undo << "note 0";
    QTest::newRow("rename, undo, redo") << Edit::RenameInInspector << undoRedo << "note 0";
    // The added track was selected; it is gone, the first one takes its place.
    QTest::newRow("add track, undo") << Edit::AddTrack << undo << "note 0";
    QTest::newRow("add track, undo, redo") << Edit::AddTrack << undoRedo << "note 0";
    // With no steps the loop is skipped and the views are checked right after the removal itself,
    // as the baseline for the undo row that follows.
    QTest::newRow("remove the second track") << Edit::AddThenRemoveTrack << QStringList() << "note 0";
    // The second track comes back, yet the selection is expected to stay on the first.
    QTest::newRow("remove the second track, undo") << Edit::AddThenRemoveTrack << undo << "note 0";
    QTest::newRow("remove the only track, undo") << Edit::RemoveOnlyTrack << undo << "note 0";
    QTest::newRow("remove the only track, undo, redo")
        << Edit::RemoveOnlyTrack << undoRedo << "none";
    // One undo takes back only the name; adding the voice track was a step of its own, so the
    // track is still there and still selected.
    QTest::newRow("rename a voice track, undo") << Edit::RenameVoiceTrack << undo << "voice 0";
    QTest::newRow("rename a voice track, undo, redo")
        << Edit::RenameVoiceTrack << undoRedo << "voice 0";
    // The second undo takes the selected voice track away.
    QTest::newRow("rename a voice track, undo twice")
        << Edit::RenameVoiceTrack << QStringList{"undo", "undo"} << "note 0";
    // The first undo removes the note and leaves the second track selected; the second undo
    // removes that track, and the selection falls back to index 0.
    QTest::newRow("note on the second track, undo") << Edit::NoteOnSecondTrack << undo << "note 1";
    QTest::newRow("note on the second track, undo twice")
        << Edit::NoteOnSecondTrack << QStringList{"undo", "undo"} << "note 0";
}

void WindowUndoTest::undoRedo_viewsShowTheSelectionAsALaneClick()
{
    QFETCH(Edit, edit);
    QFETCH(QStringList, steps);
    QFETCH(QString, selected);

    // Given the window on its blank song (one melody track, selected).
    const auto window = showWindow();
    // showWindow() gives null when the window never became active, and the shortcuts sent below
    // need an active window.
    QVERIFY(window);

    // When the user makes the edit...
    switch (edit) {
    case Edit::NoteInPianoRoll:
        addNoteByClick(*window);
        // The check after each edit proves that the edit took effect; otherwise the undo that
        // follows could pass on an unchanged song.
        QCOMPARE(noteCount(*window->project), 1);
        break;
    case Edit::RenameInInspector:
        rename(*window, QStringLiteral("Bajo"));
        QCOMPARE(window->project->tracks[0].name, QStringLiteral("Bajo"));
        break;
    case Edit::AddTrack:
        clickCard(*window, QStringLiteral("Agregar"));
        QCOMPARE(window->arranger->activeNoteTrack, 1);
        break;
    case Edit::AddThenRemoveTrack:
        clickCard(*window, QStringLiteral("Agregar"));
        clickCard(*window, QStringLiteral("Quitar"));
        QCOMPARE(window->project->tracks.size(), 1);
        break;
    case Edit::RemoveOnlyTrack:
        clickCard(*window, QStringLiteral("Quitar"));
        QVERIFY(window->project->tracks.isEmpty());
        break;
    case Edit::RenameVoiceTrack: {
        // The voice track is put straight into the model, with no recording or import.
        // snapshotAndRefresh() then makes it an undo step and gives it a lane, which the click
        // below needs.
        AudioTrack voice;
        voice.name = QStringLiteral("Voz");
        window->project->audioTracks.append(voice);
        window->snapshotAndRefresh();
        QVERIFY(clickLane(*window, LaneKind::AudioTrackLane, 0));
        QCOMPARE(window->arranger->selectedAudioTrack, 0);
        rename(*window, QStringLiteral("Coro"));
        QCOMPARE(window->project->audioTracks[0].name, QStringLiteral("Coro"));
        break;
    }
    case Edit::NoteOnSecondTrack:
        clickCard(*window, QStringLiteral("Agregar"));
        addNoteByClick(*window);
        // value(0) yields an empty block when the track has none, so the comparison fails cleanly
        // where an index would go out of range.
        QCOMPARE(window->project->tracks[1].melodyBlocks.value(0).notes.size(), 1);
        break;
    }

    // ...then undoes and redoes it with the keyboard, over the timeline.
    window->arranger->setFocus();
    for (const QString& step : steps) {
        QAction* action = step == QLatin1String("undo") ? window->undoAction : window->redoAction;
        QVERIFY2(action->isEnabled(), qPrintable(step));
        // The index must move by exactly one for each key press: from 2, undo leads to 1 and redo
        // back to 2. A shortcut that did nothing, or fired twice, fails here.
        const int index = window->undoStack->currentIndex();
        QTest::keySequence(window->arranger, action->shortcut());
        QCOMPARE(window->undoStack->currentIndex(), index + (action == window->undoAction ? -1 : 1));
    }

    // Then the views show the selected track as a click on its lane does.
    const ViewsState shown = viewsState(*window);
    const QStringList expected = selected.split(QLatin1Char(' '));
    // With no track there is no lane to click as a reference, so this case is checked against
    // fixed values and ends here.
    if (expected.first() == QLatin1String("none")) {
        QCOMPARE(window->arranger->activeNoteTrack, -1);
        QVERIFY(!shown.inspectorEnabled);
        QCOMPARE(shown.inspectorRows, kNoTrackRows);
        QCOMPARE(shown.pianoTrack, -1);
        return;
    }
    // "note 1" splits into "note" and "1", which gives index 1.
    const int index = expected.last().toInt();
    if (expected.first() == QLatin1String("voice")) {
        QCOMPARE(window->arranger->selectedAudioTrack, index);
        QCOMPARE(shown.panelVoiceTrack, index);
        QCOMPARE(shown.inspectorRows, kVoiceTrackRows);
        QCOMPARE(shown.inspectorName, window->project->audioTracks[index].name);
        QCOMPARE(shown.pianoTrack, -1);
    } else {
        QCOMPARE(window->arranger->activeNoteTrack, index);
        QCOMPARE(shown.panelTrack, index);
        QCOMPARE(shown.inspectorRows, kNoteTrackRows);
        QCOMPARE(shown.inspectorName, window->project->tracks[index].name);
        QCOMPARE(shown.pianoTrack, index);
        QCOMPARE(shown.pianoBlock, 0);
    }
    QVERIFY(shown.inspectorEnabled);
    QVERIFY(clickSelectedLane(*window));
    // The fixed checks above name the expected track; this one covers the remaining fields, among
    // them the piano roll's track list, by comparing with what a real click shows.
    QCOMPARE(shown, viewsState(*window));
}

static int runWindowUndoTests(int argc, char** argv)
{
    WindowUndoTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runWindowUndoTests);

#include "tst_windowundo.moc"
