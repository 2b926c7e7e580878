#include "zurel/app/songsession.h"

#include "zurel/app/projectstorageprovider.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/model/project.h"
#include "zurel/model/undostack.h"

SongSession::SongSession(ProjectStorageProvider* storage, PlaybackEngine* engine, QObject* parent)
    : QObject(parent), m_storage(storage), m_engine(engine), m_undoStack(new UndoStack(this))
{
}

SongSession::~SongSession()
{
    // The engine outlives the window: it must not keep a song that goes with it.
    if (m_engine && m_engine->project() == m_project)
        m_engine->setProject(nullptr);
}

QString SongSession::songFolder() const
{
    return m_storage->projectFolder(m_projectId);
}

void SongSession::adoptSong(Project* song, const QString& id)
{
    Q_ASSERT(song);
    if (!song)
        return;
    if (m_project && m_project != song)
        m_project->deleteLater();
    m_project = song;
    m_projectId = id;
    m_modified = false;
    emit songReplaced();
}

void SongSession::bindEngine()
{
    if (!m_engine)
        return;
    m_engine->setProject(m_project);
    m_engine->setVoiceFolder(isSaved() ? songFolder() : QString());
}

void SongSession::resetHistory()
{
    if (m_project)
        m_undoStack->reset(*m_project);
}

void SongSession::snapshotAndRefresh()
{
    if (!m_project)
        return;
    m_undoStack->snapshot(*m_project);
    m_modified = true;
    emit m_project->changed();
    // The song plays on as it was, instruments too, until its new schedule is ready.
    if (m_engine)
        m_engine->rescheduleInBackground();
}

void SongSession::refreshMixing()
{
    // The inspector wrote the volume, mute or solo into the song.
    if (m_project)
        m_modified = true;
    if (m_engine)
        m_engine->refreshChannels();
}

void SongSession::notifyChanged()
{
    if (m_project)
        emit m_project->changed();
}

void SongSession::notifyChangeOutsideHistory()
{
    if (!m_project)
        return;
    m_modified = true;
    emit m_project->changed();
}

bool SongSession::undoEdit()
{
    if (!m_project || m_undoStack->currentIndex() <= 0)
        return false;
    stepHistory(true);
    return true;
}

bool SongSession::redoEdit()
{
    if (!m_project || m_undoStack->currentIndex() >= m_undoStack->count() - 1)
        return false;
    stepHistory(false);
    return true;
}

void SongSession::stepHistory(bool back)
{
    // The name is the one the song was saved under; a snapshot from before the first save
    // would give the folder's song its old name back.
    const QString name = m_project->name;
    m_project->loadJson(back ? m_undoStack->undo(*m_project) : m_undoStack->redo());
    m_project->name = name;
    m_modified = true;
    emit m_project->changed();
    emit restored();
}

void SongSession::takeId(const QString& name)
{
    if (!m_project)
        return;
    m_project->name = name;
    m_projectId = m_storage->createProjectId(name);
    m_modified = true;
    if (m_engine)
        m_engine->setVoiceFolder(songFolder());
    emit identityChanged();
}

void SongSession::forgetId()
{
    m_projectId.clear();
    if (m_engine)
        m_engine->setVoiceFolder(QString());
    emit identityChanged();
}

void SongSession::markSaved()
{
    m_modified = false;
}
