/*
 * Carries out the editing commands on the document's current selection and keeps the style panel
 * and the selected shapes in step. A command takes the selected shapes, returns early when there
 * is nothing to do, changes them and records one undo step through the session. Panel changes are
 * recorded as bursts instead. The flag m_syncingPanels separates a panel being filled from the
 * selection from a panel the user is changing.
 */
#include "fendra/editor/editcommands.h"

#include "fendra/editor/drawingsession.h"
#include "fendra/editor/selectiontool.h"
#include "fendra/editor/stylepanel.h"
#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"
#include "fendra/document/vectorshape.h"

#include <QTransform>

namespace {

// Outline bounds in the scene (a text's emoji included); strokes and shadows do not count.
QRectF sceneBounds(const VectorShape* shape)
{
    // For a rotated shape this is the upright rectangle around its rotated content bounds, so it
    // can be larger than the shape.
    return shape->sceneTransform().mapRect(shape->contentBounds());
}

QRectF unionBounds(const QList<VectorShape*>& shapes)
{
    QRectF result;
    // Uniting with a null rectangle returns the other one, so the empty start does not pull the
    // bounds towards the origin.
    for (const VectorShape* shape : shapes)
        result = result.united(sceneBounds(shape));
    return result;
}

} // namespace

EditCommands::EditCommands(DrawingSession* session, VectorCanvas* canvas, QObject* parent)
    : QObject(parent), m_session(session), m_document(session->document()), m_canvas(canvas)
{
}

void EditCommands::deleteSelection()
{
    SelectionTool* tool = m_canvas->selectionTool();
    // While anchors are being edited, delete means the active anchor, not the whole path. That
    // call records its own step, so this branch returns without recording another.
    if (m_canvas->activeTool == Tool::Select && tool && tool->isEditingAnchors()) {
        tool->deleteActiveAnchor();
        m_canvas->viewport()->update();
        return;
    }
    const QList<VectorShape*> selected = m_document->selectedShapes();
    if (selected.isEmpty())
        return;
    // The tool must let go of its shape pointers before the document removes the shapes they point
    // to.
    if (tool)
        tool->deactivate();
    for (VectorShape* shape : selected)
        m_document->removeShape(shape);
    m_session->recordEdit();
}

void EditCommands::groupSelection()
{
    const QList<VectorShape*> selected = m_document->selectedShapes();
    if (selected.size() < 2)
        return;
    // The new id overwrites any earlier one, so grouping shapes from several groups merges them.
    // With 3 as the last id, the selection gets 4.
    const int id = m_document->lastGroupId() + 1;
    m_document->setLastGroupId(id);
    for (VectorShape* shape : selected)
        shape->groupId = id;
    m_session->recordEdit();
}

void EditCommands::ungroupSelection()
{
    bool changed = false;
    for (VectorShape* shape : m_document->selectedShapes()) {
        // Group id 0 means ungrouped. A selection without groups leaves no undo step.
        if (shape->groupId != 0) {
            shape->groupId = 0;
            changed = true;
        }
    }
    if (changed)
        m_session->recordEdit();
}

void EditCommands::flipSelection(FlipAxis axis)
{
    const QList<VectorShape*> selected = m_document->selectedShapes();
    if (selected.isEmpty())
        return;
    // One centre for the whole selection, taken before any shape moves, so the shapes also swap
    // sides. With the centre at x = 100, a horizontal flip takes 130 to 30, then -30, then 70.
    const QPointF c = unionBounds(selected).center();
    const QTransform flip = QTransform::fromTranslate(-c.x(), -c.y())
                            * (axis == FlipAxis::Horizontal ? QTransform::fromScale(-1, 1)
                                                            : QTransform::fromScale(1, -1))
                            * QTransform::fromTranslate(c.x(), c.y());
    for (VectorShape* shape : selected)
        shape->setTransform(shape->transform() * flip);
    m_canvas->viewport()->update();
    m_session->recordEdit();
}

// The callback receives the reference rectangle and one shape's bounds and returns how far that
// shape must move. The reference is computed once, so moving the first shapes does not shift the
// goal for the rest.
void EditCommands::alignSelection(const std::function<QPointF(const QRectF&, const QRectF&)>& offset)
{
    const QList<VectorShape*> selected = m_document->selectedShapes();
    if (selected.isEmpty())
        return;
    // One shape aligns to the artboard, several to their common bounds.
    const QRectF r = selected.size() == 1 ? m_document->artboardRect() : unionBounds(selected);
    for (VectorShape* shape : selected) {
        const QPointF d = offset(r, sceneBounds(shape));
        shape->setTransform(shape->transform() * QTransform::fromTranslate(d.x(), d.y()));
    }
    m_canvas->viewport()->update();
    m_session->recordEdit();
}

void EditCommands::alignSelectionH(HorizontalAlign a)
{
    // Against an artboard from 0 to 800, a shape 200 wide at x = 100 moves by 400 - 200 = 200 to
    // centre, or by 800 - 300 = 500 to align right.
    alignSelection([a](const QRectF& r, const QRectF& b) {
        switch (a) {
        case HorizontalAlign::Left: return QPointF(r.left() - b.left(), 0);
        case HorizontalAlign::Center:
            return QPointF((r.x() + r.width() * 0.5) - (b.x() + b.width() * 0.5), 0);
        case HorizontalAlign::Right: return QPointF((r.x() + r.width()) - (b.x() + b.width()), 0);
        }
        return QPointF();
    });
}

void EditCommands::alignSelectionV(VerticalAlign a)
{
    // The same scheme on the y axis: in an artboard 600 high, a shape 100 high at y = 50 moves
    // down by 300 - 100 = 200 to the middle.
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

// Takes the document's reordering method as a member pointer, so the four commands below share one
// selection check and one undo step.
void EditCommands::reorderSelection(void (VectorDocument::*reorder)(const QList<VectorShape*>&))
{
    const QList<VectorShape*> selected = m_document->selectedShapes();
    if (selected.isEmpty())
        return;
    (m_document->*reorder)(selected);
    m_session->recordEdit();
}

void EditCommands::bringSelectionToFront()
{
    reorderSelection(&VectorDocument::bringToFront);
}

void EditCommands::raiseSelection()
{
    reorderSelection(&VectorDocument::raiseOne);
}

void EditCommands::lowerSelection()
{
    reorderSelection(&VectorDocument::lowerOne);
}

void EditCommands::sendSelectionToBack()
{
    reorderSelection(&VectorDocument::sendToBack);
}

void EditCommands::showSelection(StylePanel* panel)
{
    if (!panel)
        return;
    // Filling the panel can make it report changes. Without the flag these would come back through
    // the handlers below, giving the first shape's style to the whole selection and recording an
    // edit nobody made.
    m_syncingPanels = true;
    const QList<VectorShape*> selected = m_document->selectedShapes();
    // With several shapes the panel shows the first one's style; with none it keeps what it had.
    if (!selected.isEmpty())
        panel->setStyle(selected.first()->style());
    if (selected.size() == 1) {
        auto* text = dynamic_cast<TextShape*>(selected.first());
        panel->setTextControlsVisible(text != nullptr);
        if (text)
            panel->setTextProperties(text->fontFamily(), text->pointSize(), text->alignment());
    } else {
        panel->setTextControlsVisible(false);
    }
    m_syncingPanels = false;
}

void EditCommands::onStyleChanged(const ShapeStyle& style)
{
    if (m_syncingPanels)
        return;
    // Set even with nothing selected, so the canvas keeps the style as its current one; an undo
    // step needs a selected shape.
    m_canvas->currentStyle = style;
    const QList<VectorShape*> selected = m_document->selectedShapes();
    for (VectorShape* shape : selected)
        shape->setStyle(style);
    if (!selected.isEmpty())
        m_session->recordEditSoon();
}

void EditCommands::onTextPropertiesChanged(const QString& family, double pointSize,
                                           Qt::Alignment alignment)
{
    if (m_syncingPanels)
        return;
    bool changed = false;
    // All three properties go to every selected text, even if just one was changed in the panel.
    // Other shapes are skipped, and without a text nothing is recorded.
    for (VectorShape* shape : m_document->selectedShapes()) {
        if (auto* text = dynamic_cast<TextShape*>(shape)) {
            text->setFontFamily(family);
            text->setPointSize(pointSize);
            text->setAlignment(alignment);
            changed = true;
        }
    }
    if (changed)
        m_session->recordEditSoon();
}
