#pragma once

#include <QMainWindow>
#include <QString>

class AudioRecorder;
class ContentCatalog;
class ContentDownloadManager;
class InstalledContentRegistry;
class InstrumentLibrary;
class LoopBrowser;
class LoopLibrary;
class PianoRollCanvas;
class PlaybackEngine;
class Project;
class ProjectStorageProvider;
class QAction;
class QCloseEvent;
class QListWidget;
class QMenu;
class QStackedWidget;
class SoundfontPlayer;
class TrackArranger;
class TrackHeaderPanel;
class TransportControls;
class UndoStack;
struct KeySignature;
struct LoopBlock;
struct TimeSignature;

// The music editor's one window: it owns every service, the views and the current song,
// and ends every edit of the song in one step (snapshotAndRefresh). A song is saved exactly
// when currentProjectId is not empty.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The command line's project: the same as openProject(id).
    void openProjectById(const QString& id);

    // Beside the executable when that folder exists, else under the current folder.
    QString resourcesDir() const;

    // The edit step: undo snapshot, Project::changed, the engine's channels and schedule.
    void snapshotAndRefresh();
    // Restore a snapshot into the same Project; the engine is left alone until the next
    // play or edit. The inspector and the piano roll then show the selected track as a
    // click on its lane does.
    void undo();
    void redo();
    void syncSelectionToViews();
    void updateSubdivisionMenu();

    // Project commands (projectcommands.cpp).
    void startBlankProject();
    void newProject();
    void createProject(const QString& name, const TimeSignature& timeSignature,
                       const KeySignature& keySignature, int bpm);
    void openProjectDialog();
    void openProject(const QString& id);
    void adoptProject();
    // Saves the song, asking for a name the first time. A stored file that did not read
    // cleanly is kept beside it first; one whose tracks were lost is written over only when
    // the user says so.
    bool saveCurrentProject();
    bool projectHasContent() const;
    // True when the caller may drop the current song. A saved song is written first;
    // when that fails, or an unsaved song has content, the user is asked.
    bool confirmDiscardChanges();

    // Editor commands (editorcommands.cpp)
    void addTrack();
    void removeSelectedTrack();
    void handleLoopChosen(const LoopBlock& block, const QString& instrumentId,
                          const QString& suggestedTrackName);
    void placeLoop(const QString& rhythmId, const QString& layerId, int section,
                   int variantIndex, double startBeat);
    void importVoiceFile();
    void toggleVoiceRecording();
    void exportMidi();
    void exportAudio(bool mp3);
    // After the first successful save: the takes and imports that the song's clips name
    // were written to the projects root; they move into the song's folder (a name taken
    // there gets a free one, and the clip follows).
    void moveVoiceFilesIntoProjectFolder();
    // End of the editor commands' block.

    // Services and views, in construction order; read by the commands and by tests.
    ProjectStorageProvider* storage = nullptr; // owned, not a Qt object
    InstrumentLibrary* instruments = nullptr;
    LoopLibrary* loops = nullptr;
    InstalledContentRegistry* registry = nullptr;
    ContentCatalog* catalog = nullptr;
    ContentDownloadManager* downloads = nullptr;
    SoundfontPlayer* player = nullptr;
    PlaybackEngine* engine = nullptr;
    AudioRecorder* recorder = nullptr;
    UndoStack* undoStack = nullptr;
    Project* project = nullptr; // a Qt child; a replaced one goes with deleteLater
    QString currentProjectId;
    bool recordingVoice = false;
    QStackedWidget* stack = nullptr;
    TransportControls* ribbon = nullptr;
    LoopBrowser* loopBrowser = nullptr;
    PianoRollCanvas* pianoRoll = nullptr;
    TrackArranger* arranger = nullptr;
    TrackHeaderPanel* trackPanel = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QMenu* gridMenu = nullptr;

    // The General MIDI bank's path when it could not be loaded (no sound, no audio export).
    QString missingBank;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildEditorView();
    void buildMenus();
    void buildStatusBar();
    void showSelectionAfterRestore();
    void togglePlayback();
    void zoomViews(double factor);
    void applyTitleBarTheme(bool dark);
    void updateWindowTitle();
    QString missingBankText() const;
    // The whole path an export dialog proposes, `suffix` its extension.
    QString exportProposal(const QString& suffix) const;
    // The "Obra sin guardar" question until the user decides: Save retries while the write
    // fails, Discard gives true, Cancel (or a cancelled name prompt) false.
    bool askToSaveOrDiscard();
    // Writes a song that has its id: the original kept when needed, then the save.
    bool writeCurrentProject();
    void deleteFromOpenDialog(QListWidget* list);

    // Set when an unsaved song gets its id: its takes still lie in the projects root until
    // a save succeeds (a first save can fail and keep the id).
    bool voiceFilesInRoot = false;
    // The stored file of the current song did not read cleanly: it is kept as it was before
    // the first save over it.
    bool keepOriginalAtSave = false;
    // Its tracks could not be read, so the song holds none of them: saving over it asks.
    bool tracksLostOnRead = false;
    bool bankWarningShown = false;
};
