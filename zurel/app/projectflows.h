#pragma once

#include <QObject>
#include <QString>

class Project;
class ProjectStorageProvider;
class QListWidget;
class QMainWindow;
class SongSession;
class TrackHeaderPanel;
struct KeySignature;
struct TimeSignature;

// The song's life on the store: a blank song, new, open, save, and the question before
// unsaved work goes. Saved songs are written without a question; an unsaved song with
// content asks "Obra sin guardar". Boxes open over `window`, confirmations go to its
// status bar. Every song it adopts goes through SongSession::adoptSong.
class ProjectFlows : public QObject
{
    Q_OBJECT

public:
    // None is owned; a name still being typed in `inspector` is taken before a save or close.
    ProjectFlows(SongSession* session, ProjectStorageProvider* storage, TrackHeaderPanel* inspector,
                 QMainWindow* window);

    void startBlankProject();
    void newProject();
    void createProject(const QString& name, const TimeSignature& timeSignature,
                       const KeySignature& keySignature, int bpm);
    void openProjectDialog();
    // A damaged file is reported and the current song stays; a song that read with
    // defaults in places opens and says which.
    void openProject(const QString& id);
    // Asks for a name the first time. A stored file that did not read cleanly is kept
    // beside it first; one whose tracks were lost is written over only when the user says so.
    bool saveCurrentProject();
    bool projectHasContent() const;
    // True when the caller may drop the current song. A saved song changed since it was
    // opened or written is written first; when that fails, or an unsaved song has content,
    // the user is asked.
    bool confirmDiscardChanges();
    // After the first successful save: the takes and imports the clips name were written
    // to the projects root; they move into the song's folder.
    void moveVoiceFilesIntoProjectFolder();

private:
    // Adopts `song` (parented to the window) under `id`, with what its reading reported.
    void adopt(Project* song, const QString& id, bool damaged, bool tracksLost);
    // The "Obra sin guardar" question until the user decides: Save retries while the write
    // fails, Discard gives true, Cancel (or a cancelled name prompt) false.
    bool askToSaveOrDiscard();
    // Writes a song that has its id: the original kept when needed, then the save.
    bool writeCurrentProject();
    void deleteFromOpenDialog(QListWidget* list);
    void commitPendingEdits();

    SongSession* m_session = nullptr;
    ProjectStorageProvider* m_storage = nullptr;
    TrackHeaderPanel* m_inspector = nullptr;
    QMainWindow* m_window = nullptr;
    // Set when an unsaved song gets its id: its takes still lie in the projects root until
    // a save succeeds (a first save can fail and keep the id).
    bool m_voiceFilesInRoot = false;
    // The stored file of the current song did not read cleanly: it is kept as it was before
    // the first save over it.
    bool m_keepOriginalAtSave = false;
    // Its tracks could not be read, so the song holds none of them: saving over it asks.
    bool m_tracksLostOnRead = false;
};
