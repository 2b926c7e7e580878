#include "undostack.h"

#include "project.h"

UndoStack::UndoStack(QObject* parent)
    : QObject(parent)
{
}

void UndoStack::snapshot(const Project& project)
{
    const QJsonObject state = project.toJson();
    if (m_index >= 0 && state == m_snapshots.at(m_index))
        return;
    m_snapshots.erase(m_snapshots.begin() + (m_index + 1), m_snapshots.end());
    m_snapshots.append(state);
    if (m_snapshots.size() > kMaxSnapshots)
        m_snapshots.removeFirst();
    m_index = int(m_snapshots.size()) - 1;
    emitAvailability();
}

QJsonObject UndoStack::undo(const Project& project)
{
    if (m_index <= 0)
        return QJsonObject();
    // Keeps changes made since the last snapshot (mixing takes none) for redo.
    m_snapshots[m_index] = project.toJson();
    --m_index;
    emitAvailability();
    return m_snapshots.at(m_index);
}

QJsonObject UndoStack::redo()
{
    if (m_index >= int(m_snapshots.size()) - 1)
        return QJsonObject();
    ++m_index;
    emitAvailability();
    return m_snapshots.at(m_index);
}

void UndoStack::reset(const Project& project)
{
    m_snapshots.clear();
    m_snapshots.append(project.toJson());
    m_index = 0;
    emitAvailability();
}

void UndoStack::notify()
{
    emitAvailability();
}

void UndoStack::emitAvailability()
{
    emit availabilityChanged(m_index >= 1, m_index < int(m_snapshots.size()) - 1);
}
