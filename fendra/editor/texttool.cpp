/*
 * Turns left-button input into selecting, creating or editing text, with textShapeAt deciding
 * whether a click hit one. A miss on release builds a TextShape from the canvas style, hands it to
 * addNewShape and opens it for editing.
 */
#include "fendra/editor/texttool.h"

#include "fendra/editor/vectorcanvas.h"

#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include <QGraphicsScene>
#include <QMouseEvent>

TextShape* TextTool::textShapeAt(const QPointF& p) const
{
    const QList<QGraphicsItem*> items =
        canvas->document->scene()->items(p, Qt::IntersectsItemShape, Qt::DescendingOrder);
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
        canvas->document->scene()->clearSelection();
        existing->setSelected(true);
        return;
    }
    auto* text = new TextShape;
    // A new text is always filled and never outlined.
    ShapeStyle style = canvas->currentStyle;
    // Only a missing fill is replaced; another fill mode carries over from the canvas style.
    if (style.fillMode == FillNone)
        style.fillMode = FillSolid;
    style.strokeWidth = 0.0f;
    text->setTransform(QTransform::fromTranslate(p.x(), p.y()));
    addNewShape(text, style);
    // Emitted before the editor opens, so placing the text is announced separately from editing
    // it.
    emit canvas->editPerformed();
    canvas->editTextShape(text);
}

void TextTool::mouseDoubleClick(QMouseEvent* event, const QPointF& p)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (TextShape* text = textShapeAt(p))
        canvas->editTextShape(text);
}
