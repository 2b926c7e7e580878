#include "zurel/app/mainwindow.h"

#include "zurel/app/localstorageprovider.h"
#include "zurel/theme/thememanager.h"
#include "zurel/app/transportcontrols.h"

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
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShowEvent>
#include <QTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Used when ZUREL_CONTENT_URL is not set.
const QString kDefaultContentUrl = QStringLiteral("http://127.0.0.1:8765");

QString themeButtonText(bool dark)
{
    return dark ? MainWindow::tr("☀ Modo claro") : MainWindow::tr("🌙 Modo oscuro");
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Zurel"));
    resize(1360, 860);

    const QString resources = resourcesDir();
    const QString soundfonts = resources + QStringLiteral("/soundfonts");
    const QString loopsFolder = resources + QStringLiteral("/loops");

    storage = new LocalStorageProvider(QString());
    instruments = new InstrumentLibrary(soundfonts, this);
    instruments->loadBuiltinGmInstruments();
    loops = new LoopLibrary(loopsFolder, instruments, this);
    registry = new InstalledContentRegistry(loopsFolder + QStringLiteral("/installed_registry.json"),
                                            soundfonts, this);
    registry->load();
    const QString address = qEnvironmentVariableIsSet("ZUREL_CONTENT_URL")
                                ? qEnvironmentVariable("ZUREL_CONTENT_URL")
                                : kDefaultContentUrl;
    catalog = new ContentCatalog(QUrl(address, QUrl::TolerantMode), this);
    downloads = new ContentDownloadManager(catalog, registry, loops, instruments, this);
    loops->reload();

    player = new SoundfontPlayer(SoundfontPlayer::Mode::Realtime, this);
    const QString bank = soundfonts + QStringLiteral("/zurel_bank_gm.sf2");
    if (!player->loadGmBank(bank)) {
        missingBank = bank;
        statusBar()->showMessage(missingBankText());
    }
    engine = new PlaybackEngine(player, loops, instruments, this);
    recorder = new AudioRecorder(this);
    undoStack = new UndoStack(this);

    stack = new QStackedWidget(this);
    setCentralWidget(stack);
    stack->addWidget(buildEditorView());
    stack->setCurrentIndex(0);

    connect(undoStack, &UndoStack::availabilityChanged, this, [this](bool canUndo, bool canRedo) {
        if (undoAction)
            undoAction->setEnabled(canUndo);
        if (redoAction)
            redoAction->setEnabled(canRedo);
    });
    buildMenus();
    buildStatusBar();
    applyTitleBarTheme(ThemeManager::instance()->dark);

    connect(recorder, &AudioRecorder::recordingFailed, this, [this](const QString& error) {
        recordingVoice = false;
        QMessageBox::warning(this, tr("Grabación"), error);
    });

    startBlankProject();
}

MainWindow::~MainWindow()
{
    // The widgets go after this object's own part: a field that loses the focus then (the
    // inspector's name) must not reach the half-destroyed window.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    delete storage;
}

QString MainWindow::resourcesDir() const
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
    if (QDir(beside).exists())
        return beside;
    return QDir::currentPath() + QStringLiteral("/resources");
}

void MainWindow::openProjectById(const QString& id)
{
    openProject(id);
}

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
    editors->setStretchFactor(0, 3);
    editors->setStretchFactor(1, 2);
    // The size hints would otherwise decide the first split; scaled to the real height.
    editors->setSizes({3000, 2000});

    auto* side = new QScrollArea(outer);
    // Tab goes to the controls inside; the area itself would be a stop with no mark.
    side->setFocusPolicy(Qt::NoFocus);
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
    outer->setStretchFactor(0, 1);
    outer->setStretchFactor(1, 0);
    outer->setCollapsible(1, true);

    connect(pianoRoll, &PianoRollCanvas::edited, this, &MainWindow::snapshotAndRefresh);
    connect(arranger, &TrackArranger::edited, this, &MainWindow::snapshotAndRefresh);
    connect(arranger, &TrackArranger::openMelodyBlock, this, [this](int trackIndex, int blockIndex) {
        arranger->selectNoteTrack(trackIndex, false);
        pianoRoll->setActiveBlock(trackIndex, blockIndex);
    });
    connect(arranger, &TrackArranger::laneSelectionChanged, this, &MainWindow::syncSelectionToViews);
    connect(arranger, &TrackArranger::loopDropped, this,
            [this](const QString& rhythmId, const QString& layerId, LoopSection section,
                   int variantIndex, double startBeat) {
                placeLoop(rhythmId, layerId, int(section), variantIndex, startBeat);
            });
    connect(trackPanel, &TrackHeaderPanel::trackEdited, this, &MainWindow::snapshotAndRefresh);
    // Volume, mute, solo and humanizer intensity are heard at once but are no undo step.
    connect(trackPanel, &TrackHeaderPanel::mixingChanged, this, [this] {
        if (engine)
            engine->refreshChannels();
    });
    connect(loopBrowser, &LoopBrowser::loopChosen, this, &MainWindow::handleLoopChosen);

    connect(ribbon, &TransportControls::bpmEdited, this, [this](int bpm) {
        if (!project)
            return;
        project->bpm = bpm;
        snapshotAndRefresh();
    });
    connect(ribbon, &TransportControls::keySignatureEdited, this, [this](int rootPitchClass, int modeIndex) {
        if (!project)
            return;
        project->keySignature.rootPitchClass = rootPitchClass;
        project->keySignature.mode = modeIndex == 1 ? KeyMode::Minor : KeyMode::Major;
        snapshotAndRefresh();
    });
    connect(ribbon, &TransportControls::harmonyMuteToggled, this, [this](bool muted) {
        if (!project)
            return;
        project->harmonyTrack.muted = muted;
        snapshotAndRefresh();
    });
    connect(ribbon, &TransportControls::recordVoiceRequested, this, &MainWindow::toggleVoiceRecording);
    connect(ribbon, &TransportControls::importVoiceRequested, this, &MainWindow::importVoiceFile);
    connect(ribbon, &TransportControls::saveRequested, this, [this] { saveCurrentProject(); });
    connect(ribbon, &TransportControls::newProjectRequested, this, &MainWindow::newProject);
    connect(ribbon, &TransportControls::openProjectRequested, this, &MainWindow::openProjectDialog);
    connect(ribbon, &TransportControls::addTrackRequested, this, &MainWindow::addTrack);
    connect(ribbon, &TransportControls::removeTrackRequested, this, &MainWindow::removeSelectedTrack);
    connect(ribbon, &TransportControls::exportMp3Requested, this, [this] { exportAudio(true); });
    connect(ribbon, &TransportControls::exportWavRequested, this, [this] { exportAudio(false); });
    connect(ribbon, &TransportControls::exportMidiRequested, this, &MainWindow::exportMidi);
    connect(ribbon, &TransportControls::zoomInRequested, this, [this] { zoomViews(1.25); });
    connect(ribbon, &TransportControls::zoomOutRequested, this, [this] { zoomViews(0.8); });
    connect(ribbon, &TransportControls::subdivisionChanged, pianoRoll,
            &PianoRollCanvas::setSubdivisionLevel);
    return page;
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&Archivo"));
    QAction* action = file->addAction(tr("Obra nueva…"), this, &MainWindow::newProject);
    action->setShortcut(QKeySequence::New);
    action = file->addAction(tr("Abrir obra…"), this, &MainWindow::openProjectDialog);
    action->setShortcut(QKeySequence::Open);
    action = file->addAction(tr("Guardar"), this, [this] { saveCurrentProject(); });
    action->setShortcut(QKeySequence::Save);
    file->addSeparator();
    file->addAction(tr("Importar audio de voz…"), this, &MainWindow::importVoiceFile);
    file->addSeparator();
    file->addAction(tr("Exportar WAV…"), this, [this] { exportAudio(false); });
    file->addAction(tr("Exportar MP3…"), this, [this] { exportAudio(true); });
    file->addAction(tr("Exportar MIDI…"), this, &MainWindow::exportMidi);
    file->addSeparator();
    action = file->addAction(tr("Salir"), this, &QWidget::close);
    action->setShortcut(QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(tr("&Edición"));
    undoAction = edit->addAction(tr("Deshacer"), this, &MainWindow::undo);
    undoAction->setShortcut(QKeySequence::Undo);
    undoAction->setEnabled(false);
    redoAction = edit->addAction(tr("Rehacer"), this, &MainWindow::redo);
    redoAction->setShortcut(QKeySequence::Redo);
    redoAction->setEnabled(false);

    QMenu* view = menuBar()->addMenu(tr("&Ver"));
    gridMenu = view->addMenu(tr("Qué marca la grilla"));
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

    auto* playPause = new QAction(tr("Reproducir/Pausar"), this);
    playPause->setShortcut(Qt::Key_Space);
    playPause->setShortcutContext(Qt::ApplicationShortcut);
    connect(playPause, &QAction::triggered, this, &MainWindow::togglePlayback);
    addAction(playPause);
}

void MainWindow::buildStatusBar()
{
    auto* hint = new QLabel(tr("Espacio reproduce · A-G tocan notas (Shift = sostenido, Z/X "
                               "cambian de octava) · Shift+arrastre selecciona"),
                            this);
    statusBar()->addWidget(hint, 0);

    auto* themeButton = new QPushButton(themeButtonText(ThemeManager::instance()->dark), this);
    themeButton->setObjectName(QStringLiteral("toggle_modo"));
    themeButton->setCursor(Qt::PointingHandCursor);
    connect(themeButton, &QPushButton::clicked, this, [] {
        ThemeManager* theme = ThemeManager::instance();
        theme->setDark(!theme->dark);
    });
    connect(ThemeManager::instance(), &ThemeManager::themeChanged, themeButton,
            [this, themeButton](bool dark) {
                themeButton->setText(themeButtonText(dark));
                applyTitleBarTheme(dark);
                if (project)
                    emit project->changed();
            });
    statusBar()->addPermanentWidget(themeButton, 0);
}

void MainWindow::applyTitleBarTheme(bool dark)
{
    orvane::platform::setDarkTitleBar(this, dark);
}

void MainWindow::togglePlayback()
{
    // The ribbon's play card does the same on the same engine.
    ribbon->togglePlayback();
}

void MainWindow::zoomViews(double factor)
{
    pianoRoll->zoomHorizontal(factor);
    arranger->zoomHorizontal(factor);
}

void MainWindow::updateSubdivisionMenu()
{
    if (!gridMenu)
        return;
    const bool compound = project && project->timeSignature.isCompound;
    for (QAction* entry : gridMenu->actions())
        entry->setText(TransportControls::subdivisionLabel(
            GridSubdivisionLevel(qBound(0, entry->data().toInt(), 2)), compound));
}

void MainWindow::snapshotAndRefresh()
{
    if (!project)
        return;
    undoStack->snapshot(*project);
    emit project->changed();
    if (engine) {
        engine->refreshChannels();
        engine->rescheduleIfPlaying();
    }
}

void MainWindow::undo()
{
    if (!project || undoStack->currentIndex() <= 0)
        return;
    // The name is the one the song was saved under; a snapshot from before the first save
    // would give the folder's song its old name back.
    const QString name = project->name;
    project->loadJson(undoStack->undo(*project));
    project->name = name;
    emit project->changed();
    showSelectionAfterRestore();
}

void MainWindow::redo()
{
    if (!project || undoStack->currentIndex() >= undoStack->count() - 1)
        return;
    const QString name = project->name;
    project->loadJson(undoStack->redo());
    project->name = name;
    emit project->changed();
    showSelectionAfterRestore();
}

void MainWindow::showSelectionAfterRestore()
{
    trackPanel->setProject(project);
    // The restored song may lack the selected track (an added one undone) or have tracks
    // while none is selected (the last one's removal undone): the first track is selected
    // then, as after a removal.
    const int voice = arranger->selectedAudioTrack;
    const int note = arranger->activeNoteTrack;
    const bool kept = voice >= 0 ? voice < project->audioTracks.size()
                                 : (note >= 0 ? note < project->tracks.size()
                                              : project->tracks.isEmpty());
    if (kept)
        syncSelectionToViews();
    else
        arranger->selectNoteTrack(project->tracks.isEmpty() ? -1 : 0, false);
}

void MainWindow::syncSelectionToViews()
{
    if (!project)
        return;
    if (arranger->selectedAudioTrack < 0) {
        trackPanel->showTrack(arranger->activeNoteTrack);
        pianoRoll->setVisibleTracks(arranger->selectedNoteTracks, arranger->activeNoteTrack);
    } else {
        trackPanel->showAudioTrack(arranger->selectedAudioTrack);
        pianoRoll->setVisibleTracks(QList<int>(), -1);
    }
}

void MainWindow::adoptProject()
{
    voiceFilesInRoot = false;
    engine->setProject(project);
    engine->setVoiceFolder(currentProjectId.isEmpty() ? QString()
                                                      : storage->projectFolder(currentProjectId));
    ribbon->setProject(project);
    loopBrowser->setProject(project);
    pianoRoll->setContext(project, engine);
    arranger->setContext(project, engine, loops);
    trackPanel->setProject(project);
    undoStack->reset(*project);
    updateSubdivisionMenu();
    syncSelectionToViews();
    stack->setCurrentIndex(0);
    updateWindowTitle();
}

void MainWindow::updateWindowTitle()
{
    setWindowTitle(tr("Zurel — %1").arg(project ? project->name : QString()));
}

QString MainWindow::missingBankText() const
{
    return tr("Falta el banco de sonidos %1 — la app funciona sin sonido.").arg(missingBank);
}

// A status line is replaced by the next message: without sound the pupil is told once in a
// box, after the window is on screen.
void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (missingBank.isEmpty() || bankWarningShown)
        return;
    bankWarningShown = true;
    QTimer::singleShot(0, this, [this] { QMessageBox::warning(this, tr("Zurel"), missingBankText()); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (engine)
        engine->stop();
    if (confirmDiscardChanges())
        event->accept();
    else
        event->ignore();
}
