#pragma once

#include <QObject>
#include <QString>

class PlaybackEngine;
class Project;
class ProjectStorageProvider;
class UndoStack;

// The song being edited and what changes with it: its store id, the undo history and the
// engine's hold on it. It is the one place that emits Project::changed, so every view
// rebuilds from the same step. A song is saved exactly when its id is not empty.
class SongSession : public QObject
{
    Q_OBJECT

public:
    // Neither service is owned.
    SongSession(ProjectStorageProvider* storage, PlaybackEngine* engine, QObject* parent = nullptr);
    // Lets the engine go of the song.
    ~SongSession() override;

    // Null only until the first song is adopted. The references stay valid for the
    // session's life; the window's fields of the same names are these.
    Project* const& project() const { return m_project; }
    const QString& projectId() const { return m_projectId; }
    UndoStack* undoStack() const { return m_undoStack; }
    bool isSaved() const { return !m_projectId.isEmpty(); }
    // The song differs from what was adopted or last written: set by every edit step,
    // mixing change, undo, redo and first-save rename; cleared by adopting and markSaved().
    // Errs towards true (an edit step that changed nothing still sets it).
    bool isModified() const { return m_modified; }
    // Where the song's takes go: its folder, the projects root while it is unsaved.
    QString songFolder() const;

    // Takes `song` as the current one under `id` (empty: unsaved); a replaced song is
    // released later. The Qt parent of `song` is kept: it must outlive the views bound to
    // it. Then songReplaced().
    void adoptSong(Project* song, const QString& id);
    // Binds the engine to the song (playback stops, playhead at 0) and gives it the voice
    // folder of a saved song.
    void bindEngine();
    // The song as it is now becomes the only undo entry.
    void resetHistory();

    // The edit step: undo snapshot, Project::changed, the engine's channels and schedule.
    void snapshotAndRefresh();
    // A mixing change is heard at once but is no undo step and no rebuild.
    void refreshMixing();
    // Project::changed alone: the views repaint (a new theme); the song is as it was.
    void notifyChanged();
    // The song was changed without an undo step (a take renamed as it moved): the views
    // rebuild and it counts as modified.
    void notifyChangeOutsideHistory();
    // Restore a snapshot into the same Project, keeping the name the song is stored under;
    // the engine is left alone until the next play or edit. False when there is no step.
    bool undoEdit();
    bool redoEdit();

    // The first save: the song takes `name` and a new id (no undo step, no rebuild).
    void takeId(const QString& name);
    // The song's folder is gone: it becomes unsaved.
    void forgetId();
    // The song as it is now was written under its id.
    void markSaved();

signals:
    void songReplaced();
    // After undo or redo.
    void restored();
    // The name or id changed at a first save or when the folder was deleted.
    void identityChanged();

private:
    void stepHistory(bool back);

    ProjectStorageProvider* m_storage = nullptr;
    PlaybackEngine* m_engine = nullptr;
    UndoStack* m_undoStack = nullptr; // child
    Project* m_project = nullptr;
    QString m_projectId;
    bool m_modified = false;
};
