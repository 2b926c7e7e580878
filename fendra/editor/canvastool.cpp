/*
 * Gives tools empty default handlers, so each overrides only the events it needs besides the
 * mandatory release, along with shared helpers for the overlay pen, adding a shape and recording
 * the finished gesture.
 */
#include "fendra/editor/canvastool.h"

#include "fendra/editor/drawingsession.h"
#include "fendra/editor/tool.h"
#include "fendra/editor/toolcontext.h"

#include "fendra/document/vectordocument.h"
#include "fendra/document/vectorshape.h"

#include <QGraphicsScene>

CanvasTool::~CanvasTool() = default;

void CanvasTool::activate() {}

void CanvasTool::deactivate() {}

void CanvasTool::mousePress(QMouseEvent*, const QPointF&) {}

void CanvasTool::mouseMove(QMouseEvent*, const QPointF&) {}

void CanvasTool::mouseDoubleClick(QMouseEvent*, const QPointF&) {}

void CanvasTool::keyPress(QKeyEvent*) {}

void CanvasTool::drawOverlay(QPainter*) {}

QPen CanvasTool::accentPen(Qt::PenStyle style)
{
    QPen pen(QBrush(kAccentColor), 0, style, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

void CanvasTool::addNewShape(VectorShape* shape, const ShapeStyle& style)
{
    shape->setStyle(style);
    // The shape joins the scene before the selection is cleared and set, so the scene's selection
    // ends up holding just this shape.
    context.document->addShape(shape);
    context.document->scene()->clearSelection();
    shape->setSelected(true);
}

void CanvasTool::recordEdit()
{
    context.session->recordCanvasEdit();
}
