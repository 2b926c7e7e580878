/*
 * Ties each change of the drawing to its undo step and its unsaved mark. Edits either push a step
 * at once or start a single-shot timer that pushes one step for a whole burst. Undo and redo first
 * flush that timer, then warn listeners, then let the stack replace the shapes. New and opened
 * drawings warn in the same way before touching the document, and announce their state last.
 */
#include "fendra/editor/drawingsession.h"

#include "fendra/document/drawingreadreport.h"
#include "fendra/document/undostack.h"
#include "fendra/document/vectordocument.h"

#include <QImage>
#include <QJsonObject>
#include <QTimer>

namespace {

constexpr int kUndoCapacity = 100;
constexpr int kMergeMs = 400;

} // namespace

DrawingSession::DrawingSession(QObject* parent)
    : QObject(parent),
      m_document(new VectorDocument(this)),
      m_undoStack(new UndoStack(m_document, kUndoCapacity, this)),
      m_undoMergeTimer(new QTimer(this)),
      m_projectName(tr("Sin título"))
{
    m_undoMergeTimer->setSingleShot(true);
    m_undoMergeTimer->setInterval(kMergeMs);
    connect(m_undoMergeTimer, &QTimer::timeout, m_undoStack, &UndoStack::push);
}

void DrawingSession::recordEdit()
{
    m_undoStack->push();
    setDirty(true);
}

void DrawingSession::recordCanvasEdit()
{
    // The pending edit is already in the document, so the step pushed next includes it; a later
    // timeout would only push again.
    m_undoMergeTimer->stop();
    recordEdit();
    emit canvasEditRecorded();
}

void DrawingSession::recordEditSoon()
{
    pushUndoSoon();
    setDirty(true);
}

void DrawingSession::pushUndoSoon()
{
    // Starting a running timer restarts it: edits at 0, 300 and 600 ms give one step at 1000 ms.
    m_undoMergeTimer->start();
}

void DrawingSession::flushMergedEdit()
{
    if (m_undoMergeTimer->isActive()) {
        m_undoMergeTimer->stop();
        m_undoStack->push();
    }
}

void DrawingSession::undo()
{
    // Without the flush the unrecorded edit and the step before it would go at once, and
    // redo could not bring the edit back.
    flushMergedEdit();
    emit aboutToReplaceShapes();
    m_undoStack->undo();
}

void DrawingSession::redo()
{
    flushMergedEdit();
    emit aboutToReplaceShapes();
    m_undoStack->redo();
}

void DrawingSession::startNewDrawing()
{
    emit aboutToReplaceShapes();
    m_document->clearShapes();
    m_document->setReferenceImage(QImage());
    m_document->setArtboardSize(QSizeF(800, 600));
    m_projectId.clear();
    m_keepOriginalAtSave = false;
    m_projectName = tr("Sin título");
    m_undoStack->reset();
    setDirty(false);
}

void DrawingSession::openDrawing(const QString& id, const QString& name, const QJsonObject& project,
                                 const QImage& reference, DrawingReadReport* report)
{
    emit aboutToReplaceShapes();
    m_document->loadFromJson(project, report);
    if (!reference.isNull())
        m_document->setReferenceImage(reference);
    m_projectId = id;
    m_projectName = name;
    // Read after loading, since loadFromJson fills the report. Without a report the drawing counts
    // as cleanly read.
    m_keepOriginalAtSave = report && !report->isClean();
    m_undoStack->reset();
    setDirty(false);
}

void DrawingSession::bindTo(const QString& id, const QString& name)
{
    m_projectId = id;
    m_projectName = name;
    emit stateChanged();
}

void DrawingSession::markSaved()
{
    m_keepOriginalAtSave = false;
    setDirty(false);
}

// Emits even when the flag stays the same: startNewDrawing and openDrawing set the id and name
// first and rely on this signal to announce them.
void DrawingSession::setDirty(bool dirty)
{
    m_dirty = dirty;
    emit stateChanged();
}
