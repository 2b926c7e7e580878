/*
 * Turns left-button releases on the canvas into text shapes. A release selects the topmost text
 * under the point or, where there is none, places a new one there, records it and opens its editor
 * through the view. A double-click goes straight to that editor.
 */
#include "fendra/editor/texttool.h"

#include "fendra/editor/toolcontext.h"
#include "fendra/editor/toolview.h"

#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include <QGraphicsScene>
#include <QMouseEvent>

TextShape* TextTool::textShapeAt(const QPointF& p) const
{
    const QList<QGraphicsItem*> items =
        context.document->scene()->items(p, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem* item : items) {
        if (auto* text = dynamic_cast<TextShape*>(item))
            return text;
    }
    return nullptr;
}

void TextTool::mouseRelease(QMouseEvent* event, const QPointF& p)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (TextShape* existing = textShapeAt(p)) {
        context.document->scene()->clearSelection();
        existing->setSelected(true);
        return;
    }
    auto* text = new TextShape;
    // A new text is always filled and never outlined.
    ShapeStyle style = context.currentStyle;
    if (style.fillMode == FillNone)
        style.fillMode = FillSolid;
    style.strokeWidth = 0.0f;
    text->setTransform(QTransform::fromTranslate(p.x(), p.y()));
    addNewShape(text, style);
    // The placement is recorded before the dialog opens, so cancelling the dialog leaves the new
    // text in the drawing, and a changed content is recorded as an edit of its own.
    recordEdit();
    context.view->editTextShape(text);
}

void TextTool::mouseDoubleClick(QMouseEvent* event, const QPointF& p)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (TextShape* text = textShapeAt(p))
        context.view->editTextShape(text);
}
