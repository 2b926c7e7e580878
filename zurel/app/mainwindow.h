#pragma once

#include <QMainWindow>
#include <QString>

class AudioRecorder;
class ContentCatalog;
class ContentDownloadManager;
class EditorCommands;
class InstalledContentRegistry;
class InstrumentLibrary;
class LoopBrowser;
class LoopLibrary;
class PianoRollCanvas;
class PlaybackEngine;
class Project;
class ProjectFlows;
class ProjectStorageProvider;
class QAction;
class QCloseEvent;
class QMenu;
class QStackedWidget;
class SongExports;
class SongSession;
class SoundfontPlayer;
class TrackArranger;
class TrackHeaderPanel;
class TransportControls;
class UndoStack;
class VoiceTakes;
struct EditorServices;
struct KeySignature;
struct LoopBlock;
struct TimeSignature;

// The music editor's one window: it builds the ribbon, the views and the menus on the
// services start-up made, and wires them to the song session and the commands. The song,
// its id and its history belong to the session; the window's fields of those names refer
// to the session's and are written only there.
class MainWindow : public QMainWindow
{
    Q_OBJECT

    // First: the fields below refer to them.
    EditorServices& services;
    SongSession* const songSession;
    VoiceTakes* const voiceTakes;

public:
    // The services are not owned and must outlive the window.
    explicit MainWindow(EditorServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The command line's project: the same as openProject(id).
    void openProjectById(const QString& id);
    // The folder start-up read the services from.
    QString resourcesDir() const;

    // Binds the ribbon, the views and the engine to the current song and resets its
    // history; run whenever the session takes another song.
    void adoptProject();
    void syncSelectionToViews();
    void updateSubdivisionMenu();

    // Forwarders to the session (the edit step and its undo) and to the commands.
    void snapshotAndRefresh();
    void undo();
    void redo();
    void startBlankProject();
    void newProject();
    void createProject(const QString& name, const TimeSignature& timeSignature,
                       const KeySignature& keySignature, int bpm);
    void openProjectDialog();
    void openProject(const QString& id);
    bool saveCurrentProject();
    bool projectHasContent() const;
    bool confirmDiscardChanges();
    void moveVoiceFilesIntoProjectFolder();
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

    // The services, read by the commands' tests.
    ProjectStorageProvider* const storage;
    InstrumentLibrary* const instruments;
    LoopLibrary* const loops;
    InstalledContentRegistry* const registry;
    ContentCatalog* const catalog;
    ContentDownloadManager* const downloads;
    SoundfontPlayer* const player;
    PlaybackEngine* const engine;
    AudioRecorder* const recorder;
    // The session's state.
    UndoStack* const undoStack;
    Project* const& project;
    const QString& currentProjectId;
    bool& recordingVoice;
    // The General MIDI bank's path when it could not be loaded (no sound, no audio export).
    const QString& missingBank;

    QStackedWidget* stack = nullptr;
    TransportControls* ribbon = nullptr;
    LoopBrowser* loopBrowser = nullptr;
    PianoRollCanvas* pianoRoll = nullptr;
    TrackArranger* arranger = nullptr;
    TrackHeaderPanel* trackPanel = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QMenu* gridMenu = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildEditorView();
    void wireViews();
    void buildMenus();
    void buildStatusBar();
    void showSelectionAfterRestore();
    void zoomViews(double factor);
    void applyTitleBarTheme(bool dark);
    void updateWindowTitle();
    QString missingBankText() const;
    // The bank loaded in the background has come in, or could not.
    void onBankReady(bool loaded);
    void warnOfMissingBank();

    EditorCommands* editorCommands = nullptr;
    ProjectFlows* projectFlows = nullptr;
    SongExports* songExports = nullptr;
    bool bankWarningShown = false;
};
