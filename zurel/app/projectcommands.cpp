// The song's life cycle: blank, new, open, save, and the question before unsaved work goes.
#include "zurel/app/mainwindow.h"

#include "zurel/app/projectgallery.h"
#include "zurel/app/projectstorageprovider.h"
#include "zurel/views/trackheaderpanel.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/model/project.h"
#include "zurel/model/songreadreport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <memory>

namespace {

// The track each blank or newly created song starts with. Its humanizer seed is fixed at 1, so two
// new songs begin with identical settings.
Track firstMelodyTrack()
{
    Track track;
    track.name = MainWindow::tr("Melodía");
    track.instrumentId = QStringLiteral("gm_piano");
    track.volume = 0.8f;
    track.humanize.enabled = true;
    track.humanize.intensity = 0.4f;
    track.humanize.seed = 1;
    return track;
}

// How the messages about a stored song call it: a file may hold no name.
QString storedName(const Project& song, const QString& id)
{
    return song.name.isEmpty() ? id : song.name;
}

// Before a file whose tracks could not be read is written over with the song that read
// without them. Cancel is the default, so Enter loses nothing.
QMessageBox::StandardButton askAboutLostTracks(QWidget* parent, const QString& name,
                                               QMessageBox::StandardButtons buttons)
{
    // The caller picks the buttons: a plain save offers Save and Cancel, while leaving the song
    // adds Discard. Both sets must hold Cancel, because it is passed as the default button.
    return QMessageBox::question(
        parent, MainWindow::tr("Obra sin pistas"),
        MainWindow::tr("«%1» se abrió sin sus pistas porque no se pudieron leer. Si la guardás, "
                       "el archivo anterior queda aparte como «project.json.original». "
                       "¿Guardarla así?")
            .arg(name),
        buttons, QMessageBox::Cancel);
}

} // namespace

// Replaces the current song without asking, so a caller that cares about unsaved work runs
// confirmDiscardChanges() first. The id is cleared, which makes the next save prompt for a name,
// and both read flags are reset because no stored file stands behind this song.
void MainWindow::startBlankProject()
{
    // deleteLater() leaves the old song alive until control is back in the event loop, so views
    // still bound to it hold a valid object until adoptProject() has moved them to the new one.
    if (project)
        project->deleteLater();
    project = new Project(this);
    project->name = tr("Obra sin título");
    project->tracks.append(firstMelodyTrack());
    currentProjectId.clear();
    keepOriginalAtSave = false;
    tracksLostOnRead = false;
    adoptProject();
}

// The question about the current song comes before the form. Cancelling the form afterwards keeps
// that song open, though confirmDiscardChanges() may already have written it to storage.
void MainWindow::newProject()
{
    if (!confirmDiscardChanges())
        return;
    QString name;
    TimeSignature timeSignature;
    KeySignature keySignature;
    int bpm = Project::kDefaultBpm;
    if (ProjectGallery::askNewProject(this, &name, &timeSignature, &keySignature, &bpm))
        createProject(name, timeSignature, keySignature, bpm);
}

// Writes the new song to storage first and then opens it by id, so the song on screen is the one
// read back, with the same checks as any other. The local object only serves the write and is
// freed on return. If the write fails, the current song stays open and untouched.
void MainWindow::createProject(const QString& name, const TimeSignature& timeSignature,
                               const KeySignature& keySignature, int bpm)
{
    const QString id = storage->createProjectId(name);
    const auto song = std::make_unique<Project>();
    song->name = name.isEmpty() ? tr("Mi canción") : name;
    song->timeSignature = timeSignature;
    song->keySignature = keySignature;
    song->bpm = bpm;
    song->tracks.append(firstMelodyTrack());
    if (storage->saveProject(id, *song))
        openProject(id);
    else
        QMessageBox::warning(this, tr("Nuevo proyecto"), tr("No pude crear el proyecto."));
}

void MainWindow::openProjectDialog()
{
    const QList<ProjectInfo> projects = storage->listProjects();
    if (projects.isEmpty()) {
        QMessageBox::information(this, tr("Abrir obra"),
                                 tr("Todavía no hay ninguna obra guardada.") + QStringLiteral("\n\n")
                                     + tr("Cuando guardes esta (Archivo → Guardar), va a aparecer acá."));
        return;
    }
    if (!confirmDiscardChanges())
        return;

    QDialog dialog(this);
    dialog.setWindowTitle(tr("Abrir obra"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Obras guardadas:"), &dialog));
    auto* list = new QListWidget(&dialog);
    for (const ProjectInfo& info : projects) {
        // A damaged song stays listed, so it can be opened to hear why, or deleted.
        const QString name = info.damaged ? tr("%1 (dañada)").arg(info.name) : info.name;
        // The two-argument arg() fills both places in one pass, so a name that itself contains
        // "%2" is shown as it is. A damaged song named Vals reads "Vals (dañada)  ·  05/03/2024".
        auto* row = new QListWidgetItem(
            tr("%1  ·  %2").arg(name, info.modified.toString(QStringLiteral("dd/MM/yyyy"))),
            list);
        // The row carries the id because the visible text cannot identify a song: names may
        // repeat, and the text also holds the date and the damage mark.
        row->setData(Qt::UserRole, info.id);
    }
    list->setCurrentRow(0);
    layout->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &dialog);
    QPushButton* remove = buttons->addButton(tr("Borrar"), QDialogButtonBox::DestructiveRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // A button with the destructive role triggers neither accepted nor rejected, so the dialog
    // stays open after a deletion and another song can be picked.
    connect(remove, &QPushButton::clicked, &dialog, [this, list] { deleteFromOpenDialog(list); });

    // The current item is checked again because deletions inside the dialog may have emptied the
    // list while Open stayed available.
    if (dialog.exec() == QDialog::Accepted && list->currentItem())
        openProject(list->currentItem()->data(Qt::UserRole).toString());
}

void MainWindow::deleteFromOpenDialog(QListWidget* list)
{
    QListWidgetItem* row = list->currentItem();
    if (!row)
        return;
    const auto answer = QMessageBox::question(
        this, tr("Borrar obra"), tr("¿Borrar «%1»? No se puede deshacer.").arg(row->text()),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // The id is copied out before the row is deleted at the end, since the row owns the data.
    const QString id = row->data(Qt::UserRole).toString();
    storage->deleteProject(id);
    // The open song's own folder is gone: a silent save would bring it back, so the song
    // becomes unsaved and asks for a name at its next save.
    if (id == currentProjectId) {
        currentProjectId.clear();
        // Both flags describe the file that was just deleted. Left set, they would make the next
        // save ask about lost tracks or try to keep an original that no longer exists.
        keepOriginalAtSave = false;
        tracksLostOnRead = false;
        engine->setVoiceFolder(QString());
    }
    // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
    delete row;
}

// Loads the new song completely before touching the current one, so a failed load only shows a
// message and changes nothing. The damage text is preferred when storage gives one; otherwise a
// general message is shown.
void MainWindow::openProject(const QString& id)
{
    QString damage;
    SongReadReport report;
    Project* loaded = storage->loadProject(id, this, &damage, &report);
    if (!loaded) {
        QMessageBox::warning(this, tr("Abrir proyecto"),
                             damage.isEmpty() ? tr("No pude abrir el proyecto.") : damage);
        return;
    }
    if (project)
        project->deleteLater();
    project = loaded;
    currentProjectId = id;
    // A song that was read with replacements differs from its file, so the first save has to keep
    // the old file aside. Lost tracks are tracked separately because they also require the user's
    // consent before writing.
    keepOriginalAtSave = !report.isClean();
    tracksLostOnRead = report.tracksLost;
    adoptProject();
    if (!report.isClean()) {
        QMessageBox::warning(this, tr("Abrir proyecto"),
                             tr("Algunos datos de «%1» no se pudieron leer y se reemplazaron: %2")
                                 .arg(storedName(*project, id), report.summary()));
    }
}

// Takes one of three routes: a song without an id asks for a name, a song that lost its tracks
// asks for consent, and any other goes straight to writeCurrentProject(). False means nothing was
// written, whether through a refusal or a failure.
bool MainWindow::saveCurrentProject()
{
    if (!project)
        return false;
    // Edits still pending in the panel must reach the song before it is named or written, or the
    // file would lack them.
    if (trackPanel)
        trackPanel->commitPendingEdits();
    if (currentProjectId.isEmpty()) {
        bool ok = false;
        const QString answer = QInputDialog::getText(this, tr("Guardar obra"),
                                                     tr("¿Cómo se llama esta obra?"),
                                                     QLineEdit::Normal, project->name, &ok);
        // Trimming makes a name of only spaces count as blank. A blank or cancelled prompt returns
        // before the song or its id has changed.
        const QString name = answer.trimmed();
        if (!ok || name.isEmpty())
            return false;
        project->name = name;
        // The id is taken before the write. If the write then fails, the id stays, so the next
        // attempt goes to the same place without asking for a name, and voiceFilesInRoot stays set
        // until a write succeeds.
        currentProjectId = storage->createProjectId(name);
        voiceFilesInRoot = true;
        engine->setVoiceFolder(storage->projectFolder(currentProjectId));
        updateWindowTitle();
    } else if (tracksLostOnRead) {
        const QString name = storedName(*project, currentProjectId);
        if (askAboutLostTracks(this, name, QMessageBox::Save | QMessageBox::Cancel)
            != QMessageBox::Save)
            return false;
        // Consent is asked for once. If the write below fails, a retry does not repeat the
        // question, but keepOriginalAtSave is still set, so the old file is still kept first.
        tracksLostOnRead = false;
    }
    return writeCurrentProject();
}

// Needs a song and a non-empty id, which both callers ensure. It asks nothing; it reports its own
// failures and leaves the flags set on failure so that a retry repeats the same steps.
bool MainWindow::writeCurrentProject()
{
    // The file as it was is kept before anything is written over it, or nothing is written.
    QString reason;
    if (keepOriginalAtSave && !storage->keepOriginal(currentProjectId, &reason)) {
        QMessageBox::warning(this, tr("Guardar"),
                             tr("No pude guardar la obra.") + QStringLiteral("\n\n") + reason);
        return false;
    }
    if (!storage->saveProject(currentProjectId, *project)) {
        QMessageBox::warning(this, tr("Guardar"), tr("No pude guardar la obra."));
        return false;
    }
    // Cleared only after a successful write: from here on the stored file is this song, and later
    // saves must not keep it as the original.
    keepOriginalAtSave = false;
    if (voiceFilesInRoot) {
        voiceFilesInRoot = false;
        moveVoiceFilesIntoProjectFolder();
    }
    statusBar()->showMessage(tr("Obra guardada."), 2000);
    return true;
}

// Decides whether an unsaved song is worth a question. Only harmony, voice clips, loop blocks and
// written notes count; a name, a tempo or an empty track does not. A blank song whose melody track
// holds one block without notes therefore returns false.
bool MainWindow::projectHasContent() const
{
    if (!project)
        return false;
    if (!project->harmonyTrack.isEmpty())
        return true;
    for (const AudioTrack& voice : project->audioTracks)
        if (!voice.clips.isEmpty())
            return true;
    for (const Track& track : project->tracks)
        if (!track.loopBlocks.isEmpty())
            return true;
    for (const Track& track : project->tracks)
        for (const MelodyBlock& block : track.melodyBlocks)
            if (!block.notes.isEmpty())
                return true;
    return false;
}

// True means the caller may replace the song, false means it must stop. An unsaved empty song
// passes silently, an unsaved song with content leads to the question, and a saved one is written
// on the spot.
bool MainWindow::confirmDiscardChanges()
{
    if (!project)
        return true;
    if (trackPanel)
        trackPanel->commitPendingEdits();
    if (!currentProjectId.isEmpty()) {
        // Saved songs are written without a question; only a failed write is asked about,
        // and a song that lost its file's tracks, before the file is written over.
        if (tracksLostOnRead) {
            const QMessageBox::StandardButton answer =
                askAboutLostTracks(this, storedName(*project, currentProjectId),
                                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            // Discard lets the caller go on without writing, so the file whose tracks could not be
            // read stays as it was.
            if (answer == QMessageBox::Discard)
                return true;
            if (answer != QMessageBox::Save)
                return false;
            tracksLostOnRead = false;
        }
        // A failed write falls through to askToSaveOrDiscard(), where the user can retry, discard
        // or stay.
        if (writeCurrentProject())
            return true;
    } else if (!projectHasContent()) {
        return true;
    }
    return askToSaveOrDiscard();
}

// Asks again only while the song has an id but its write keeps failing. For example, Save, a name
// typed and a full disk bring the question back; a second Save then writes without a name prompt,
// and Discard leaves the loop.
bool MainWindow::askToSaveOrDiscard()
{
    for (;;) {
        const auto answer = QMessageBox::question(
            this, tr("Obra sin guardar"),
            tr("«%1» todavía no está guardada. ¿Querés guardarla antes?").arg(project->name),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Discard)
            return true;
        if (answer != QMessageBox::Save)
            return false;
        if (saveCurrentProject())
            return true;
        // A cancelled or blank name prompt cancels the whole command.
        if (currentProjectId.isEmpty())
            return false;
    }
}
