#pragma once

#include <QObject>
#include <QString>

class QImage;
class QJsonObject;
class QTimer;
class UndoStack;
class VectorDocument;
struct DrawingReadReport;

// The drawing being edited: the document, its undo history (100 snapshots) with the 400 ms
// merge of style and text bursts, and what it is stored as (project id and name, unsaved
// changes). Edits become undo steps here, and only the session announces them.
class DrawingSession : public QObject
{
    Q_OBJECT

public:
    explicit DrawingSession(QObject* parent = nullptr);

    VectorDocument* document() const { return m_document; }
    UndoStack* undoStack() const { return m_undoStack; }
    // Single shot, 400 ms; its timeout pushes one undo step.
    QTimer* undoMergeTimer() const { return m_undoMergeTimer; }

    // A command's edit: one undo step, unsaved changes.
    void recordEdit();
    // A finished tool gesture or text dialog change: a pending merged edit goes into its
    // step, then as recordEdit; announced as canvasEditRecorded.
    void recordCanvasEdit();
    // One edit of a burst of style or text edits: the step is pushed once the burst pauses
    // for 400 ms; the changes are unsaved at once.
    void recordEditSoon();
    void pushUndoSoon();
    // A pending merged edit becomes its own step now.
    void flushMergedEdit();
    // A pending merged edit is recorded first, so redo can bring it back.
    void undo();
    void redo();

    // A blank 800 x 600 drawing, "Sin título", stored nowhere, with a fresh history.
    void startNewDrawing();
    // The stored drawing `id`, read from `project` (what could not be taken is added to
    // `report`), with a fresh history. A report that is not clean keeps the stored file as
    // it was at the first save.
    void openDrawing(const QString& id, const QString& name, const QJsonObject& project,
                     const QImage& reference, DrawingReadReport* report);
    // The drawing is stored from now on as `id` under `name`.
    void bindTo(const QString& id, const QString& name);
    // Written to its store: no unsaved changes, no original left to keep.
    void markSaved();
    void setDirty(bool dirty);

    // Empty until the drawing is first saved or opened.
    const QString& projectId() const { return m_projectId; }
    const QString& projectName() const { return m_projectName; }
    const bool& isDirty() const { return m_dirty; }
    // The stored file did not read cleanly: keep it as it was before the first save over it.
    bool keepsOriginalAtSave() const { return m_keepOriginalAtSave; }

signals:
    // A tool gesture or the text dialog changed the drawing and the change is recorded.
    void canvasEditRecorded();
    // Undo, redo, a new or an opened drawing is about to replace every shape: nothing may
    // keep a pointer to one.
    void aboutToReplaceShapes();
    // The project id, its name or the unsaved mark was set.
    void stateChanged();

private:
    VectorDocument* m_document = nullptr;
    UndoStack* m_undoStack = nullptr;
    QTimer* m_undoMergeTimer = nullptr;
    QString m_projectId;
    QString m_projectName;
    bool m_dirty = false;
    bool m_keepOriginalAtSave = false;
};
