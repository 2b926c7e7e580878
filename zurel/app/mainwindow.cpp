/*
 * Assembles the editor window and connects its views to the objects that do the work. The session
 * holds the song, and separate objects handle voice takes, track commands, project files and
 * exports; the window makes them all and forwards its own public calls to them. Edits in the views
 * run into snapshotAndRefresh() on the session. In the other direction the session's signals bring
 * a replaced song to adoptProject() and a restored one to showSelectionAfterRestore(). The
 * constructor's order matters: views first, then the commands that use them, then the connections,
 * and the first blank song last.
 */
#include "zurel/app/mainwindow.h"

#include "zurel/app/editorcommands.h"
#include "zurel/app/editorservices.h"
#include "zurel/app/projectflows.h"
#include "zurel/app/songexports.h"
#include "zurel/app/songsession.h"
#include "zurel/theme/thememanager.h"
#include "zurel/app/transportcontrols.h"
#include "zurel/app/voicetakes.h"

#include "zurel/app/projectstorageprovider.h"
#include "zurel/audio/audiorecorder.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/contentcatalog.h"
#include "zurel/content/contentdownloadmanager.h"
#include "zurel/content/installedcontentregistry.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"
#include "zurel/model/undostack.h"
#include "zurel/views/gridsubdivisionlevel.h"
#include "zurel/views/loopbrowser.h"
#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/trackarranger.h"
#include "zurel/views/trackheaderpanel.h"

#include "platform/platform.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The text names the mode a click switches to, not the one in use.
QString themeButtonText(bool dark)
{
    return dark ? MainWindow::tr("☀ Modo claro") : MainWindow::tr("🌙 Modo oscuro");
}

} // namespace

// Members are initialised in the order the class declares them, whatever the order written here.
// The session must therefore be declared before voiceTakes and before the members that are read
// from it.
MainWindow::MainWindow(EditorServices& services, QWidget* parent)
    : QMainWindow(parent), services(services),
      songSession(new SongSession(services.storage.get(), services.engine.get(), this)),
      voiceTakes(new VoiceTakes(songSession, services.engine.get(), services.recorder.get(), this)),
      storage(services.storage.get()), instruments(services.instruments.get()),
      loops(services.loops.get()), registry(services.registry.get()),
      catalog(services.catalog.get()), downloads(services.downloads.get()),
      player(services.player.get()), engine(services.engine.get()),
      recorder(services.recorder.get()), undoStack(songSession->undoStack()),
      project(songSession->project()), currentProjectId(songSession->projectId()),
      recordingVoice(voiceTakes->recordingVoice), missingBank(services.missingBank)
{
    setWindowTitle(QStringLiteral("Zurel"));
    resize(1360, 860);
    // Covers a bank load that had failed before the window was made. The box about it has to wait
    // for showEvent().
    if (!missingBank.isEmpty())
        statusBar()->showMessage(missingBankText());
    if (player && player->isLoading()) {
        statusBar()->showMessage(EditorServices::loadingBankText());
        connect(player, &SoundfontPlayer::gmBankReady, this, &MainWindow::onBankReady);
    }

    stack = new QStackedWidget(this);
    setCentralWidget(stack);
    stack->addWidget(buildEditorView());
    stack->setCurrentIndex(0);

    // These objects are handed arranger and trackPanel, which buildEditorView() has just set, and
    // wireViews() connects to them, so they are made between the two.
    editorCommands = new EditorCommands(songSession, loops, engine, arranger, this);
    projectFlows = new ProjectFlows(songSession, storage, trackPanel, this);
    songExports = new SongExports(songSession, services, this);
    wireViews();

    // The two actions are made later, in buildMenus(); the tests cover a signal that arrives
    // before that.
    connect(undoStack, &UndoStack::availabilityChanged, this, [this](bool canUndo, bool canRedo) {
        if (undoAction)
            undoAction->setEnabled(canUndo);
        if (redoAction)
            redoAction->setEnabled(canRedo);
    });
    buildMenus();
    buildStatusBar();
    applyTitleBarTheme(ThemeManager::instance()->dark);

    // Connected before the blank project is started, so that a songReplaced it causes already
    // reaches adoptProject() and fills the views.
    connect(songSession, &SongSession::songReplaced, this, &MainWindow::adoptProject);
    connect(songSession, &SongSession::restored, this, &MainWindow::showSelectionAfterRestore);
    connect(songSession, &SongSession::identityChanged, this, &MainWindow::updateWindowTitle);
    projectFlows->startBlankProject();
}

MainWindow::~MainWindow()
{
    // The widgets go after this object's own part: a field that loses the focus then (the
    // inspector's name) must reach neither the half-destroyed window nor the commands.
    const QList<QObject*> receivers{this, songSession, voiceTakes, editorCommands, projectFlows,
                                    songExports};
    // findChildren() searches the whole tree, so views deep inside the splitters are included.
    // Lambda connections are cut as well, because their context object counts as the receiver; a
    // new connection from a child should therefore use one of the listed objects as its context if
    // it must end here.
    for (QObject* child : findChildren<QObject*>()) {
        for (QObject* receiver : receivers)
            disconnect(child, nullptr, receiver, nullptr);
    }
}

QString MainWindow::resourcesDir() const
{
    return services.resourcesDir;
}

void MainWindow::openProjectById(const QString& id)
{
    openProject(id);
}

// Sets the view members (ribbon, pianoRoll, arranger, loopBrowser, trackPanel) besides returning
// the page, so it has to run before anything that uses them. The widgets get parents here and are
// deleted with the window.
QWidget* MainWindow::buildEditorView()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ribbon = new TransportControls(engine, page);
    layout->addWidget(ribbon, 0);

    auto* outer = new QSplitter(Qt::Horizontal, page);
    layout->addWidget(outer, 1);
    auto* editors = new QSplitter(Qt::Vertical, outer);
    pianoRoll = new PianoRollCanvas(editors);
    arranger = new TrackArranger(editors);
    editors->addWidget(pianoRoll);
    editors->addWidget(arranger);
    // The indexes follow the order of the addWidget() calls. Of 100 pixels of extra height, about
    // 60 go to the piano roll and 40 to the arranger.
    editors->setStretchFactor(0, 3);
    editors->setStretchFactor(1, 2);
    // The size hints would otherwise decide the first split; scaled to the real height.
    editors->setSizes({3000, 2000});

    auto* side = new QScrollArea(outer);
    // Tab goes to the controls inside; the area itself would be a stop with no mark.
    side->setFocusPolicy(Qt::NoFocus);
    // The panel follows the width of the area, which stays between 252 and 352 pixels, and scrolls
    // only vertically.
    side->setWidgetResizable(true);
    side->setFrameShape(QFrame::NoFrame);
    side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side->setMinimumWidth(252);
    side->setMaximumWidth(352);
    auto* panel = new QWidget(side);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    loopBrowser = new LoopBrowser(loops, instruments, catalog, downloads, registry, engine, panel);
    trackPanel = new TrackHeaderPanel(instruments, panel);
    panelLayout->addWidget(loopBrowser, 3);
    panelLayout->addWidget(trackPanel, 2);
    side->setWidget(panel);

    outer->addWidget(editors);
    outer->addWidget(side);
    // Extra width goes to the editors alone. The side area can still be dragged shut in spite of
    // its minimum width, because it is collapsible.
    outer->setStretchFactor(0, 1);
    outer->setStretchFactor(1, 0);
    outer->setCollapsible(1, true);
    return page;
}

// connect() takes the pointers as they are now, so the views and the working objects must all
// exist by this point. Where a lambda serves a working object, that object is its context, which
// ends the connection with it and lets the destructor cut it.
void MainWindow::wireViews()
{
    connect(pianoRoll, &PianoRollCanvas::edited, songSession, &SongSession::snapshotAndRefresh);
    connect(arranger, &TrackArranger::edited, songSession, &SongSession::snapshotAndRefresh);
    // The track is selected first and its block opened last, so that the update of the views on a
    // selection change does not come after setActiveBlock().
    connect(arranger, &TrackArranger::openMelodyBlock, this, [this](int trackIndex, int blockIndex) {
        arranger->selectNoteTrack(trackIndex, false);
        pianoRoll->setActiveBlock(trackIndex, blockIndex);
    });
    connect(arranger, &TrackArranger::laneSelectionChanged, this, &MainWindow::syncSelectionToViews);
    connect(arranger, &TrackArranger::loopDropped, editorCommands,
            [this](const QString& rhythmId, const QString& layerId, LoopSection section,
                   int variantIndex, double startBeat) {
                editorCommands->placeLoop(rhythmId, layerId, int(section), variantIndex, startBeat);
            });
    connect(trackPanel, &TrackHeaderPanel::trackEdited, songSession, &SongSession::snapshotAndRefresh);
    // Volume, mute, solo and humanizer intensity are heard at once but are no undo step.
    connect(trackPanel, &TrackHeaderPanel::mixingChanged, songSession, &SongSession::refreshMixing);
    // A loop chosen in the browser arrives as a finished block, whereas a dropped one is first put
    // together by placeLoop(). Both end in the same method.
    connect(loopBrowser, &LoopBrowser::loopChosen, editorCommands, &EditorCommands::handleLoopChosen);

    // The lambda captures the window, so project is read when the signal comes and not when the
    // connection is made. The value is stored before the step is taken, so that the step includes
    // it.
    connect(ribbon, &TransportControls::bpmEdited, songSession, [this](int bpm) {
        if (!project)
            return;
        project->bpm = bpm;
        songSession->snapshotAndRefresh();
    });
    connect(ribbon, &TransportControls::keySignatureEdited, songSession,
            [this](int rootPitchClass, int modeIndex) {
                if (!project)
                    return;
                project->keySignature.rootPitchClass = rootPitchClass;
                // Index 1 is minor; every other index counts as major.
                project->keySignature.mode = modeIndex == 1 ? KeyMode::Minor : KeyMode::Major;
                songSession->snapshotAndRefresh();
            });
    connect(ribbon, &TransportControls::harmonyMuteToggled, songSession, [this](bool muted) {
        if (!project)
            return;
        project->harmonyTrack.muted = muted;
        songSession->snapshotAndRefresh();
    });
    connect(ribbon, &TransportControls::recordVoiceRequested, voiceTakes,
            &VoiceTakes::toggleVoiceRecording);
    connect(ribbon, &TransportControls::importVoiceRequested, voiceTakes, &VoiceTakes::importVoiceFile);
    connect(ribbon, &TransportControls::saveRequested, projectFlows,
            [this] { projectFlows->saveCurrentProject(); });
    connect(ribbon, &TransportControls::newProjectRequested, projectFlows, &ProjectFlows::newProject);
    connect(ribbon, &TransportControls::openProjectRequested, projectFlows,
            &ProjectFlows::openProjectDialog);
    connect(ribbon, &TransportControls::addTrackRequested, editorCommands, &EditorCommands::addTrack);
    connect(ribbon, &TransportControls::removeTrackRequested, editorCommands,
            &EditorCommands::removeSelectedTrack);
    connect(ribbon, &TransportControls::exportMp3Requested, songExports,
            [this] { songExports->exportAudio(true); });
    connect(ribbon, &TransportControls::exportWavRequested, songExports,
            [this] { songExports->exportAudio(false); });
    connect(ribbon, &TransportControls::exportMidiRequested, songExports, &SongExports::exportMidi);
    // 1.25 * 0.8 is 1, so one step in followed by one step out multiplies back to the starting
    // scale.
    connect(ribbon, &TransportControls::zoomInRequested, this, [this] { zoomViews(1.25); });
    connect(ribbon, &TransportControls::zoomOutRequested, this, [this] { zoomViews(0.8); });
    connect(ribbon, &TransportControls::subdivisionChanged, pianoRoll,
            &PianoRollCanvas::setSubdivisionLevel);
}

// Needs the working objects for its receivers. File entries call the same methods as the ribbon's
// buttons, so a change in behaviour belongs in those objects and not in one of the two places.
void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&Archivo"));
    QAction* action = file->addAction(tr("Obra nueva…"), projectFlows, &ProjectFlows::newProject);
    action->setShortcut(QKeySequence::New);
    action = file->addAction(tr("Abrir obra…"), projectFlows, &ProjectFlows::openProjectDialog);
    action->setShortcut(QKeySequence::Open);
    action = file->addAction(tr("Guardar"), projectFlows, [this] { projectFlows->saveCurrentProject(); });
    action->setShortcut(QKeySequence::Save);
    file->addSeparator();
    file->addAction(tr("Importar audio de voz…"), voiceTakes, &VoiceTakes::importVoiceFile);
    file->addSeparator();
    file->addAction(tr("Exportar WAV…"), songExports, [this] { songExports->exportAudio(false); });
    file->addAction(tr("Exportar MP3…"), songExports, [this] { songExports->exportAudio(true); });
    file->addAction(tr("Exportar MIDI…"), songExports, &SongExports::exportMidi);
    file->addSeparator();
    // Leaves through close(), so closeEvent() stops the playback and can still refuse.
    action = file->addAction(tr("Salir"), this, &QWidget::close);
    action->setShortcut(QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(tr("&Edición"));
    undoAction = edit->addAction(tr("Deshacer"), songSession, &SongSession::undoEdit);
    undoAction->setShortcut(QKeySequence::Undo);
    // Undo and redo start disabled and follow availabilityChanged from then on.
    undoAction->setEnabled(false);
    redoAction = edit->addAction(tr("Rehacer"), songSession, &SongSession::redoEdit);
    redoAction->setShortcut(QKeySequence::Redo);
    redoAction->setEnabled(false);

    QMenu* view = menuBar()->addMenu(tr("&Ver"));
    gridMenu = view->addMenu(tr("Qué marca la grilla"));
    // The entries are made without text, since their labels depend on the time signature. Each
    // keeps its level as data, from which updateSubdivisionMenu() writes the label now and again
    // for every adopted song.
    for (int level = 0; level <= 2; ++level) {
        QAction* entry = gridMenu->addAction(QString());
        entry->setData(level);
        // The ribbon's grid selector keeps its own choice.
        connect(entry, &QAction::triggered, this, [this, level] {
            pianoRoll->setSubdivisionLevel(GridSubdivisionLevel(level));
        });
    }
    updateSubdivisionMenu();
    view->addSeparator();
    action = view->addAction(tr("Acercar (tiempo)"), this, [this] { zoomViews(1.25); });
    action->setShortcut(QKeySequence::ZoomIn);
    action = view->addAction(tr("Alejar (tiempo)"), this, [this] { zoomViews(0.8); });
    action->setShortcut(QKeySequence::ZoomOut);

    // The ribbon's play card does the same on the same engine.
    auto* playPause = new QAction(tr("Reproducir/Pausar"), this);
    playPause->setShortcut(Qt::Key_Space);
    // With this context the space bar works whichever window of the application is active, not
    // just this one.
    playPause->setShortcutContext(Qt::ApplicationShortcut);
    connect(playPause, &QAction::triggered, ribbon, &TransportControls::togglePlayback);
    // No menu holds this action, and a shortcut works only for an action that has been added to a
    // widget.
    addAction(playPause);
}

void MainWindow::buildStatusBar()
{
    auto* hint = new QLabel(tr("Espacio reproduce · A-G tocan notas (Shift = sostenido, Z/X "
                               "cambian de octava) · Shift+arrastre selecciona"),
                            this);
    // A widget added this way is hidden while a temporary message is shown; the theme button is
    // added as a permanent one and stays visible.
    statusBar()->addWidget(hint, 0);

    auto* themeButton = new QPushButton(themeButtonText(ThemeManager::instance()->dark), this);
    themeButton->setObjectName(QStringLiteral("toggle_modo"));
    themeButton->setCursor(Qt::PointingHandCursor);
    // Only flips the setting. The button's text and the title bar follow themeChanged, so they are
    // also right when the theme is changed from elsewhere.
    connect(themeButton, &QPushButton::clicked, this, [] {
        ThemeManager* theme = ThemeManager::instance();
        theme->setDark(!theme->dark);
    });
    // The button is the context object, so deleting it ends the connection and the lambda cannot
    // run with a dangling pointer to it.
    connect(ThemeManager::instance(), &ThemeManager::themeChanged, themeButton,
            [this, themeButton](bool dark) {
                themeButton->setText(themeButtonText(dark));
                applyTitleBarTheme(dark);
                // The views repaint in the new colours.
                songSession->notifyChanged();
            });
    statusBar()->addPermanentWidget(themeButton, 0);
}

void MainWindow::applyTitleBarTheme(bool dark)
{
    orvane::platform::setDarkTitleBar(this, dark);
}

void MainWindow::zoomViews(double factor)
{
    pianoRoll->zoomHorizontal(factor);
    arranger->zoomHorizontal(factor);
}

void MainWindow::updateSubdivisionMenu()
{
    // gridMenu is made in buildMenus(), and a song may be adopted without it.
    if (!gridMenu)
        return;
    // Without a song the labels are those for simple time.
    const bool compound = project && project->timeSignature.isCompound;
    // The stored level is held within 0 to 2 before it becomes an enum value.
    for (QAction* entry : gridMenu->actions())
        entry->setText(TransportControls::subdivisionLabel(
            GridSubdivisionLevel(qBound(0, entry->data().toInt(), 2)), compound));
}

void MainWindow::showSelectionAfterRestore()
{
    trackPanel->setProject(project);
    // The restored song may lack the selected track (an added one undone) or have tracks
    // while none is selected (the last one's removal undone): the first track is selected
    // then, as after a removal.
    const int voice = arranger->selectedAudioTrack;
    const int note = arranger->activeNoteTrack;
    // A voice index of 1 with one audio track left fails the test, since 1 < 1 is false. With
    // neither a voice nor a note track selected, the selection is kept only if the song has no
    // note tracks.
    const bool kept = voice >= 0 ? voice < project->audioTracks.size()
                                 : (note >= 0 ? note < project->tracks.size()
                                              : project->tracks.isEmpty());
    // A kept selection is not set again, so the views are brought up to date directly instead of
    // through the arranger.
    if (kept)
        syncSelectionToViews();
    else
        arranger->selectNoteTrack(project->tracks.isEmpty() ? -1 : 0, false);
}

void MainWindow::syncSelectionToViews()
{
    if (!project)
        return;
    // A selected voice track takes precedence over the note tracks. It has no notes to show, so
    // the piano roll gets an empty list and -1 as its active track.
    if (arranger->selectedAudioTrack < 0) {
        trackPanel->showTrack(arranger->activeNoteTrack);
        pianoRoll->setVisibleTracks(arranger->selectedNoteTracks, arranger->activeNoteTrack);
    } else {
        trackPanel->showAudioTrack(arranger->selectedAudioTrack);
        pianoRoll->setVisibleTracks(QList<int>(), -1);
    }
}

// Runs whenever the session has replaced its song, and hands the new one to every view. A view
// that keeps a pointer to the project has to be added here, or it goes on using the previous song.
void MainWindow::adoptProject()
{
    // The engine is bound first, because the piano roll and the arranger receive it together with
    // the song.
    songSession->bindEngine();
    ribbon->setProject(project);
    loopBrowser->setProject(project);
    pianoRoll->setContext(project, engine);
    arranger->setContext(project, engine, loops);
    trackPanel->setProject(project);
    // After the views: the piano roll may give the active track its empty block to edit.
    songSession->resetHistory();
    updateSubdivisionMenu();
    // Comes after the views have received the song, since it hands them track indexes that refer
    // to it.
    syncSelectionToViews();
    stack->setCurrentIndex(0);
    updateWindowTitle();
}

void MainWindow::updateWindowTitle()
{
    // Without a project the name part of the title is empty.
    setWindowTitle(tr("Zurel — %1").arg(project ? project->name : QString()));
}

QString MainWindow::missingBankText() const
{
    return tr("Falta el banco de sonidos %1 — la app funciona sin sonido.").arg(missingBank);
}

void MainWindow::onBankReady(bool loaded)
{
    if (!loaded) {
        statusBar()->showMessage(missingBankText());
        // A hidden window does not open the box; showEvent() does so once the window is shown.
        if (isVisible())
            warnOfMissingBank();
    } else if (statusBar()->currentMessage() == EditorServices::loadingBankText()) {
        // Only the loading text is removed. A message that has replaced it in the meantime stays.
        statusBar()->clearMessage();
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Runs each time the window is shown; warnOfMissingBank() itself sees to it that the box
    // appears once.
    warnOfMissingBank();
}

// A status line is replaced by the next message: without sound the pupil is told once in a
// box, after the window is on screen.
void MainWindow::warnOfMissingBank()
{
    if (missingBank.isEmpty() || bankWarningShown)
        return;
    // Set before the timer is started, so a second call made before the box opens does not queue
    // another one.
    bankWarningShown = true;
    // A zero timer fires from the event loop, after the current show event has been handled. With
    // the window as context, nothing runs if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { QMessageBox::warning(this, tr("Zurel"), missingBankText()); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Playback stops before the question is asked, so it remains stopped even when the user
    // decides to keep the window open.
    if (engine)
        engine->stop();
    if (projectFlows->confirmDiscardChanges())
        event->accept();
    else
        event->ignore();
}

// The members the window's users know it by, kept where the work now lives.

void MainWindow::snapshotAndRefresh() { songSession->snapshotAndRefresh(); }
// This and the following members pass straight on without a null test. They rely on the objects
// made in the constructor and must not be called before those exist.
void MainWindow::undo() { songSession->undoEdit(); }
void MainWindow::redo() { songSession->redoEdit(); }
void MainWindow::startBlankProject() { projectFlows->startBlankProject(); }
void MainWindow::newProject() { projectFlows->newProject(); }
void MainWindow::openProjectDialog() { projectFlows->openProjectDialog(); }
void MainWindow::openProject(const QString& id) { projectFlows->openProject(id); }
// The result is that of ProjectFlows, unchanged, as with the two other bool members below.
bool MainWindow::saveCurrentProject() { return projectFlows->saveCurrentProject(); }
bool MainWindow::projectHasContent() const { return projectFlows->projectHasContent(); }
bool MainWindow::confirmDiscardChanges() { return projectFlows->confirmDiscardChanges(); }
void MainWindow::moveVoiceFilesIntoProjectFolder() { projectFlows->moveVoiceFilesIntoProjectFolder(); }
void MainWindow::addTrack() { editorCommands->addTrack(); }
void MainWindow::removeSelectedTrack() { editorCommands->removeSelectedTrack(); }
void MainWindow::importVoiceFile() { voiceTakes->importVoiceFile(); }
void MainWindow::toggleVoiceRecording() { voiceTakes->toggleVoiceRecording(); }
void MainWindow::exportMidi() { songExports->exportMidi(); }
void MainWindow::exportAudio(bool mp3) { songExports->exportAudio(mp3); }

void MainWindow::createProject(const QString& name, const TimeSignature& timeSignature,
                               const KeySignature& keySignature, int bpm)
{
    projectFlows->createProject(name, timeSignature, keySignature, bpm);
}

// The block's start may be negative here, which places it in the bar under the playhead; without a
// matching accompaniment track, one is made with the given instrument and name.
void MainWindow::handleLoopChosen(const LoopBlock& block, const QString& instrumentId,
                                  const QString& suggestedTrackName)
{
    editorCommands->handleLoopChosen(block, instrumentId, suggestedTrackName);
}

// Unlike in handleLoopChosen(), a negative startBeat means beat 0. The section is a plain int that
// EditorCommands casts to LoopSection, and ids that match no content leave the song as it is.
void MainWindow::placeLoop(const QString& rhythmId, const QString& layerId, int section,
                           int variantIndex, double startBeat)
{
    editorCommands->placeLoop(rhythmId, layerId, section, variantIndex, startBeat);
}
