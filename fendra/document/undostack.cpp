/*
 * Keeps a linear history of document snapshots, with an index marking the one that matches the
 * document. push compares and appends, while undo and redo move the index and restore what it
 * points to.
 */
#include "fendra/document/undostack.h"

#include "fendra/document/vectordocument.h"

#include <algorithm>

namespace {

DrawingSnapshot snapshotOf(const VectorDocument& document,
                           const DrawingSnapshot& previous = DrawingSnapshot())
{
    return DrawingSnapshot::take(document.settingsJson(), document.shapes(), previous);
}

} // namespace

UndoStack::UndoStack(VectorDocument* document, int capacity, QObject* parent)
    : QObject(parent), m_document(document), m_capacity(std::max(capacity, 1))
{
    reset();
}

void UndoStack::reset()
{
    m_snapshots = {m_document ? snapshotOf(*m_document) : DrawingSnapshot()};
    m_index = 0;
    emit changed();
}

void UndoStack::push()
{
    if (!m_document)
        return;
    const DrawingSnapshot current = snapshotOf(*m_document, m_snapshots.at(m_index));
    if (current == m_snapshots.at(m_index))
        return;
    // A new edit discards the snapshots that redo could have reached.
    m_snapshots.resize(m_index + 1);
    m_snapshots.append(current);
    ++m_index;
    // With capacity 3, a push at index 2 makes four snapshots; the oldest goes and the index
    // returns to 2.
    while (m_snapshots.size() > m_capacity) {
        m_snapshots.removeFirst();
        --m_index;
    }
    emit changed();
}

void UndoStack::undo()
{
    if (!canUndo())
        return;
    --m_index;
    m_document->restoreSnapshot(m_snapshots.at(m_index));
    emit changed();
}

void UndoStack::redo()
{
    if (!canRedo())
        return;
    ++m_index;
    m_document->restoreSnapshot(m_snapshots.at(m_index));
    emit changed();
}
