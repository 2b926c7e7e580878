// The main window's editing commands and the rule that turns edits into undo steps.
#include "fendra/editor/mainwindow.h"

#include "fendra/editor/selectiontool.h"
#include "fendra/editor/stylepanel.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/textshape.h"
#include "fendra/document/undostack.h"
#include "fendra/document/vectordocument.h"
#include "fendra/document/vectorshape.h"

#include <QTimer>
#include <QTransform>

namespace {

// Outline bounds in the scene (a text's emoji included); strokes and shadows do not count.
QRectF sceneBounds(const VectorShape* shape)
{
    // For a turned shape this is the upright box around it: a 100 x 100 square at 45 degrees
    // measures about 141 x 141, and aligning works with that box.
    return shape->sceneTransform().mapRect(shape->contentBounds());
}

// Starts from a null rectangle, which united() ignores, so the origin is not drawn into the
// result. An empty list gives the null rectangle; the callers return before that.
QRectF unionBounds(const QList<VectorShape*>& shapes)
{
    QRectF result;
    for (const VectorShape* shape : shapes)
        result = result.united(sceneBounds(shape));
    return result;
}

} // namespace

// A running timer means that a burst of edits is not recorded yet. It is stopped before the push,
// so its timeout cannot record the same edit again; with no timer running no step is added.
void MainWindow::flushMergedEdit()
{
    if (undoMergeTimer && undoMergeTimer->isActive()) {
        undoMergeTimer->stop();
        undoStack->push();
    }
}

void MainWindow::undo()
{
    // Without the flush the unrecorded edit and the step before it would go at once, and
    // redo could not bring the edit back.
    flushMergedEdit();
    // The tool is ended before the step is taken, because the step may change or remove the shapes
    // it works on.
    if (SelectionTool* tool = canvas->selectionTool())
        tool->deactivate();
    undoStack->undo();
    canvas->viewport()->update();
}

void MainWindow::redo()
{
    flushMergedEdit();
    if (SelectionTool* tool = canvas->selectionTool())
        tool->deactivate();
    undoStack->redo();
    canvas->viewport()->update();
}

void MainWindow::pushUndoSoon()
{
    // Starting a running timer begins its wait anew, so the pause counts from the last edit and a
    // quick series ends in one timeout.
    undoMergeTimer->start();
}

void MainWindow::deleteSelection()
{
    SelectionTool* tool = canvas->selectionTool();
    // Returns early, or the selected shape would be removed along with its anchor.
    if (canvas->activeTool == Tool::Select && tool && tool->isEditingAnchors()) {
        tool->deleteActiveAnchor();
        canvas->viewport()->update();
        return;
    }
    // A list of its own, so a selection that changes while the tool ends and shapes are removed
    // does not disturb the loop.
    const QList<VectorShape*> selected = document->selectedShapes();
    if (selected.isEmpty())
        return;
    if (tool)
        tool->deactivate();
    for (VectorShape* shape : selected)
        document->removeShape(shape);
    recordEdit();
}

void MainWindow::groupSelection()
{
    const QList<VectorShape*> selected = document->selectedShapes();
    if (selected.size() < 2)
        return;
    // With 4 as the last id the new group gets 5. The id replaces that of an earlier group, whose
    // unselected members keep the old one; 0 stands for no group, as ungroupSelection() shows.
    const int id = document->lastGroupId() + 1;
    document->setLastGroupId(id);
    for (VectorShape* shape : selected)
        shape->groupId = id;
    recordEdit();
}

void MainWindow::ungroupSelection()
{
    // Keeps a selection without groups from adding an undo step that changes nothing.
    bool changed = false;
    for (VectorShape* shape : document->selectedShapes()) {
        if (shape->groupId != 0) {
            shape->groupId = 0;
            changed = true;
        }
    }
    if (changed)
        recordEdit();
}

void MainWindow::flipSelection(FlipAxis axis)
{
    const QList<VectorShape*> selected = document->selectedShapes();
    if (selected.isEmpty())
        return;
    const QPointF c = unionBounds(selected).center();
    // Applied from left to right: centre to the origin, mirror, back again. With the centre at x =
    // 100, a point at 130 becomes 30, then -30, then 70. The centre is that of the whole
    // selection, so shapes also swap sides.
    const QTransform flip = QTransform::fromTranslate(-c.x(), -c.y())
                            * (axis == FlipAxis::Horizontal ? QTransform::fromScale(-1, 1)
                                                            : QTransform::fromScale(1, -1))
                            * QTransform::fromTranslate(c.x(), c.y());
    // Multiplied on the right, the mirror acts after the shape's own rotation and scaling; on the
    // left it would follow the shape's turned axes.
    for (VectorShape* shape : selected)
        shape->setTransform(shape->transform() * flip);
    canvas->viewport()->update();
    recordEdit();
}

void MainWindow::alignSelection(const std::function<QPointF(const QRectF&, const QRectF&)>& offset)
{
    const QList<VectorShape*> selected = document->selectedShapes();
    if (selected.isEmpty())
        return;
    // One shape aligns to the artboard, several to their common bounds.
    const QRectF r = selected.size() == 1 ? document->artboardRect() : unionBounds(selected);
    // The target was fixed before the loop, so shapes already moved do not shift it for the rest.
    // The move is also multiplied on the right, which keeps a shape's own scale from stretching
    // it.
    for (VectorShape* shape : selected) {
        const QPointF d = offset(r, sceneBounds(shape));
        shape->setTransform(shape->transform() * QTransform::fromTranslate(d.x(), d.y()));
    }
    canvas->viewport()->update();
    recordEdit();
}

void MainWindow::alignSelectionH(HorizontalAlign a)
{
    // Returns the distance from the shape's edge or centre to the target's. For a target from 0 to
    // 800 and a shape from 100 to 200, Left gives -100, Center 400 - 150 = 250 and Right 600.
    alignSelection([a](const QRectF& r, const QRectF& b) {
        switch (a) {
        case HorizontalAlign::Left: return QPointF(r.left() - b.left(), 0);
        case HorizontalAlign::Center:
            return QPointF((r.x() + r.width() * 0.5) - (b.x() + b.width() * 0.5), 0);
        case HorizontalAlign::Right: return QPointF((r.x() + r.width()) - (b.x() + b.width()), 0);
        }
        // Reached just for a value outside the enumeration, which then moves nothing.
        return QPointF();
    });
}

void MainWindow::alignSelectionV(VerticalAlign a)
{
    // The y axis points down, so the bottom is the larger y: a shape from 50 to 150 in a target
    // from 0 to 600 moves by 450 for Bottom.
    alignSelection([a](const QRectF& r, const QRectF& b) {
        switch (a) {
        case VerticalAlign::Top: return QPointF(0, r.top() - b.top());
        case VerticalAlign::Middle:
            return QPointF(0, (r.y() + r.height() * 0.5) - (b.y() + b.height() * 0.5));
        case VerticalAlign::Bottom: return QPointF(0, (r.y() + r.height()) - (b.y() + b.height()));
        }
        return QPointF();
    });
}

// The document's method gets the whole selection in one call, so the four stacking commands differ
// just in the method they pass and each records once.
void MainWindow::reorderSelection(void (VectorDocument::*reorder)(const QList<VectorShape*>&))
{
    const QList<VectorShape*> selected = document->selectedShapes();
    if (selected.isEmpty())
        return;
    (document->*reorder)(selected);
    recordEdit();
}

void MainWindow::bringSelectionToFront()
{
    reorderSelection(&VectorDocument::bringToFront);
}

void MainWindow::raiseSelection()
{
    reorderSelection(&VectorDocument::raiseOne);
}

void MainWindow::lowerSelection()
{
    reorderSelection(&VectorDocument::lowerOne);
}

void MainWindow::sendSelectionToBack()
{
    reorderSelection(&VectorDocument::sendToBack);
}

void MainWindow::onSelectionChanged()
{
    if (selectionSyncTimer)
        selectionSyncTimer->stop();
    syncingPanels = true;
    const QList<VectorShape*> selected = document->selectedShapes();
    if (stylePanel) {
        // Of several shapes the first one's style is shown. With nothing selected the panel keeps
        // its last style, which goes on serving new shapes.
        if (!selected.isEmpty())
            stylePanel->setStyle(selected.first()->style());
        if (selected.size() == 1) {
            auto* text = dynamic_cast<TextShape*>(selected.first());
            stylePanel->setTextControlsVisible(text != nullptr);
            if (text)
                stylePanel->setTextProperties(text->fontFamily(), text->pointSize(), text->alignment());
        } else {
            stylePanel->setTextControlsVisible(false);
        }
    }
    syncingPanels = false;
    updateShapeCount();
}

void MainWindow::onStyleChanged(const ShapeStyle& style)
{
    // Without this, showing the first shape's style would write it to all the other selected
    // shapes.
    if (syncingPanels)
        return;
    canvas->currentStyle = style;
    const QList<VectorShape*> selected = document->selectedShapes();
    for (VectorShape* shape : selected)
        shape->setStyle(style);
    // The drawing counts as changed at once, while the undo step waits for the pause. With nothing
    // selected just the style for new shapes has changed.
    if (!selected.isEmpty()) {
        undoMergeTimer->start();
        setDirty(true);
    }
}

void MainWindow::onTextPropertiesChanged(const QString& family, double pointSize,
                                         Qt::Alignment alignment)
{
    if (syncingPanels)
        return;
    // Set when a text was found, even if its values were the same already; other shapes in the
    // selection are passed over.
    bool changed = false;
    for (VectorShape* shape : document->selectedShapes()) {
        if (auto* text = dynamic_cast<TextShape*>(shape)) {
            text->setFontFamily(family);
            text->setPointSize(pointSize);
            text->setAlignment(alignment);
            changed = true;
        }
    }
    if (changed) {
        undoMergeTimer->start();
        setDirty(true);
    }
}
