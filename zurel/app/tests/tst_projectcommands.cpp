/*
 * Drives the main window through creating, saving, closing, opening and deleting songs, then
 * checks the window's state, the folders on disk and the boxes that were shown. A modal dialog
 * blocks the command that opens it, so a test first arms an answer (answerBox, answerPrompt,
 * cancelAnyDialog or withOpenDialog), then runs the command, and afterwards compares what the
 * BoxLog collected. Windows of one run share the same stored songs, which is why init() empties
 * the store before a test starts. The helpers in the anonymous namespace put songs and folders
 * into the state a test needs without going through the window's own commands.
 */
#include "windowfixture.h"

#include "zurel/app/mainwindow.h"
#include "zurel/app/localstorageprovider.h"
#include "zurel/app/projectstorageprovider.h"
#include "zurel/views/trackheaderpanel.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/model/project.h"

#include "testsupport/filetime.h"
#include "testsupport/modaldriver.h"
#include "testsupport/mouseinput.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <memory>

using namespace windowfixture;

namespace {

// Expected log entries for message boxes have the form "title|text". The %1 is filled in by the
// tests with the name of the song in question.
const QString kUnsavedQuestion = QStringLiteral("Obra sin guardar|«%1» todavía no está guardada. ¿Querés guardarla antes?");
const QString kNamePrompt = QStringLiteral("Guardar obra|¿Cómo se llama esta obra?");
const QString kSaveFailed = QStringLiteral("Guardar|No pude guardar la obra.");

// The pupil adds a note: an edit step of the window, as the piano roll makes it.
void addNote(MainWindow* window)
{
    // The note goes into the first track, so the song must have one; blank and newly created songs
    // start with exactly one. Each call appends a block of its own holding one note, so two calls
    // raise noteCount() by 2. The model is changed directly, and snapshotAndRefresh() is what
    // turns the change into an edit step with undo.
    Project* song = window->project;
    MelodyBlock block;
    block.durationBeats = 4;
    NoteEvent note;
    note.pitch = 64;
    note.durationBeats = 1;
    note.velocity = 90;
    block.notes.append(note);
    song->tracks[0].melodyBlocks.append(block);
    window->snapshotAndRefresh();
}

// Stores a song directly, as an earlier session would have.
void storeSong(ProjectStorageProvider* store, const QString& id, const QString& name)
{
    Project song;
    song.name = name;
    // A failing QVERIFY returns from this helper alone: the test is marked as failed, but the
    // caller's next lines still run.
    QVERIFY(store->saveProject(id, song));
}

// The store lists the newest folder first: this one becomes a minute older than the others.
void makeOlder(ProjectStorageProvider* store, const QString& id)
{
    // Call this after the last save of the song, because creating or replacing a file in the
    // folder can renew the folder's time. Songs stored right after each other could otherwise have
    // times too close to give a reliable order.
    QVERIFY(testsupport::setModificationTime(store->projectFolder(id),
                                             QDateTime::currentDateTime().addSecs(-60)));
}

// Reads the name back from disk instead of from the window's memory. The loaded song belongs to
// the caller, hence the unique_ptr; a song that cannot be loaded gives a null string, which fails
// any comparison with a real name.
QString storedName(ProjectStorageProvider* store, const QString& id)
{
    std::unique_ptr<Project> song(store->loadProject(id, nullptr));
    return song ? song->name : QString();
}

// A plain file where the song's folder was: every later write of the song fails.
void blockFolder(ProjectStorageProvider* store, const QString& id)
{
    // The folder has to go first, since a file cannot be created under a name that a directory
    // holds. What had been stored is lost with it, so from here on the song exists just in the
    // window. The QFile closes on return and leaves an empty file behind.
    const QString folder = store->projectFolder(id);
    QVERIFY(QDir(folder).removeRecursively());
    QFile file(folder);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Counterpart of blockFolder(). QFile::remove() does not delete directories, so this fails if a
// real folder stands at the path. Afterwards the path is free and a save can create the folder
// again.
void unblockFolder(ProjectStorageProvider* store, const QString& id)
{
    QVERIFY(QFile::remove(store->projectFolder(id)));
}

// Runs the open dialog; `act` works on it once shown.
void withOpenDialog(std::function<void(QDialog*, QListWidget*, QDialogButtonBox*)> act)
{
    // This arms the callback and returns; `act` runs later, inside the modal loop of
    // openProjectDialog(), and is therefore captured by value. Lambdas passed in may hold
    // references to the test's locals, because the test is still blocked in that call while they
    // run. The next modal shown must be the open dialog itself.
    testsupport::whenModalShown([act](QWidget* shown) {
        auto* dialog = qobject_cast<QDialog*>(shown);
        act(dialog, dialog->findChild<QListWidget*>(), dialog->findChild<QDialogButtonBox*>());
    });
}

// Finds a button by what it does. The delete button is looked up this way, while Open and Cancel
// are reached through their standard button values. The first button with the role wins, and
// nullptr means there is none.
QPushButton* buttonWithRole(QDialogButtonBox* box, QDialogButtonBox::ButtonRole role)
{
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == role)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

} // namespace

// Qt Test finds the private slots by name, so a new test needs no entry elsewhere in the class,
// and a slot ending in _data feeds its rows to the slot without the suffix. Because Q_OBJECT
// stands in a .cpp, the moc output has to be included at the end.
class ProjectCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this before each test function and also before each data row, so rows do not
    // see each other's songs.
    void init();
    void cleanupTestCase();

    void start_blankUnsavedSongAndNewAsksNothing();
    void createProject_emptyNameGivesMiCancionAndNumberedIds();
    void createProject_storedSongIsTheCurrentOne();
    void firstSave_data();
    void firstSave();
    void close_unsavedWithContent_data();
    void close_unsavedWithContent();
    void close_withoutContentOrSaved_closesAtOnce();
    void saveAndClose_takeTheNameStillBeingTyped_data();
    void saveAndClose_takeTheNameStillBeingTyped();
    void close_failedSave_asksInsteadOfLosingTheWork_data();
    void close_failedSave_asksInsteadOfLosingTheWork();
    void newAndOpen_savedSongEdits_savedFirst();
    void newAndOpen_savedSongFailedSave_asks();
    void openDialog_emptyStore_explainsAndAsksNothingElse();
    void openDialog_listsNewestFirstAndOpens();
    void openDialog_cancelChangesNothing();
    void openDialog_borrar_removesFolderAndRow();
    void openDialog_borrarOwnSong_makesItUnsaved();
    void openDialog_namesFromFilesAndDamagedSaySo_data();
    void openDialog_namesFromFilesAndDamagedSaySo();
    void openProject_badIds_warnAndKeepTheSong_data();
    void openProject_badIds_warnAndKeepTheSong();

private:
    // Made before the first test and released after the last one, so it outlives the windows that
    // the tests create and destroy.
    std::unique_ptr<StagedResources> resources;
};

void ProjectCommandsTest::initTestCase()
{
    resources = std::make_unique<StagedResources>();
    QVERIFY(resources->isValid());
}

void ProjectCommandsTest::init()
{
    // Each test starts on an empty store.
    const auto window = makeWindow();
    // The window serves just to reach the store and is destroyed when init() returns. If a
    // deletion fails here, Qt Test skips the test function that would have followed.
    for (const ProjectInfo& info : window->storage->listProjects())
        QVERIFY(window->storage->deleteProject(info.id));
}

void ProjectCommandsTest::cleanupTestCase()
{
    resources.reset();
}

void ProjectCommandsTest::start_blankUnsavedSongAndNewAsksNothing()
{
    const auto window = makeWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Zurel — Obra sin título"));
    QVERIFY(window->currentProjectId.isEmpty());
    const Project& song = *window->project;
    QCOMPARE(song.bpm, 120);
    // The extra parentheses keep the preprocessor from splitting the braced value at its commas
    // into several macro arguments.
    QCOMPARE(song.timeSignature, (TimeSignature{4, 4, false}));
    QCOMPARE(song.keySignature, KeySignature());
    QCOMPARE(song.tracks.size(), 1);
    const Track& track = song.tracks.first();
    QCOMPARE(track.name, QStringLiteral("Melodía"));
    QCOMPARE(track.instrumentId, QStringLiteral("gm_piano"));
    QCOMPARE(track.volume, 0.8f);
    QVERIFY(track.humanize.enabled);
    QCOMPARE(track.humanize.intensity, 0.4f);
    QCOMPARE(track.humanize.seed, 1);
    QVERIFY(!track.isAccompaniment && !track.muted && !track.solo);
    QCOMPARE(noteCount(song), 0); // the piano roll gives the track an empty block to edit
    QVERIFY(track.loopBlocks.isEmpty());
    QVERIFY(!window->projectHasContent());
    // An unsaved song has no folder, so the engine has no place to look for its voices.
    QCOMPARE(window->engine->voiceFolder(), QString());

    // "Obra nueva…" right away goes straight to the new-project dialog.
    BoxLog log;
    // Armed before newProject(), which does not return until its dialog is closed. Other dialogs
    // leave their title alone in the log, without the "|text" part that message boxes have.
    cancelAnyDialog(&log);
    window->newProject();
    // Exactly one entry proves two things: the dialog came up, and no question about unsaved work
    // came before it.
    QCOMPARE(log.entries(), QStringList{QStringLiteral("Nuevo proyecto")});
    QCOMPARE(window->windowTitle(), QStringLiteral("Zurel — Obra sin título"));
}

void ProjectCommandsTest::createProject_emptyNameGivesMiCancionAndNumberedIds()
{
    const auto window = makeWindow();
    window->createProject(QString(), TimeSignature(), KeySignature(), 120);
    // The id for an empty name is "proyecto" and is not built from the default title, which would
    // have given something like "mi_cancion".
    QCOMPARE(window->currentProjectId, QStringLiteral("proyecto"));
    QCOMPARE(window->project->name, QStringLiteral("Mi canción"));
    window->createProject(QString(), TimeSignature(), KeySignature(), 120);
    // "proyecto" is taken by the first song, so the second gets the suffix _2 instead of
    // overwriting it. Both songs may share the same title, since the folder tells them apart.
    QCOMPARE(window->currentProjectId, QStringLiteral("proyecto_2"));
    QCOMPARE(storedName(window->storage, QStringLiteral("proyecto_2")), QStringLiteral("Mi canción"));
}

void ProjectCommandsTest::createProject_storedSongIsTheCurrentOne()
{
    // Given a new song in 6/8, A minor, 90 beats per minute
    const auto window = makeWindow();
    // Kept as an address to compare with later; it must not be dereferenced once createProject()
    // has replaced the song.
    const Project* blank = window->project;
    window->createProject(QStringLiteral("Zamba de prueba"), TimeSignature{6, 8, true},
                          KeySignature{9, KeyMode::Minor}, 90);

    // Then it is the song read back from its new folder, with its own title and voice folder
    const QString folder = window->storage->projectFolder(QStringLiteral("zamba_de_prueba"));
    // The folder name comes from the title in lower case with underscores for spaces: "Zamba de
    // prueba" becomes "zamba_de_prueba".
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/project.json")));
    QVERIFY(window->project != blank);
    QCOMPARE(window->currentProjectId, QStringLiteral("zamba_de_prueba"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Zurel — Zamba de prueba"));
    QCOMPARE(window->project->timeSignature, (TimeSignature{6, 8, true}));
    QCOMPARE(window->project->keySignature, (KeySignature{9, KeyMode::Minor}));
    QCOMPARE(window->project->bpm, 90);
    QCOMPARE(window->project->tracks.size(), 1);
    QCOMPARE(window->engine->voiceFolder(), folder);
    // Creating a song starts a fresh history, so there is no step back into the blank song that
    // was open before.
    QVERIFY(!window->undoAction->isEnabled());

    // And "Guardar" writes without a prompt
    window->project->bpm = 100;
    BoxLog log;
    // No dialog is expected. Arming the canceller means an unwanted prompt is closed and shows up
    // in the log instead of blocking the test run.
    cancelAnyDialog(&log);
    QVERIFY(window->saveCurrentProject());
    QVERIFY(log.entries().isEmpty());
    std::unique_ptr<Project> stored(window->storage->loadProject(window->currentProjectId, nullptr));
    QCOMPARE(stored->bpm, 100);
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Obra guardada."));
}

void ProjectCommandsTest::firstSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("id"); // empty: nothing written
    QTest::addColumn<QString>("name");
    QTest::newRow("cancelled") << "Tema 1" << true << QString() << "Obra sin título";
    // The prompt is accepted here, but nothing is left of the three spaces after trimming, so the
    // outcome is the same as cancelling: no file, and the old title stays.
    QTest::newRow("blank") << "   " << false << QString() << "Obra sin título";
    // "  Tema 1  " loses its outer spaces and becomes the name "Tema 1", from which the id
    // "tema_1" follows.
    QTest::newRow("trimmed") << "  Tema 1  " << false << "tema_1" << "Tema 1";
}

void ProjectCommandsTest::firstSave()
{
    QFETCH(QString, typed);
    QFETCH(bool, cancel);
    QFETCH(QString, id);
    QFETCH(QString, name);
    const auto window = makeWindow();
    addNote(window.get());
    BoxLog log;
    answerPrompt(typed, cancel, &log);
    // The expected result is derived from the id column: an empty id means nothing was written, so
    // the save must return false. For "trimmed" the id is "tema_1" and the save must return true.
    QCOMPARE(window->saveCurrentProject(), !id.isEmpty());
    // One entry also means that a blank name is not followed by a second prompt.
    QCOMPARE(log.entries(), QStringList{kNamePrompt});
    QCOMPARE(window->currentProjectId, id);
    QCOMPARE(window->project->name, name);
    QCOMPARE(window->windowTitle(), QStringLiteral("Zurel — %1").arg(name));
    if (id.isEmpty()) {
        QVERIFY(window->storage->listProjects().isEmpty());
        QCOMPARE(window->engine->voiceFolder(), QString());
        return;
    }
    QCOMPARE(storedName(window->storage, id), name);
    QCOMPARE(window->engine->voiceFolder(), window->storage->projectFolder(id));
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Obra guardada."));
}

void ProjectCommandsTest::close_unsavedWithContent_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("promptCancelled");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Cancel stays") << int(QMessageBox::Cancel) << false << false;
    // Cancelling the name prompt after choosing Save leaves the work unsaved, so the close must be
    // refused as well.
    QTest::newRow("Save, prompt cancelled, stays") << int(QMessageBox::Save) << true << false;
    QTest::newRow("Save with a name closes") << int(QMessageBox::Save) << false << true;
    QTest::newRow("Discard closes") << int(QMessageBox::Discard) << false << true;
}

void ProjectCommandsTest::close_unsavedWithContent()
{
    QFETCH(int, answer);
    QFETCH(bool, promptCancelled);
    QFETCH(bool, closes);
    const auto window = makeWindow();
    window->show();
    addNote(window.get());
    BoxLog log;
    // The name prompt opens after the question has been answered with Save, so its answer is armed
    // from inside the first handler. Cancel and Discard lead to no prompt and arm nothing further.
    answerBox(QMessageBox::StandardButton(answer), &log, [&] {
        if (answer == QMessageBox::Save)
            answerPrompt(QStringLiteral("Cierre"), promptCancelled, &log);
    });
    QCOMPARE(window->close(), closes);
    // Just the first entry is compared, because in the Save rows the name prompt adds another one.
    QCOMPARE(log.entries().first(), kUnsavedQuestion.arg(QStringLiteral("Obra sin título")));
    QCOMPARE(window->isVisible(), !closes);
    // Save with a name is the one case that leaves a stored song. Discard closes the window too,
    // but the list must still have 0 entries.
    const bool written = answer == QMessageBox::Save && !promptCancelled;
    QCOMPARE(window->storage->listProjects().size(), written ? 1 : 0);
}

void ProjectCommandsTest::close_withoutContentOrSaved_closesAtOnce()
{
    // One log serves all three windows; it is checked once at the end and must still be empty.
    BoxLog log;
    {
        // Unsaved, without content: names, tempo and empty blocks do not count
        const auto window = makeWindow();
        window->project->bpm = 90;
        window->project->tracks[0].name = QStringLiteral("Otra");
        window->project->tracks[0].melodyBlocks.append(MelodyBlock());
        window->show();
        cancelAnyDialog(&log);
        QVERIFY(window->close());
    }
    {
        // Saved and unchanged since: nothing written, no question
        const auto window = makeWindow();
        window->createProject(QStringLiteral("Guardada"), TimeSignature(), KeySignature(), 120);
        const QString file = window->storage->projectFolder(window->currentProjectId)
                             + QStringLiteral("/project.json");
        // The deleted file works as a probe: the song in memory is unchanged, so a needless write
        // on closing would bring project.json back.
        QVERIFY(QFile::remove(file));
        window->show();
        cancelAnyDialog(&log);
        QVERIFY(window->close());
        QVERIFY(!QFileInfo::exists(file));
    }
    {
        // Saved and changed since: written without a question
        const auto window = makeWindow();
        window->createProject(QStringLiteral("Cambiada"), TimeSignature(), KeySignature(), 120);
        const QString file = window->storage->projectFolder(window->currentProjectId)
                             + QStringLiteral("/project.json");
        // The same probe the other way round: after the added note the file has to reappear, which
        // proves that closing wrote the song.
        QVERIFY(QFile::remove(file));
        addNote(window.get());
        window->show();
        cancelAnyDialog(&log);
        QVERIFY(window->close());
        QVERIFY(QFileInfo::exists(file));
    }
    QVERIFY(log.entries().isEmpty());
}

void ProjectCommandsTest::saveAndClose_takeTheNameStillBeingTyped_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("Ctrl+S") << false;
    QTest::newRow("close, then the window is gone") << true;
}

// A pupil types a track name in the inspector and saves or closes without leaving the field.
void ProjectCommandsTest::saveAndClose_takeTheNameStillBeingTyped()
{
    QFETCH(bool, close);
    // Not const, unlike in the other tests, because the closing row destroys the window before the
    // test ends.
    auto window = makeWindow();
    window->createProject(QStringLiteral("Nombres"), TimeSignature(), KeySignature(), 120);
    const QString id = window->currentProjectId;
    window->show();
    // A line edit gets the keyboard focus just in an active window, so the test waits for
    // activation and then for the focus itself.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->trackPanel->showTrack(0);
    QLineEdit* name = window->trackPanel->nameEdit;
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    // With the old name selected, the typed text replaces it. No Enter is sent and the focus stays
    // in the field, so nothing has told the field that editing is finished; saving and closing
    // must fetch the text themselves.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Bajo grave"));

    if (close) {
        QVERIFY(window->close());
        window.reset(); // the field loses the focus while the window is torn down
    } else {
        QVERIFY(window->saveCurrentProject());
        QVERIFY(name->hasFocus()); // saving does not take the pupil out of the field
    }

    // A separate store is needed because in the closing row the window is gone and its storage can
    // no longer be reached through it.
    LocalStorageProvider store{QString()};
    std::unique_ptr<Project> stored(store.loadProject(id, nullptr));
    QVERIFY(stored);
    // value(0) yields a default track when the list is empty, so a song without tracks fails this
    // comparison instead of stopping the whole run on an out-of-range index.
    QCOMPARE(stored->tracks.value(0).name, QStringLiteral("Bajo grave"));
}

void ProjectCommandsTest::close_failedSave_asksInsteadOfLosingTheWork_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Cancel stays") << int(QMessageBox::Cancel) << false;
    QTest::newRow("Discard closes") << int(QMessageBox::Discard) << true;
    // Closes because the handler frees the folder first, so the second attempt can write.
    QTest::newRow("Save retries") << int(QMessageBox::Save) << true;
}

void ProjectCommandsTest::close_failedSave_asksInsteadOfLosingTheWork()
{
    // Given a saved song with a new note whose folder can no longer be written
    QFETCH(int, answer);
    QFETCH(bool, closes);
    const auto window = makeWindow();
    window->createProject(QStringLiteral("Frágil"), TimeSignature(), KeySignature(), 120);
    const QString id = window->currentProjectId;
    // The note was added after the last save and blockFolder() removes the stored file, so this
    // window holds the last copy of the work.
    addNote(window.get());
    window->show();
    blockFolder(window->storage, id);

    // When the window is closed: the save's warning, then the question
    BoxLog log;
    // The boxes come one after another, so the answers are nested in the same order: Ok on the
    // warning arms the answer to the question. In the Save row the inner handler also frees the
    // folder before the retry.
    answerBox(QMessageBox::Ok, &log, [&] {
        answerBox(QMessageBox::StandardButton(answer), &log, [&] {
            if (answer == QMessageBox::Save)
                unblockFolder(window->storage, id); // the retry can write
        });
    });
    QCOMPARE(window->close(), closes);

    // Then nothing was closed behind the user's back
    QCOMPARE(log.entries().mid(0, 2), (QStringList{kSaveFailed, kUnsavedQuestion.arg(QStringLiteral("Frágil"))}));
    QCOMPARE(window->isVisible(), !closes);
    if (answer == QMessageBox::Save) {
        std::unique_ptr<Project> stored(window->storage->loadProject(id, nullptr));
        QVERIFY(stored);
        // The one note added before the failure must be in the file that the retry wrote.
        QCOMPARE(noteCount(*stored), 1);
    } else {
        // In the other rows the blocking file is still there and has to be removed, so that it
        // does not stay in the store for later tests.
        unblockFolder(window->storage, id);
    }
}

void ProjectCommandsTest::newAndOpen_savedSongEdits_savedFirst()
{
    // Given a saved song with a note added since its save, and another stored song
    const auto window = makeWindow();
    storeSong(window->storage, QStringLiteral("otra"), QStringLiteral("Otra"));
    window->createProject(QStringLiteral("Editada"), TimeSignature(), KeySignature(), 120);
    // Remembered now because currentProjectId will name the other song once the dialog has opened
    // it.
    const QString id = window->currentProjectId;
    addNote(window.get());

    // When "Obra nueva…" is cancelled in its dialog
    BoxLog log;
    cancelAnyDialog(&log);
    window->newProject();
    QCOMPARE(log.entries(), QStringList{QStringLiteral("Nuevo proyecto")});
    std::unique_ptr<Project> stored(window->storage->loadProject(id, nullptr));
    // The dialog was cancelled and the note is on disk all the same: the current song is saved
    // before the new-project dialog opens, not after it is accepted.
    QCOMPARE(noteCount(*stored), 1);

    // And another note, then the open dialog opens the other song
    addNote(window.get());
    // The row is found by the id in its user data, as the position depends on folder times and the
    // text includes a date. The note added just before belongs to "Editada", which stayed open
    // after the cancelled dialog.
    withOpenDialog([](QDialog*, QListWidget* list, QDialogButtonBox* buttons) {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toString() == QStringLiteral("otra"))
                list->setCurrentRow(row);
        buttons->button(QDialogButtonBox::Open)->click();
    });
    window->openProjectDialog();

    // Then both edits reached the disk without a question
    QCOMPARE(window->currentProjectId, QStringLiteral("otra"));
    stored.reset(window->storage->loadProject(id, nullptr));
    // One note was written by newProject() and one by openProjectDialog(), so 2 shows that neither
    // command dropped an edit.
    QCOMPARE(noteCount(*stored), 2);
}

void ProjectCommandsTest::newAndOpen_savedSongFailedSave_asks()
{
    const auto window = makeWindow();
    window->createProject(QStringLiteral("Sin lugar"), TimeSignature(), KeySignature(), 120);
    const QString id = window->currentProjectId;
    addNote(window.get());
    blockFolder(window->storage, id);

    // Cancel keeps the song
    BoxLog log;
    answerBox(QMessageBox::Ok, &log, [&] { answerBox(QMessageBox::Cancel, &log); });
    window->newProject();
    // The log ends with the question: after Cancel the new-project dialog must not appear.
    QCOMPARE(log.entries(), (QStringList{kSaveFailed, kUnsavedQuestion.arg(QStringLiteral("Sin lugar"))}));
    QCOMPARE(window->currentProjectId, id);

    // Discard lets the command go on
    log.clear();
    // The folder is still blocked, so the same save fails again. Discard now lets the command
    // continue, which makes the new-project dialog a third modal and needs a third nested handler.
    answerBox(QMessageBox::Ok, &log, [&] {
        answerBox(QMessageBox::Discard, &log, [&] { cancelAnyDialog(&log, 5000); });
    });
    window->newProject();
    QCOMPARE(log.entries(), (QStringList{kSaveFailed, kUnsavedQuestion.arg(QStringLiteral("Sin lugar")),
                               QStringLiteral("Nuevo proyecto")}));
    unblockFolder(window->storage, id);
}

void ProjectCommandsTest::openDialog_emptyStore_explainsAndAsksNothingElse()
{
    const auto window = makeWindow();
    addNote(window.get()); // content that would otherwise raise the question
    BoxLog log;
    // The inner canceller catches whatever might follow the message, be it the question or an
    // empty list. The single log entry below shows that nothing did.
    answerBox(QMessageBox::Ok, &log, [&] { cancelAnyDialog(&log); });
    window->openProjectDialog();
    QCOMPARE(log.entries(), QStringList{QStringLiteral(
                      "Abrir obra|Todavía no hay ninguna obra guardada.\n\nCuando guardes esta "
                      "(Archivo → Guardar), va a aparecer acá.")});
}

void ProjectCommandsTest::openDialog_listsNewestFirstAndOpens()
{
    // Given two stored songs, the second one newer
    const auto window = makeWindow();
    storeSong(window->storage, QStringLiteral("vieja"), QStringLiteral("Vieja"));
    storeSong(window->storage, QStringLiteral("nueva"), QStringLiteral("Nueva"));
    // Without this the two folders would be almost equally old. The second row is then "vieja",
    // which is the song the double click has to open.
    makeOlder(window->storage, QStringLiteral("vieja"));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    // When the dialog opens and the second row is double-clicked
    QStringList rows;
    QString title;
    QString current;
    // The dialog's widgets may be used just while it is open, so the handler copies what it sees
    // into locals and most comparisons wait until openProjectDialog() has returned.
    withOpenDialog([&](QDialog* dialog, QListWidget* list, QDialogButtonBox* buttons) {
        title = dialog->windowTitle();
        for (int row = 0; row < list->count(); ++row)
            rows.append(list->item(row)->text() + QLatin1Char('=')
                        + list->item(row)->data(Qt::UserRole).toString());
        // Read before the double click, to show that the newest song is already selected when the
        // dialog opens.
        current = list->currentItem()->text();
        QVERIFY(buttons->button(QDialogButtonBox::Cancel));
        QVERIFY(buttonWithRole(buttons, QDialogButtonBox::DestructiveRole));
        QVERIFY(dialog->findChild<QLabel*>()->text() == QStringLiteral("Obras guardadas:"));
        QListWidgetItem* second = list->item(1);
        // Mouse positions in an item view refer to its viewport, and visualItemRect() gives the
        // row in those coordinates. The double click has to open the song without the Open button.
        testsupport::doubleClick(list->viewport(), list->visualItemRect(second).center());
    });
    window->openProjectDialog();

    QCOMPARE(title, QStringLiteral("Abrir obra"));
    QCOMPARE(rows, (QStringList{QStringLiteral("Nueva  ·  %1=nueva").arg(today),
                                QStringLiteral("Vieja  ·  %1=vieja").arg(today)}));
    // The collected rows have the form "text=id"; section 0 cuts off "=nueva" and leaves the
    // visible text.
    QCOMPARE(current, rows.first().section('=', 0, 0));
    QCOMPARE(window->currentProjectId, QStringLiteral("vieja"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Zurel — Vieja"));
}

void ProjectCommandsTest::openDialog_cancelChangesNothing()
{
    const auto window = makeWindow();
    storeSong(window->storage, QStringLiteral("una"), QStringLiteral("Una"));
    const Project* song = window->project;
    withOpenDialog([](QDialog*, QListWidget*, QDialogButtonBox* buttons) {
        buttons->button(QDialogButtonBox::Cancel)->click();
    });
    window->openProjectDialog();
    // The same address means that the song was neither replaced nor loaded again.
    QCOMPARE(window->project, song);
    QVERIFY(window->currentProjectId.isEmpty());
}

void ProjectCommandsTest::openDialog_borrar_removesFolderAndRow()
{
    const auto window = makeWindow();
    storeSong(window->storage, QStringLiteral("queda"), QStringLiteral("Queda"));
    storeSong(window->storage, QStringLiteral("se_va"), QStringLiteral("Se va"));
    // Makes "se_va" the newest song and so the first row, the one the delete button acts on when
    // the dialog has just opened.
    makeOlder(window->storage, QStringLiteral("queda"));

    BoxLog log;
    QStringList left;
    bool stillOpen = false;
    withOpenDialog([&](QDialog* dialog, QListWidget* list, QDialogButtonBox* buttons) {
        // Taken before the deletion, because the item no longer exists afterwards while the
        // expected questions still need its text.
        const QString text = list->item(0)->text();
        // "No" first: nothing goes
        answerBox(QMessageBox::No, &log);
        // click() returns after the confirmation box has been answered, so the row count can be
        // checked on the next line. Each confirmation gets its own answer, armed just before its
        // click.
        buttonWithRole(buttons, QDialogButtonBox::DestructiveRole)->click();
        QCOMPARE(list->count(), 2);
        answerBox(QMessageBox::Yes, &log);
        buttonWithRole(buttons, QDialogButtonBox::DestructiveRole)->click();
        QCOMPARE(log.entries(), (QStringList{QStringLiteral("Borrar obra|¿Borrar «%1»? No se puede deshacer.").arg(text),
                                   QStringLiteral("Borrar obra|¿Borrar «%1»? No se puede deshacer.").arg(text)}));
        for (int row = 0; row < list->count(); ++row)
            left.append(list->item(row)->data(Qt::UserRole).toString());
        stillOpen = dialog->isVisible();
        // The dialog stays open after a deletion and must be closed here, or openProjectDialog()
        // would not return.
        buttons->button(QDialogButtonBox::Cancel)->click();
    });
    window->openProjectDialog();

    QCOMPARE(left, QStringList{QStringLiteral("queda")});
    QVERIFY(stillOpen);
    QVERIFY(!QFileInfo::exists(window->storage->projectFolder(QStringLiteral("se_va"))));
    QVERIFY(QFileInfo::exists(window->storage->projectFolder(QStringLiteral("queda"))));
}

void ProjectCommandsTest::openDialog_borrarOwnSong_makesItUnsaved()
{
    // Given the open song's own row deleted from the open dialog
    const auto window = makeWindow();
    window->createProject(QStringLiteral("Propia"), TimeSignature(), KeySignature(), 120);
    // The path is taken while the id is known; deleting the song empties currentProjectId.
    const QString folder = window->storage->projectFolder(window->currentProjectId);
    BoxLog log;
    withOpenDialog([&](QDialog*, QListWidget*, QDialogButtonBox* buttons) {
        answerBox(QMessageBox::Yes, &log);
        buttonWithRole(buttons, QDialogButtonBox::DestructiveRole)->click();
        buttons->button(QDialogButtonBox::Cancel)->click();
    });
    window->openProjectDialog();
    QVERIFY(!QFileInfo::exists(folder));

    // Then the song is unsaved: no silent write brings the folder back
    QVERIFY(window->currentProjectId.isEmpty());
    QCOMPARE(window->engine->voiceFolder(), QString());
    // The song keeps its title although its folder is gone; what is lost is its place in the
    // store, not what is in memory.
    QCOMPARE(window->windowTitle(), QStringLiteral("Zurel — Propia"));
    log.clear();
    // With the id gone, saving behaves like a first save and asks for a name. Cancelling that
    // prompt must leave the disk untouched.
    answerPrompt(QString(), true, &log);
    QVERIFY(!window->saveCurrentProject());
    QCOMPARE(log.entries(), QStringList{kNamePrompt});
    window->show();
    cancelAnyDialog(&log);
    QVERIFY(window->close()); // no content: closes without a question or a write
    QVERIFY(!QFileInfo::exists(folder));
}

void ProjectCommandsTest::openDialog_namesFromFilesAndDamagedSaySo_data()
{
    // Null and empty differ here: QByteArray() is null and removes the folder, while
    // QByteArray("") is not null and leaves a file of zero bytes. The text "keep" leaves the file
    // as it was saved.
    QTest::addColumn<QByteArray>("text"); // what is left in "vidala/project.json"; null: folder gone
    QTest::addColumn<QString>("row");     // its row's name; empty: no row
    QTest::addColumn<QString>("reason");  // why it cannot open; empty: it opens

    const QString cut = QStringLiteral("el archivo project.json está cortado (le falta el final)");
    QTest::newRow("as saved") << QByteArray("keep") << "Vidala" << "";
    // The row shows the name inside the file, not the one it was saved under. The id does not
    // change, as it is the folder's name.
    QTest::newRow("renamed on disk") << QByteArray(R"({"bpm": 90, "name": "Vidala del alba", "tracks": []})")
                                     << "Vidala del alba" << "";
    QTest::newRow("deleted") << QByteArray() << "" << "";
    // The name comes before the cut and can still be read, so the damaged row says "Vidala" and
    // not the folder name "vidala".
    QTest::newRow("cut after its name") << QByteArray(R"({"bpm": 90, "name": "Vidala", "tracks": [{"melodyBlocks": [)")
                                        << "Vidala (dañada)" << cut;
    QTest::newRow("bad JSON before its name") << QByteArray("{\n  \"bpm\": 90\n  \"name\": \"Vidala\"\n}")
                                              << "vidala (dañada)"
                                              << "el archivo project.json tiene un error de formato en la línea 3";
    // Valid JSON, but the outermost value is an array instead of an object, so the name inside it
    // is not used either.
    QTest::newRow("an array") << QByteArray(R"([{"name": "Vidala"}])") << "vidala (dañada)"
                              << "el archivo project.json no tiene la forma de un proyecto";
    QTest::newRow("empty file") << QByteArray("") << "vidala (dañada)" << "el archivo project.json está vacío";
}

void ProjectCommandsTest::openDialog_namesFromFilesAndDamagedSaySo()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, row);
    QFETCH(QString, reason);

    // Given a stored song, and another one, changed on disk since they were saved
    const auto window = makeWindow();
    storeSong(window->storage, QStringLiteral("otra"), QStringLiteral("Otra"));
    storeSong(window->storage, QStringLiteral("vidala"), QStringLiteral("Vidala"));
    const QString folder = window->storage->projectFolder(QStringLiteral("vidala"));
    if (text.isNull()) {
        QVERIFY(QDir(folder).removeRecursively());
    } else if (text != "keep") {
        // The file closes at the end of this block, which puts its bytes on disk before the dialog
        // reads them.
        QFile file(folder + QStringLiteral("/project.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), text.size());
    }
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const Project* song = window->project;

    // When the open dialog lists them and the pupil opens that song's row
    QStringList rows;
    BoxLog log;
    withOpenDialog([&](QDialog*, QListWidget* list, QDialogButtonBox* buttons) {
        for (int i = 0; i < list->count(); ++i) {
            rows.append(list->item(i)->text());
            if (list->item(i)->data(Qt::UserRole).toString() == QStringLiteral("vidala"))
                list->setCurrentRow(i);
        }
        // Armed before Open is clicked, since the click is what leads to the warning. Rows that
        // open normally expect no box.
        if (!reason.isEmpty())
            answerBox(QMessageBox::Ok, &log);
        if (row.isEmpty())
            buttons->button(QDialogButtonBox::Cancel)->click();
        else
            buttons->button(QDialogButtonBox::Open)->click();
    });
    window->openProjectDialog();

    // Then the row shows the song's own name, marked when damaged, or is not there
    QStringList expected{QStringLiteral("Otra  ·  %1").arg(today)};
    // "Otra" is listed in all cases, which shows that one damaged or missing song does not take
    // the others out of the list.
    if (!row.isEmpty())
        expected.append(QStringLiteral("%1  ·  %2").arg(row, today));
    // The two folders are stored moments apart, so their order is not fixed. After sorting, "Otra"
    // comes first, because capital O sorts before both "V" and "v".
    rows.sort();
    QCOMPARE(rows, expected);
    if (row.isEmpty())
        return;
    if (reason.isEmpty()) {
        QCOMPARE(window->currentProjectId, QStringLiteral("vidala"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Zurel — ") + row);
        return;
    }

    // and a damaged one says why and leaves the song in place, from the dialog and from the
    // launcher's "--proyecto" alike
    const QString warning = QStringLiteral("Abrir proyecto|La obra «%1» está dañada y no la pude abrir: %2.")
                                .arg(row.section(QStringLiteral(" (dañada)"), 0, 0), reason);
    answerBox(QMessageBox::Ok, &log);
    window->openProjectById(QStringLiteral("vidala"));
    // Two equal entries, one from the dialog and one from openProjectById(), show that both ways
    // of opening give the same reason.
    QCOMPARE(log.entries(), (QStringList{warning, warning}));
    QCOMPARE(window->project, song);
    QVERIFY(window->currentProjectId.isEmpty());
}

void ProjectCommandsTest::openProject_badIds_warnAndKeepTheSong_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("no such folder") << "nada";
    // This id and the next ones would lead to the root itself or out of it if they were simply
    // joined to the root's path.
    QTest::newRow("parent") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("slash") << "../fuera";
    // The id is a, one backslash and b; the second backslash is the C++ escape.
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("empty") << "";
    // The folder exists, as the test creates it, but there is no song in it to load.
    QTest::newRow("folder without project.json") << "vacia";
}

void ProjectCommandsTest::openProject_badIds_warnAndKeepTheSong()
{
    QFETCH(QString, id);
    const auto window = makeWindow();
    QVERIFY(QDir().mkpath(window->storage->projectFolder(QStringLiteral("vacia"))));
    // A song just outside the root, which "../fuera" would reach
    Project outside;
    // The song is saved under a normal id and then moved out beside the root. It can be loaded
    // there, so an id used as a plain path would open it in the "../fuera" row and fail the test.
    QVERIFY(window->storage->saveProject(QStringLiteral("fuera"), outside));
    QVERIFY(QDir().rename(window->storage->projectFolder(QStringLiteral("fuera")),
                          window->storage->projectFolder(QString()) + QStringLiteral("../fuera")));
    addNote(window.get());
    window->project->bpm = 90;
    // Records the tempo as a further edit step after the note, so there is a history that a failed
    // opening could wrongly clear.
    window->snapshotAndRefresh();
    const Project* song = window->project;

    BoxLog log;
    answerBox(QMessageBox::Ok, &log);
    window->openProjectById(id);

    // All bad ids get the same general message, unlike damaged songs, which are named together
    // with a reason.
    QCOMPARE(log.entries(), QStringList{QStringLiteral("Abrir proyecto|No pude abrir el proyecto.")});
    QCOMPARE(window->project, song);
    QVERIFY(window->currentProjectId.isEmpty());
    QVERIFY(window->undoAction->isEnabled()); // the history stays too
    // This folder lies outside the store, where init() does not delete it. If it stayed, the
    // rename of the next row would find its target taken.
    QDir(window->storage->projectFolder(QString()) + QStringLiteral("../fuera")).removeRecursively();
}

static int runProjectCommandsTests(int argc, char** argv)
{
    ProjectCommandsTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
// Nothing in the tests calls runProjectCommandsTests() directly; it is reached through this
// registration.
ORVANE_REGISTER_SUITE(runProjectCommandsTests);

#include "tst_projectcommands.moc"
