#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <memory>

class Project;

// Undo history of whole-song snapshots (Project::toJson), at most 100 of them.
// Consecutive snapshots share the parts of the song an edit left alone, so a held
// snapshot costs about what its edit changed.
class UndoStack : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxSnapshots = 100;

    explicit UndoStack(QObject* parent = nullptr);
    ~UndoStack() override;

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

    int currentIndex() const;
    int count() const;

signals:
    void availabilityChanged(bool canUndo, bool canRedo);

private:
    struct History;

    void emitAvailability();

    std::unique_ptr<History> m_history;
};
