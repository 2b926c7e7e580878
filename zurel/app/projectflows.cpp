/*
 * Runs the song's life cycle on top of the session and the storage: blank, new, open, delete and
 * save, with the questions that guard unsaved work. Blank and loaded songs both enter through
 * adopt(), which sets the flags for the next save and hands the song to the session. Saving splits
 * in two: saveCurrentProject() asks what has to be asked, and writeCurrentProject() then keeps the
 * original, writes, and moves the voice files, in that order. Commands that replace the song on
 * the user's request call confirmDiscardChanges() first and stop when it returns false.
 */
#include "zurel/app/projectflows.h"

#include "zurel/app/newtrack.h"
#include "zurel/app/projectgallery.h"
#include "zurel/app/projectstorageprovider.h"
#include "zurel/app/songsession.h"
#include "zurel/app/statustimes.h"
#include "zurel/app/voicefiles.h"

#include "zurel/model/project.h"
#include "zurel/model/songreadreport.h"
#include "zurel/views/trackheaderpanel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <memory>

namespace {

// Only the name and the instrument are chosen here; volume and humanizer come from newNoteTrack(),
// so the first melody matches the other tracks made through it.
Track firstMelodyTrack()
{
    return newNoteTrack(ProjectFlows::tr("Melodía"), QStringLiteral("gm_piano"));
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
    return QMessageBox::question(
        parent, ProjectFlows::tr("Obra sin pistas"),
        ProjectFlows::tr("«%1» se abrió sin sus pistas porque no se pudieron leer. Si la "
                         "guardás, el archivo anterior queda aparte como «project.json.original». "
                         "¿Guardarla así?")
            .arg(name),
        buttons, QMessageBox::Cancel);
}

} // namespace

// The window is the QObject parent and deletes this object with itself. The inspector may be null,
// as commitPendingEdits() checks for it, while the session, the storage and the window are used
// unchecked and must be valid.
ProjectFlows::ProjectFlows(SongSession* session, ProjectStorageProvider* storage,
                           TrackHeaderPanel* inspector, QMainWindow* window)
    : QObject(window), m_session(session), m_storage(storage), m_inspector(inspector),
      m_window(window)
{
}

// The flags are replaced before the session takes the song, so none of the previous song's state
// can reach the new one's first save. In particular, a pending move of voice files is dropped
// together with the song it belonged to.
void ProjectFlows::adopt(Project* song, const QString& id, bool damaged, bool tracksLost)
{
    m_voiceFilesInRoot = false;
    m_keepOriginalAtSave = damaged;
    m_tracksLostOnRead = tracksLost;
    m_session->adoptSong(song, id);
}

void ProjectFlows::startBlankProject()
{
    // The window's child, made after its views, so it outlives them at teardown.
    auto* song = new Project(m_window);
    song->name = tr("Obra sin título");
    song->tracks.append(firstMelodyTrack());
    // Nothing was read from a file, so there is no original to keep and no lost track to ask
    // about.
    adopt(song, QString(), false, false);
}

// Three steps that can each end the command: the question about the current song, the form, and
// the creation. The form's values are used only when it returns true.
void ProjectFlows::newProject()
{
    if (!confirmDiscardChanges())
        return;
    QString name;
    TimeSignature timeSignature;
    KeySignature keySignature;
    int bpm = Project::kDefaultBpm;
    if (ProjectGallery::askNewProject(m_window, &name, &timeSignature, &keySignature, &bpm))
        createProject(name, timeSignature, keySignature, bpm);
}

// Goes through storage and back: the song is saved under a new id and then opened like any other,
// so what is edited is what was read from the file. With an empty name, the id is still requested
// with that empty name, while the song itself is called "Mi canción". A failed save leaves the
// current song in place.
void ProjectFlows::createProject(const QString& name, const TimeSignature& timeSignature,
                                 const KeySignature& keySignature, int bpm)
{
    const QString id = m_storage->createProjectId(name);
    const auto song = std::make_unique<Project>();
    song->name = name.isEmpty() ? tr("Mi canción") : name;
    song->timeSignature = timeSignature;
    song->keySignature = keySignature;
    song->bpm = bpm;
    song->tracks.append(firstMelodyTrack());
    if (m_storage->saveProject(id, *song))
        openProject(id);
    else
        QMessageBox::warning(m_window, tr("Nuevo proyecto"), tr("No pude crear el proyecto."));
}

// Looks for stored songs before asking about the current one, so with nothing to open the user is
// not questioned for no purpose.
void ProjectFlows::openProjectDialog()
{
    const QList<ProjectInfo> projects = m_storage->listProjects();
    if (projects.isEmpty()) {
        QMessageBox::information(m_window, tr("Abrir obra"),
                                 tr("Todavía no hay ninguna obra guardada.") + QStringLiteral("\n\n")
                                     + tr("Cuando guardes esta (Archivo → Guardar), va a aparecer acá."));
        return;
    }
    if (!confirmDiscardChanges())
        return;

    QDialog dialog(m_window);
    dialog.setWindowTitle(tr("Abrir obra"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Obras guardadas:"), &dialog));
    auto* list = new QListWidget(&dialog);
    for (const ProjectInfo& info : projects) {
        // A damaged song stays listed, so it can be opened to hear why, or deleted.
        const QString name = info.damaged ? tr("%1 (dañada)").arg(info.name) : info.name;
        auto* row = new QListWidgetItem(
            tr("%1  ·  %2").arg(name, info.modified.toString(QStringLiteral("dd/MM/yyyy"))),
            list);
        // Opening and deleting both read the id from here, because two songs may show the same
        // name and date.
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
    // Capturing the list by pointer is sound because it belongs to the dialog, which lives on this
    // stack frame until exec() has returned.
    connect(remove, &QPushButton::clicked, &dialog, [this, list] { deleteFromOpenDialog(list); });

    // Accepting with no current item, possible once every row has been deleted, does nothing.
    if (dialog.exec() == QDialog::Accepted && list->currentItem())
        openProject(list->currentItem()->data(Qt::UserRole).toString());
}

// Works on the dialog's current row and leaves the dialog open. Deleting a song other than the
// open one changes only the storage and the list.
void ProjectFlows::deleteFromOpenDialog(QListWidget* list)
{
    QListWidgetItem* row = list->currentItem();
    if (!row)
        return;
    const auto answer = QMessageBox::question(
        m_window, tr("Borrar obra"), tr("¿Borrar «%1»? No se puede deshacer.").arg(row->text()),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    const QString id = row->data(Qt::UserRole).toString();
    m_storage->deleteProject(id);
    // The open song's own folder is gone: a silent save would bring it back, so the song
    // becomes unsaved and asks for a name at its next save.
    if (id == m_session->projectId()) {
        // These two flags concern the stored file that is now gone, so they are dropped along with
        // the id; there is no original left to keep or to ask about.
        m_keepOriginalAtSave = false;
        m_tracksLostOnRead = false;
        m_session->forgetId();
    }
    delete row;
}

// The current song is replaced only after the load has succeeded. The loaded song gets the window
// as its parent, like a blank one. When data had to be replaced, the song is adopted first and the
// warning follows, so the message appears over the song it is about.
void ProjectFlows::openProject(const QString& id)
{
    QString damage;
    SongReadReport report;
    Project* loaded = m_storage->loadProject(id, m_window, &damage, &report);
    if (!loaded) {
        QMessageBox::warning(m_window, tr("Abrir proyecto"),
                             damage.isEmpty() ? tr("No pude abrir el proyecto.") : damage);
        return;
    }
    // Any replaced data makes the next write keep the original file; lost tracks also make it ask
    // first.
    adopt(loaded, id, !report.isClean(), report.tracksLost);
    if (!report.isClean()) {
        QMessageBox::warning(m_window, tr("Abrir proyecto"),
                             tr("Algunos datos de «%1» no se pudieron leer y se reemplazaron: %2")
                                 .arg(storedName(*loaded, id), report.summary()));
    }
}

void ProjectFlows::commitPendingEdits()
{
    if (m_inspector)
        m_inspector->commitPendingEdits();
}

// Asks whatever the save needs and then writes. False covers no song, a cancelled question and a
// failed write alike, so callers that must tell them apart look at isSaved() afterwards, as
// askToSaveOrDiscard() does.
bool ProjectFlows::saveCurrentProject()
{
    Project* project = m_session->project();
    if (!project)
        return false;
    // Runs before the name prompt, because the prompt is filled with project->name and the write
    // takes the song as it stands.
    commitPendingEdits();
    if (!m_session->isSaved()) {
        bool ok = false;
        const QString answer = QInputDialog::getText(m_window, tr("Guardar obra"),
                                                     tr("¿Cómo se llama esta obra?"),
                                                     QLineEdit::Normal, project->name, &ok);
        const QString name = answer.trimmed();
        if (!ok || name.isEmpty())
            return false;
        // Takes recorded before the song had a folder still have to be moved. The flag outlives a
        // failed write, so the move happens after the first write that succeeds.
        m_voiceFilesInRoot = true;
        m_session->takeId(name);
    } else if (m_tracksLostOnRead) {
        const QString name = storedName(*project, m_session->projectId());
        if (askAboutLostTracks(m_window, name, QMessageBox::Save | QMessageBox::Cancel)
            != QMessageBox::Save)
            return false;
        // The answer holds for later attempts too, even if this write fails; m_keepOriginalAtSave
        // still protects the old file until a write succeeds.
        m_tracksLostOnRead = false;
    }
    return writeCurrentProject();
}

bool ProjectFlows::writeCurrentProject()
{
    const QString id = m_session->projectId();
    // The file as it was is kept before anything is written over it, or nothing is written.
    QString reason;
    if (m_keepOriginalAtSave && !m_storage->keepOriginal(id, &reason)) {
        QMessageBox::warning(m_window, tr("Guardar"),
                             tr("No pude guardar la obra.") + QStringLiteral("\n\n") + reason);
        return false;
    }
    if (!m_storage->saveProject(id, *m_session->project())) {
        QMessageBox::warning(m_window, tr("Guardar"), tr("No pude guardar la obra."));
        return false;
    }
    // Both steps belong after the successful write. If the song were marked saved earlier, a
    // failed write would look like an unchanged song and confirmDiscardChanges() would let it go.
    m_keepOriginalAtSave = false;
    m_session->markSaved();
    if (m_voiceFilesInRoot) {
        // Cleared before the move, so files that cannot be moved are reported once and not tried
        // again at each later save.
        m_voiceFilesInRoot = false;
        moveVoiceFilesIntoProjectFolder();
    }
    m_window->statusBar()->showMessage(tr("Obra guardada."), statustimes::kSavedMsecs);
    return true;
}

// Moves the takes into the song's own folder, which requires a song that already has one;
// otherwise it returns at once. Files that fail to move are gathered and named in a single message
// at the end, after any rename has been saved.
void ProjectFlows::moveVoiceFilesIntoProjectFolder()
{
    Project* project = m_session->project();
    if (!project || !m_session->isSaved())
        return;
    QStringList failed;
    const bool renamed = voicefiles::moveIntoFolder(*project, m_storage->projectFolder(QString()),
                                                    m_session->songFolder(), &failed);
    // A clash renamed a take: the saved song must name it as it is now called.
    if (renamed) {
        m_session->notifyChangeOutsideHistory();
        // Saves directly instead of calling writeCurrentProject(): when reached from there, the
        // original has already been kept and the status message follows anyway. Without this
        // second write, the file would still name the take by its old name.
        if (m_storage->saveProject(m_session->projectId(), *project))
            m_session->markSaved();
        else
            QMessageBox::warning(m_window, tr("Guardar"), tr("No pude guardar la obra."));
    }
    if (!failed.isEmpty())
        QMessageBox::warning(m_window, tr("Guardar"),
                             tr("No pude mover a la carpeta de la obra: %1")
                                 .arg(failed.join(QStringLiteral(", "))));
}

// Stops at the first content found, checking the harmony, then voice clips, loop blocks and notes.
// Tracks and melody blocks do not count by themselves, so an untouched blank song, which already
// has one track, returns false and can be replaced without a question.
bool ProjectFlows::projectHasContent() const
{
    const Project* project = m_session->project();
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

// Returns true when the caller may go on. A saved, unchanged song passes at once; a changed one is
// written silently, after consent if its tracks were lost; an unsaved one passes only if empty or
// after the user's answer.
bool ProjectFlows::confirmDiscardChanges()
{
    const Project* project = m_session->project();
    if (!project)
        return true;
    // Must come before isModified() and projectHasContent() are read, or an edit still pending in
    // the inspector would be missed by both.
    commitPendingEdits();
    if (m_session->isSaved()) {
        // Nothing changed since it was opened or written: the file stays as it is, also one
        // that did not read cleanly (a large song is not rewritten for nothing either).
        if (!m_session->isModified())
            return true;
        // Saved songs are written without a question; only a failed write is asked about,
        // and a song that lost its file's tracks, before the file is written over.
        if (m_tracksLostOnRead) {
            const QMessageBox::StandardButton answer =
                askAboutLostTracks(m_window, storedName(*project, m_session->projectId()),
                                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            if (answer == QMessageBox::Discard)
                return true;
            if (answer != QMessageBox::Save)
                return false;
            m_tracksLostOnRead = false;
        }
        // On failure control reaches askToSaveOrDiscard(), so a song that could not be written is
        // never dropped without an answer.
        if (writeCurrentProject())
            return true;
    } else if (!projectHasContent()) {
        return true;
    }
    return askToSaveOrDiscard();
}

// Expects a current song, which confirmDiscardChanges() has already checked. The loop repeats only
// when Save was chosen and the song has its id but could not be written; each further Save is
// another try, and Discard or Cancel ends it.
bool ProjectFlows::askToSaveOrDiscard()
{
    for (;;) {
        const auto answer = QMessageBox::question(
            m_window, tr("Obra sin guardar"),
            tr("«%1» todavía no está guardada. ¿Querés guardarla antes?")
                .arg(m_session->project()->name),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Discard)
            return true;
        if (answer != QMessageBox::Save)
            return false;
        if (saveCurrentProject())
            return true;
        // A cancelled or blank name prompt cancels the whole command.
        if (!m_session->isSaved())
            return false;
    }
}
