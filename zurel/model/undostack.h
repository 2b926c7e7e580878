#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>

class Project;

// Undo history of whole-song snapshots (Project::toJson), at most 100 of them.
class UndoStack : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxSnapshots = 100;

    explicit UndoStack(QObject* parent = nullptr);

    // Records the song after an edit, unless it equals the current entry.
    void snapshot(const Project& project);
    // Steps back; the live song replaces the current entry so it can be redone.
    // Returns the snapshot to load, or an empty object when undo is not possible.
    QJsonObject undo(const Project& project);
    // Steps forward; an empty object when redo is not possible.
    QJsonObject redo();
    // Forgets the history; the live song becomes the only entry.
    void reset(const Project& project);
    // Emits availabilityChanged for the current state.
    void notify();

    int currentIndex() const { return m_index; }
    int count() const { return int(m_snapshots.size()); }

signals:
    void availabilityChanged(bool canUndo, bool canRedo);

private:
    void emitAvailability();

    QList<QJsonObject> m_snapshots; // oldest first
    int m_index = -1;               // the entry equal to the live song
};
