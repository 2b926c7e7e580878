#include "windowfixture.h"

#include "zurel/app/editorservices.h"
#include "zurel/app/mainwindow.h"
#include "zurel/app/projectstorageprovider.h"
#include "zurel/app/startup.h"
#include "zurel/theme/thememanager.h"
#include "zurel/app/transportcontrols.h"

#include "zurel/audio/audiorecorder.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/audio/soundfontplayer.h"
#include "zurel/content/contentcatalog.h"
#include "zurel/model/project.h"
#include "zurel/model/undostack.h"
#include "zurel/views/pianorollcanvas.h"
#include "zurel/views/trackarranger.h"
#include "zurel/views/trackheaderpanel.h"

#include "enginefixture.h"
#include "platform/platform.h"
#include "testsupport/filedialogdriver.h"
#include "testsupport/loopbackhttpserver.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace windowfixture;

namespace {

// One melody block of `count` notes, a beat apart.
MelodyBlock blockOfNotes(int count)
{
    // Pitches climb a semitone per note: a count of 8 gives 60 to 67 on beats 0 to 7, and a block
    // 8 beats long that ends with its last note.
    MelodyBlock block;
    block.durationBeats = count;
    for (int i = 0; i < count; ++i) {
        NoteEvent note;
        note.pitch = 60 + i;
        note.startBeat = i;
        note.durationBeats = 1;
        note.velocity = 100;
        block.notes.append(note);
    }
    return block;
}

// Keeps the menu's order, so comparing the list checks the order of the entries as well as their
// wording.
QStringList gridTexts(const MainWindow& window)
{
    QStringList texts;
    for (const QAction* entry : window.gridMenu->actions())
        texts.append(entry->text());
    return texts;
}

// How many connections a signal has: a view bound twice must not be connected twice.
// QObject::receivers is protected; its address, taken through a class that makes it
// public, calls it on any object.
struct ReceiversAccess : QObject
{
    using QObject::receivers;
};

int receiverCount(const QObject* object, const char* signal)
{
    // The using declaration names the base member, so the pointer has the type of a QObject member
    // function and may be applied to an object that is no ReceiversAccess.
    const auto receivers = &ReceiversAccess::receivers;
    return (object->*receivers)(signal);
}

int changedReceivers(const Project* song)
{
    // receivers looks the signal up by its text, so the SIGNAL macro is needed here and a pointer
    // to the member would not do.
    return receiverCount(song, SIGNAL(changed()));
}

int playheadReceivers(const PlaybackEngine* engine)
{
    // The parameter type is part of the text looked up. A signature that does not match counts as
    // 0 receivers instead of failing to compile.
    return receiverCount(engine, SIGNAL(playheadChanged(double)));
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void noResources_bankWarningWithPathUnderCurrentFolder();
    void backgroundBank_windowFirst_thenSoundAndTheExportAsked();
    void backgroundBank_missing_warnsOnceItIsKnown();
    void contentAddress_data();
    void contentAddress();
    void undo_offAtStart_onAfterEdit();
    void undo_restoresInPlace_engineNotRescheduled();
    void undo_afterFirstSave_keepsTheSavedName();
    void gridMenu_textsFollowTheMeter_data();
    void gridMenu_textsFollowTheMeter();
    void gridMenu_setsThePianoRollOnly();
    void ribbonEdits_areEditSteps_data();
    void ribbonEdits_areEditSteps();
    void inspector_mixingIsNoStep_trackEditIs();
    void undo_rebindsTheInspectorOnTheSelectedTrack();
    void views_bindingTwiceConnectsOnce();
    void views_noTrackLeft_selectsNothing();
    void zoom_movesBothViewsTogether();
    void space_pausesAndPlaysOn();
    void themeButton_switchesTextTitleBarAndRepaints();
    void recordingFailure_warnsAndClearsRecording();

private:
    std::unique_ptr<StagedResources> resources;
};

void MainWindowTest::initTestCase()
{
    resources = std::make_unique<StagedResources>();
    QVERIFY(resources->isValid());
    // An address inherited from the shell would replace the default one that the "not set" row of
    // contentAddress expects.
    qunsetenv("ZUREL_CONTENT_URL");
}

void MainWindowTest::cleanupTestCase()
{
    resources.reset();
}

void MainWindowTest::noResources_bankWarningWithPathUnderCurrentFolder()
{
    // Given a program folder and a current folder, neither with resources
    QTemporaryDir program;
    QTemporaryDir empty;
    const QString current = QDir(empty.path()).canonicalPath();
    EditorServices services(resourcesFolder(program.path(), current));
    QVERIFY(!services.loadBank());
    const auto window = makeWindow(services);
    const QString resourcesDir = window->resourcesDir();

    // Then the bank is looked for under the current folder, and the window still works
    const QString bank = current + QStringLiteral("/resources/soundfonts/zurel_bank_gm.sf2");
    const QString warning = QStringLiteral("Falta el banco de sonidos %1 — la app funciona sin sonido.").arg(bank);
    QCOMPARE(resourcesDir, current + QStringLiteral("/resources"));
    // (while resources beside the program win)
    QVERIFY(QDir(program.path()).mkdir(QStringLiteral("resources")));
    QCOMPARE(resourcesFolder(program.path(), current), program.path() + QStringLiteral("/resources"));
    QCOMPARE(window->statusBar()->currentMessage(), warning);
    QCOMPARE(window->windowTitle(), QStringLiteral("Zurel — Obra sin título"));
    QVERIFY(window->project);

    // And once on screen it says so in a box, the first time only
    BoxLog log;
    answerBox(QMessageBox::Ok, &log);
    window->show();
    QTRY_COMPARE(log, QStringList{QStringLiteral("Zurel|") + warning});
    window->hide();
    window->show();
    QCoreApplication::processEvents(); // the box would be posted now
    QCOMPARE(log.size(), 1);

    // Audio exports refuse before asking for a file; MIDI still exports
    for (const bool mp3 : {false, true}) {
        log.clear();
        answerBox(QMessageBox::Ok, &log);
        window->exportAudio(mp3);
        QCOMPARE(log, QStringList{(mp3 ? QStringLiteral("Exportar MP3|") : QStringLiteral("Exportar WAV|"))
                                  + QStringLiteral("Falta el banco de sonidos %1: sin él no se puede "
                                                   "exportar audio. La exportación MIDI funciona igual.")
                                        .arg(bank)});
    }
    const QString midi = empty.filePath(QStringLiteral("obra.mid"));
    const auto files = testsupport::answerFileDialog(midi);
    window->exportMidi();
    QVERIFY(files->shown);
    QVERIFY(QFileInfo(midi).size() > 0);

    // And with the staged resources there is no warning
    const auto sounding = makeWindow();
    QCOMPARE(sounding->statusBar()->currentMessage(), QString());
    QVERIFY(sounding->missingBank.isEmpty());
}

void MainWindowTest::backgroundBank_windowFirst_thenSoundAndTheExportAsked()
{
    // Given services that load the (tiny) bank on a worker, as start-up makes them
    EditorServices services(resources->resourcesPath(), EditorServices::BankLoad::InBackground);
    QSignalSpy ready(services.player.get(), &SoundfontPlayer::gmBankReady);
    const auto window = makeWindow(services);

    // Then the window is there before the bank, and says what it waits for
    QVERIFY(services.player->isLoading());
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Cargando el banco de sonidos…"));
    // and an audio export asked now asks for its file once the bank is in
    QTemporaryDir out;
    const QString wav = out.filePath(QStringLiteral("obra.wav"));
    const auto files = testsupport::answerFileDialog(wav);
    window->exportAudio(false);
    window->exportAudio(false); // asked twice: still one export
    QVERIFY(!files->shown);
    window->engine->play(0);
    QVERIFY(!window->engine->isPlaying());

    QVERIFY(ready.wait());
    QCOMPARE(ready.at(0).at(0).toBool(), true);
    QVERIFY(window->missingBank.isEmpty());
    QTRY_VERIFY(QFileInfo(wav).size() > 44);
    QVERIFY(files->shown);
    // the play asked while loading started, and the status line moved on
    QVERIFY(window->engine->isPlaying());
    window->engine->stop();
    QVERIFY(window->statusBar()->currentMessage() != QStringLiteral("Cargando el banco de sonidos…"));
}

void MainWindowTest::backgroundBank_missing_warnsOnceItIsKnown()
{
    QTemporaryDir program;
    QTemporaryDir empty;
    const QString resourcesDir = resourcesFolder(program.path(), QDir(empty.path()).canonicalPath());
    EditorServices services(resourcesDir, EditorServices::BankLoad::InBackground);
    QSignalSpy ready(services.player.get(), &SoundfontPlayer::gmBankReady);
    BoxLog log;
    answerBox(QMessageBox::Ok, &log);
    // Shown, not awaited active: the warning box may take the activation first
    const auto window = makeWindow(services);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Nothing is known to be missing yet: no box while the bank is still being looked for
    QCoreApplication::processEvents();
    if (services.player->isLoading()) {
        QCOMPARE(log.size(), 0);
        QVERIFY(ready.wait());
    }
    const QString bank = resourcesDir + QStringLiteral("/soundfonts/zurel_bank_gm.sf2");
    const QString warning = QStringLiteral("Falta el banco de sonidos %1 — la app funciona sin sonido.").arg(bank);
    QTRY_COMPARE(log, QStringList{QStringLiteral("Zurel|") + warning});
    QCOMPARE(window->statusBar()->currentMessage(), warning);
    QCOMPARE(window->missingBank, bank);
    // and the audio exports refuse as with a bank missing from the start
    log.clear();
    answerBox(QMessageBox::Ok, &log);
    window->exportAudio(true);
    QCOMPARE(log.size(), 1);
    QVERIFY(log.entries().at(0).startsWith(QStringLiteral("Exportar MP3|Falta el banco de sonidos")));
}

void MainWindowTest::contentAddress_data()
{
    QTest::addColumn<bool>("set");
    QTest::newRow("ZUREL_CONTENT_URL set") << true;
    QTest::newRow("not set") << false;
}

void MainWindowTest::contentAddress()
{
    QFETCH(bool, set);
    testsupport::LoopbackHttpServer server;
    QVERIFY(server.start());
    server.route(QStringLiteral("/catalog.json"), testsupport::HttpReply::json("{\"rhythms\": []}"));
    if (set)
        qputenv("ZUREL_CONTENT_URL", server.baseUrl().toString().toUtf8());
    EditorServices services(resources->resourcesPath());
    qunsetenv("ZUREL_CONTENT_URL");
    const auto window = makeWindow(services);

    if (!set) {
        QCOMPARE(window->catalog->baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:8765")));
        return;
    }
    QCOMPARE(window->catalog->baseUrl(), server.baseUrl());
    // The catalogue really goes there.
    QSignalSpy loaded(window->catalog, &ContentCatalog::catalogLoaded);
    window->catalog->refresh();
    QVERIFY(loaded.wait(5000));
    QCOMPARE(server.requestedPaths(), QStringList{QStringLiteral("/catalog.json")});
}

void MainWindowTest::undo_offAtStart_onAfterEdit()
{
    const auto window = makeWindow();
    QVERIFY(!window->undoAction->isEnabled());
    QVERIFY(!window->redoAction->isEnabled());

    // An edit step that changes nothing adds no step.
    window->snapshotAndRefresh();
    QVERIFY(!window->undoAction->isEnabled());

    window->project->bpm = 96;
    window->snapshotAndRefresh();
    QVERIFY(window->undoAction->isEnabled());
    QVERIFY(!window->redoAction->isEnabled());

    // With a single step recorded, one undo reaches the start: undo goes off and redo comes on.
    window->undo();
    QVERIFY(!window->undoAction->isEnabled());
    QVERIFY(window->redoAction->isEnabled());
}

void MainWindowTest::undo_restoresInPlace_engineNotRescheduled()
{
    // Given a playing song to which an edit added eight notes
    const auto window = makeWindow();
    Project* song = window->project;
    // Installed before play, so playback takes its time from a clock the test controls.
    enginefixture::installClock(*window->engine);
    window->engine->play(0);
    if (!window->engine->isPlaying())
        QSKIP("FluidSynth made no synthesiser here");
    window->project->tracks[0].melodyBlocks.append(blockOfNotes(8));
    window->snapshotAndRefresh();
    // Beat 1e9 lies far past the song's end, so the cursor for it measures the length of the
    // schedule. Eight notes, each with a start and an end, make at least 16 events.
    const int scheduled = window->engine->cursorForBeat(1e9);
    QVERIFY(scheduled >= 16);

    // When the edit is undone
    QSignalSpy changed(song, &Project::changed);
    window->undo();

    // Then the same song object holds the old state, the views were told once, and the
    // engine still plays the schedule it had
    QCOMPARE(window->project, song);
    // The song is compared by address first, so the note count is known to come from the object
    // the views and the engine already hold.
    QCOMPARE(noteCount(*song), 0);
    QCOMPARE(changed.size(), 1);
    // The song is empty now, yet the schedule has its old length: undo leaves what was already
    // scheduled alone.
    QCOMPARE(window->engine->cursorForBeat(1e9), scheduled);
    QVERIFY(window->engine->isPlaying());

    // And redo brings the notes back, again in place
    window->redo();
    QCOMPARE(window->project, song);
    QCOMPARE(noteCount(*song), 8);
    QCOMPARE(changed.size(), 2);

    // While the next edit step reschedules
    song->tracks[0].melodyBlocks.clear();
    // This is the contrast to undo: snapshotAndRefresh builds the schedule from the emptied track,
    // so the notes' events go and the cursor falls below the earlier value.
    window->snapshotAndRefresh();
    QVERIFY(window->engine->cursorForBeat(1e9) < scheduled);
}

void MainWindowTest::undo_afterFirstSave_keepsTheSavedName()
{
    // Given an unsaved song with one edit, then saved as "Tema"
    const auto window = makeWindow();
    window->project->bpm = 90;
    window->snapshotAndRefresh();
    BoxLog log;
    // Arranged before the save, because saveCurrentProject does not return until its name prompt
    // has been answered.
    answerPrompt(QStringLiteral("Tema"), false, &log);
    QVERIFY(window->saveCurrentProject());
    const QString id = window->currentProjectId;

    // When the edit is undone and redone, then undone again and the song saved
    window->undo();
    // The state that undo goes back to was recorded before the song had its name, so restoring it
    // whole would bring the untitled name back. Only the tempo may move, between 90 and 120.
    QCOMPARE(window->project->bpm, 120);
    QCOMPARE(window->project->name, QStringLiteral("Tema"));
    window->redo();
    QCOMPARE(window->project->bpm, 90);
    QCOMPARE(window->project->name, QStringLiteral("Tema"));
    window->undo();
    QVERIFY(window->saveCurrentProject());

    // Then title and file keep the name the song was saved under
    QCOMPARE(window->windowTitle(), QStringLiteral("Zurel — Tema"));
    // The caller owns the loaded project, so it goes straight into a unique_ptr. Reading it back
    // by id checks the stored song and not the one in memory.
    std::unique_ptr<Project> stored(window->storage->loadProject(id, nullptr));
    QVERIFY(stored);
    QCOMPARE(stored->name, QStringLiteral("Tema"));
    QCOMPARE(stored->bpm, 120);
    // One entry for two saves: the second save knew the song and asked for no name.
    QCOMPARE(log.entries().size(), 1);
}

void MainWindowTest::gridMenu_textsFollowTheMeter_data()
{
    QTest::addColumn<bool>("compound");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("simple") << false
                            << QStringList{"Pulso (el pie)", "División binaria (de a 2)",
                                           "Subdivisión (de a 4)"};
    QTest::newRow("compound") << true
                              << QStringList{"Pulso (el pie)", "División ternaria (de a 3)",
                                             "Subdivisión (de a 6)"};
}

void MainWindowTest::gridMenu_textsFollowTheMeter()
{
    QFETCH(bool, compound);
    QFETCH(QStringList, texts);
    const auto window = makeWindow();
    // The default meter serves the simple row. For 6/8 the third member marks the meter as
    // compound.
    TimeSignature meter;
    if (compound)
        meter = TimeSignature{6, 8, true};
    window->createProject(QStringLiteral("Grilla"), meter, KeySignature(), 100);
    QCOMPARE(gridTexts(*window), texts);
    QCOMPARE(window->gridMenu->title(), QStringLiteral("Qué marca la grilla"));
}

void MainWindowTest::gridMenu_setsThePianoRollOnly()
{
    const auto window = makeWindow();
    // Piano roll and ribbon both start on the middle level, so a later difference between them
    // comes from the menu.
    QCOMPARE(window->pianoRoll->subdivision, GridSubdivisionLevel::Half);
    QCOMPARE(window->ribbon->gridCombo->currentIndex(), 1);
    // The entries run from coarse to fine: 0 is Beat, 1 is Half, 2 is Quarter.
    window->gridMenu->actions().at(2)->trigger();
    QCOMPARE(window->pianoRoll->subdivision, GridSubdivisionLevel::Quarter);
    window->gridMenu->actions().at(0)->trigger();
    QCOMPARE(window->pianoRoll->subdivision, GridSubdivisionLevel::Beat);
    // The menu does not write back to the ribbon, whose selector still shows entry 1 after two
    // changes of the piano roll.
    QCOMPARE(window->ribbon->gridCombo->currentIndex(), 1);
    // The grid is a setting of the view and not part of the song, so it adds no undo step.
    QVERIFY(!window->undoAction->isEnabled());

    // The ribbon's selector sets the piano roll too.
    window->ribbon->gridCombo->setCurrentIndex(2);
    QCOMPARE(window->pianoRoll->subdivision, GridSubdivisionLevel::Quarter);
}

void MainWindowTest::ribbonEdits_areEditSteps_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("tempo") << "tempo";
    QTest::newRow("key") << "key";
    QTest::newRow("mode") << "mode";
    QTest::newRow("chord guide") << "chords";
}

void MainWindowTest::ribbonEdits_areEditSteps()
{
    QFETCH(QString, control);
    const auto window = makeWindow();
    TransportControls* ribbon = window->ribbon;
    QSignalSpy changed(window->project, &Project::changed);
    // These setters emit their change signals only when the value really changes, so each row
    // picks one unlike the start: tempo 95 against 120, key entry 2 against 0, mode entry 1
    // against 0.
    if (control == "tempo")
        ribbon->tempoSpin->setValue(95);
    else if (control == "key")
        ribbon->keyCombo->setCurrentIndex(2);
    else if (control == "mode")
        ribbon->modeCombo->setCurrentIndex(1);
    else
        ribbon->chordGuideButton->click();

    // Key and mode share one KeySignature, so each row also checks that the other half is kept:
    // key entry 2 gives {2, Major}, mode entry 1 gives {0, Minor}.
    const Project& song = *window->project;
    if (control == "tempo")
        QCOMPARE(song.bpm, 95);
    else if (control == "key")
        QCOMPARE(song.keySignature, (KeySignature{2, KeyMode::Major}));
    else if (control == "mode")
        QCOMPARE(song.keySignature, (KeySignature{0, KeyMode::Minor}));
    else
        QVERIFY(song.harmonyTrack.muted);
    // A lower bound, since one edit may announce itself more than once.
    QVERIFY(changed.size() >= 1);
    QVERIFY(window->undoAction->isEnabled());
    // The checks after the undo cover all the controls in every row, so an undo that disturbed
    // another setting would show too.
    window->undo();
    QCOMPARE(window->project->bpm, 120);
    QCOMPARE(window->project->keySignature, KeySignature());
    QVERIFY(!window->project->harmonyTrack.muted);
}

void MainWindowTest::inspector_mixingIsNoStep_trackEditIs()
{
    // Given the first track shown in the inspector
    const auto window = makeWindow();
    QCOMPARE(window->trackPanel->trackIndex, 0);
    QSignalSpy changed(window->project, &Project::changed);

    // A volume change is heard but is no undo step and no rebuild
    window->trackPanel->volumeSlider->setValue(window->trackPanel->volumeSlider->value() / 2);
    QVERIFY(window->project->tracks[0].volume < 0.7f);
    QCOMPARE(changed.size(), 0);
    QVERIFY(!window->undoAction->isEnabled());
    // The stack counts the starting state as an entry, so a count of 1 means there is nothing to
    // undo.
    QCOMPARE(window->undoStack->count(), 1);

    // A new name is one
    window->trackPanel->nameEdit->setText(QStringLiteral("Flauta"));
    // setText does not emit editingFinished; a user does that by pressing Enter or leaving the
    // field, so the test emits it by hand.
    emit window->trackPanel->nameEdit->editingFinished();
    QCOMPARE(window->project->tracks[0].name, QStringLiteral("Flauta"));
    QVERIFY(changed.size() >= 1);
    QVERIFY(window->undoAction->isEnabled());
}

void MainWindowTest::undo_rebindsTheInspectorOnTheSelectedTrack()
{
    const auto window = makeWindow();
    QCOMPARE(window->trackPanel->trackIndex, 0);
    window->project->bpm = 100;
    window->snapshotAndRefresh();
    window->undo();
    QCOMPARE(window->trackPanel->project, window->project);
    QCOMPARE(window->trackPanel->trackIndex, 0);
    QCOMPARE(window->trackPanel->audioTrackIndex, -1);
    window->redo();
    QCOMPARE(window->trackPanel->trackIndex, 0);
}

void MainWindowTest::views_bindingTwiceConnectsOnce()
{
    const auto window = makeWindow();
    // Counts are taken from the window as built and compared later, so the test need not know how
    // many receivers there are.
    const int songReceivers = changedReceivers(window->project);
    const int engineReceivers = playheadReceivers(window->engine);
    QVERIFY(songReceivers >= 3); // ribbon, piano roll, arranger at least
    // Adopting the same project again runs the binding twice more. Connections that were simply
    // added would raise both counts each time.
    window->adoptProject();
    window->adoptProject();
    QCOMPARE(changedReceivers(window->project), songReceivers);
    QCOMPARE(playheadReceivers(window->engine), engineReceivers);

    // A new song takes the connections over; the old one keeps none of the views'
    Project* old = window->project;
    window->createProject(QStringLiteral("Otra"), TimeSignature(), KeySignature(), 120);
    // The old pointer is compared but not followed, since the window may have freed that song.
    QVERIFY(window->project != old);
    QCOMPARE(changedReceivers(window->project), songReceivers);
    QCOMPARE(playheadReceivers(window->engine), engineReceivers);
}

void MainWindowTest::views_noTrackLeft_selectsNothing()
{
    // Given a song whose last track was removed
    const auto window = makeWindow();
    // Emptied behind the window's back, so the indices the views hold point at no track until the
    // refresh.
    window->project->tracks.clear();
    window->snapshotAndRefresh();
    window->arranger->selectNoteTrack(-1, false);

    // Then nothing is selected anywhere and the views keep working
    QCOMPARE(window->arranger->activeNoteTrack, -1);
    QCOMPARE(window->pianoRoll->activeTrack, -1);
    QCOMPARE(window->trackPanel->trackIndex, -1);
    // Sends the views through another refresh with no track to draw; the test gets past this only
    // if they cope with index -1.
    emit window->project->changed();
    window->undo();
    QCOMPARE(window->project->tracks.size(), 1);
}

void MainWindowTest::zoom_movesBothViewsTogether()
{
    const auto window = makeWindow();
    // Emitted in place of a click on the ribbon. One step multiplies the zoom by 1.25.
    emit window->ribbon->zoomInRequested();
    QCOMPARE(window->pianoRoll->hZoom, 1.25);
    QCOMPARE(window->arranger->hZoom, 1.25);
    // The View menu's entry, by its shortcut
    QAction* zoomOut = nullptr;
    // The entry is found by the platform's standard zoom-out shortcut, so the test does not depend
    // on its text.
    for (QAction* action : window->findChildren<QAction*>())
        if (action->shortcut() == QKeySequence(QKeySequence::ZoomOut))
            zoomOut = action;
    QVERIFY(zoomOut);
    // Two steps out from 1.25: the first divides to 1.0, the second to 0.8.
    zoomOut->trigger();
    zoomOut->trigger();
    QCOMPARE(window->pianoRoll->hZoom, 0.8);
    QCOMPARE(window->arranger->hZoom, 0.8);
}

void MainWindowTest::space_pausesAndPlaysOn()
{
    const auto window = makeWindow();
    // Sixteen beats of notes leave plenty to play after the pause near beat 2.
    window->project->tracks[0].melodyBlocks.append(blockOfNotes(16));
    window->snapshotAndRefresh();
    window->show();
    // Shortcuts are delivered to the active window only, so the space key would be lost without
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    enginefixture::ManualClock* clock = enginefixture::installClock(*window->engine);

    QTest::keyClick(window.get(), Qt::Key_Space);
    if (!window->engine->isPlaying())
        QSKIP("FluidSynth made no synthesiser here");
    clock->setSeconds(1.0); // two beats at 120
    // Setting the clock alone moves nothing; the tick makes the engine read it and advance the
    // playhead.
    enginefixture::tick(*window->engine);
    const double stoppedAt = window->engine->playheadBeat();
    QVERIFY(stoppedAt > 1.9);

    QTest::keyClick(window.get(), Qt::Key_Space);
    QVERIFY(!window->engine->isPlaying());
    // The pause keeps the place exactly, where a stop that rewinds would fail this.
    QCOMPARE(window->engine->playheadBeat(), stoppedAt);

    QTest::keyClick(window.get(), Qt::Key_Space);
    QVERIFY(window->engine->isPlaying());
    // Half a second at 120 is one beat, counted from the resumed start and not from the first one,
    // so the playhead should come near beat 3.
    clock->setSeconds(0.5);
    enginefixture::tick(*window->engine);
    QVERIFY(window->engine->playheadBeat() > stoppedAt + 0.9);
    window->engine->stop();
}

void MainWindowTest::themeButton_switchesTextTitleBarAndRepaints()
{
    // The theme manager is shared by the whole process, so the starting theme is set here before
    // the window is built.
    ThemeManager::instance()->setDark(false);
    const auto window = makeWindow();
    auto* button = window->findChild<QPushButton*>(QStringLiteral("toggle_modo"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("🌙 Modo oscuro"));
    // The platform layer remembers the last title bar request, which shows that building the
    // window already made one for it.
    QCOMPARE(orvane::platform::lastDarkTitleBarWindow(), window.get());
    QVERIFY(!orvane::platform::lastDarkTitleBarRequest());
    QSignalSpy changed(window->project, &Project::changed);

    button->click();
    QVERIFY(ThemeManager::instance()->dark);
    QCOMPARE(button->text(), QStringLiteral("☀ Modo claro"));
    QVERIFY(orvane::platform::lastDarkTitleBarRequest());
    QCOMPARE(orvane::platform::lastDarkTitleBarWindow(), window.get());
    // The switch reaches the views through the project's changed signal, sent once.
    QCOMPARE(changed.size(), 1);
    QVERIFY(!window->undoAction->isEnabled()); // a repaint, not an edit

    // The second click checks the way back and leaves the shared theme light for the tests that
    // follow.
    button->click();
    QVERIFY(!ThemeManager::instance()->dark);
    QCOMPARE(button->text(), QStringLiteral("🌙 Modo oscuro"));
    QVERIFY(!orvane::platform::lastDarkTitleBarRequest());
}

void MainWindowTest::recordingFailure_warnsAndClearsRecording()
{
    const auto window = makeWindow();
    // Set by hand, so the failure path can be tested without a microphone or a real recording.
    window->recordingVoice = true;
    BoxLog log;
    // Arranged before the signal is emitted, because the warning box blocks until someone answers
    // it.
    answerBox(QMessageBox::Ok, &log);
    emit window->recorder->recordingFailed(QStringLiteral("No hay micrófono."));
    // A log entry joins the box's title and text with a bar.
    QCOMPARE(log.entries(), QStringList{QStringLiteral("Grabación|No hay micrófono.")});
    QVERIFY(!window->recordingVoice);
}

static int runMainWindowTests(int argc, char** argv)
{
    MainWindowTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
// Registers the suite with the common test binary, so it needs no main of its own.
ORVANE_REGISTER_SUITE(runMainWindowTests);

#include "tst_mainwindow.moc"
