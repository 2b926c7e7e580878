#pragma once

#include "fendra/document/drawingsnapshot.h"

#include <QList>
#include <QObject>

class VectorDocument;

// Undo by whole-document snapshots (the compact drawing JSON, without the reference
// image). After reset the stack holds the current document at index 0; at most `capacity`
// snapshots are kept, so capacity - 1 steps can be undone. Each snapshot shares with the
// one before it the shapes an edit left alone.
class UndoStack : public QObject
{
    Q_OBJECT

public:
    UndoStack(VectorDocument* document, int capacity, QObject* parent = nullptr);

    void reset();
    // Records the document unless its JSON equals the current snapshot's byte for byte.
    void push();
    void undo();
    void redo();

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index < m_snapshots.size() - 1; }
    int index() const { return m_index; }
    int count() const { return int(m_snapshots.size()); }
    int capacity() const { return m_capacity; }

signals:
    void changed();

private:
    VectorDocument* m_document = nullptr; // not owned
    QList<DrawingSnapshot> m_snapshots;
    int m_index = -1;
    int m_capacity = 1;
};
