/*
 * Shows the session's drawing and routes input to the tool registered under the active one,
 * keeping middle-button panning and Ctrl+wheel zooming for itself. The constructor fills one
 * context before it makes the tools, and the canvas's public settings are references into that
 * context. Each change of scale first calls startZoomPreview, which shows scaled pictures and
 * restarts a timer; settleZoom ends the preview when the timer runs out. Painting is split around
 * the shapes: artboard, reference image and grid go below them, outline, tool overlay and focus
 * frame above.
 */
#include "fendra/editor/vectorcanvas.h"

#include "fendra/editor/canvaspainting.h"
#include "fendra/editor/canvastool.h"
#include "fendra/editor/drawingsession.h"
#include "fendra/editor/drawingtheme.h"
#include "fendra/editor/penciltool.h"
#include "fendra/editor/pentool.h"
#include "fendra/editor/selectiontool.h"
#include "fendra/editor/shapetool.h"
#include "fendra/editor/texttool.h"

#include "fendra/document/shapeviewport.h"
#include "fendra/document/textshape.h"
#include "fendra/document/vectordocument.h"

#include <QCursor>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kZoomStep = 1.25;
// Both limits are tested before a step and the result is not clamped, so the last step may pass
// them. From 100 %, twelve steps in give about 14.55, still under 16, and a thirteenth reaches
// about 18.19.
constexpr double kMaxScale = 16.0;
constexpr double kMinScale = 0.08;
constexpr int kFocusFrameWidth = 2;
// A pause this long after a zoom step ends the zoom; wheel notches and key repeats come
// faster.
constexpr int kZoomSettleMs = 200;

} // namespace

VectorCanvas::VectorCanvas(DrawingSession* session, QWidget* parent)
    : QGraphicsView(parent),
      document(session->document()),
      currentStyle(m_context.currentStyle),
      polygonSides(m_context.polygonSides),
      pencilTolerance(m_context.pencilTolerance)
{
    m_context.session = session;
    m_context.document = document;
    m_context.view = this;
    setViewport(new ShapeViewport);
    m_zoomSettle.setSingleShot(true);
    m_zoomSettle.setInterval(kZoomSettleMs);
    connect(&m_zoomSettle, &QTimer::timeout, this, &VectorCanvas::settleZoom);
    setScene(document->scene());
    setRenderHint(QPainter::Antialiasing);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setDragMode(QGraphicsView::NoDrag);
    // Without tracking, Qt sends move events only while a button is held, and the tools would get
    // no hover moves.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(drawingtheme::canvasColors(true).background);
    viewport()->update();

    // No tool is activated here. Select is already the active tool, and setActiveTool returns
    // early for the active one, so the selection tool's activate() first runs when the user comes
    // back to it from another tool.
    tools.insert(Tool::Select, new SelectionTool(m_context));
    tools.insert(Tool::Pen, new PenTool(m_context));
    tools.insert(Tool::Pencil, new PencilTool(m_context));
    tools.insert(Tool::Rectangle, new ShapeTool(m_context, Tool::Rectangle));
    tools.insert(Tool::Ellipse, new ShapeTool(m_context, Tool::Ellipse));
    tools.insert(Tool::Line, new ShapeTool(m_context, Tool::Line));
    tools.insert(Tool::Polygon, new ShapeTool(m_context, Tool::Polygon));
    tools.insert(Tool::Text, new TextTool(m_context));

    connect(document, &VectorDocument::referenceChanged, this, [this]() { viewport()->update(); });
    connect(session, &DrawingSession::canvasEditRecorded, this, &VectorCanvas::editPerformed);
    // Undo, redo, a new or an opened drawing destroy every shape the selection tool may hold.
    connect(session, &DrawingSession::aboutToReplaceShapes, this, [this] {
        if (SelectionTool* tool = selectionTool())
            tool->deactivate();
        viewport()->update();
    });
}

VectorCanvas::~VectorCanvas()
{
    // The map holds plain pointers, so the tools are deleted here, in the destructor's body, while
    // m_context, which each was given, still exists.
    qDeleteAll(tools);
}

void VectorCanvas::setActiveTool(Tool tool)
{
    if (tool == activeTool)
        return;
    // currentTool() looks up `activeTool`, so the old tool must be deactivated before the
    // assignment and the new one activated after it.
    if (CanvasTool* old = currentTool())
        old->deactivate();
    activeTool = tool;
    if (CanvasTool* now = currentTool())
        now->activate();
    viewport()->update();
}

CanvasTool* VectorCanvas::currentTool() const
{
    return tools.value(activeTool, nullptr);
}

SelectionTool* VectorCanvas::selectionTool() const
{
    return static_cast<SelectionTool*>(tools.value(Tool::Select, nullptr));
}

double VectorCanvas::viewScale() const
{
    // The determinant of a uniform scale is its square: a scale of 2 has determinant 4, and the
    // root gives 2 back.
    return std::sqrt(std::abs(transform().determinant()));
}

void VectorCanvas::setGridVisible(bool visible)
{
    gridVisible = visible;
    viewport()->update();
}

void VectorCanvas::setDarkTheme(bool dark)
{
    darkTheme = dark;
    setBackgroundBrush(drawingtheme::canvasColors(dark).background);
    viewport()->update();
}

void VectorCanvas::emitZoom()
{
    // Rounds to the nearest whole percent: a scale of 1.5625 is 156.25 and is reported as 156.
    emit zoomChanged(int(std::floor(viewScale() * 100.0 + 0.5)));
}

void VectorCanvas::setScaledPreview(bool on)
{
    if (auto* shapes = qobject_cast<ShapeViewport*>(viewport()))
        shapes->setScaledPreview(on);
}

void VectorCanvas::startZoomPreview()
{
    setScaledPreview(true);
    // Starting a running timer restarts it, so each step in a quick series puts off the settling.
    m_zoomSettle.start();
}

void VectorCanvas::settleZoom()
{
    // The timer is stopped and the preview switched off before zoomSettled goes out, so a slot
    // called directly by it finds isZoomSettling() false.
    m_zoomSettle.stop();
    setScaledPreview(false);
    viewport()->update();
    emit zoomSettled();
}

void VectorCanvas::scaleAbout(double factor, const QPoint& viewportPos)
{
    startZoomPreview();
    // QGraphicsView's AnchorUnderMouse anchors on the scene point of the last mouse move
    // that its own handlers saw; this view never calls them, so anchor by hand.
    const QPointF anchor = mapToScene(viewportPos);
    const ViewportAnchor saved = transformationAnchor();
    // With an anchor set, scale() would move the view by itself, and the correction below would
    // come on top of that.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    scale(factor, factor);
    setTransformationAnchor(saved);
    // How far the anchor point has moved away from the pointer. If it stood at x = 100 and is now
    // at 130, the drift is 30, and scrolling 30 further brings it back. The scroll bars stop at
    // their ranges, so near the scene's edge some drift can remain.
    const QPoint drift = mapFromScene(anchor) - viewportPos;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + drift.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + drift.y());
}

void VectorCanvas::scaleAboutPointer(double factor)
{
    startZoomPreview();
    // The zoom commands carry no mouse event, so the pointer's place is asked of the cursor.
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(pointer)) {
        scaleAbout(factor, pointer);
        return;
    }
    const ViewportAnchor saved = transformationAnchor();
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    scale(factor, factor);
    setTransformationAnchor(saved);
}

void VectorCanvas::zoomIn()
{
    if (viewScale() < kMaxScale)
        scaleAboutPointer(kZoomStep);
    emitZoom();
}

void VectorCanvas::zoomOut()
{
    if (viewScale() > kMinScale)
        scaleAboutPointer(1.0 / kZoomStep);
    emitZoom();
}

void VectorCanvas::zoomReset()
{
    // The first scaling brings the view to 100 % about the pointer: at 1.25 the factor is 0.8. The
    // exact reset below then uses no anchor, so it only removes the rounding error and does not
    // recentre the view.
    const double s = viewScale();
    if (s > 0.0)
        scaleAboutPointer(1.0 / s);
    // Rounding of the scale factor must not leave a trace: 100 % is the identity.
    startZoomPreview();
    const ViewportAnchor saved = transformationAnchor();
    setTransformationAnchor(QGraphicsView::NoAnchor);
    resetTransform();
    setTransformationAnchor(saved);
    emit zoomChanged(100);
}

void VectorCanvas::setZoomPercent(int percent)
{
    // The percentage is absolute, hence the reset before the scaling: 5 becomes 10 and gives 0.1,
    // 1000 becomes 400 and gives 4.0. Steps and wheel can go beyond this range, up to their own
    // limits.
    const double factor = std::clamp(percent, 10, 400) / 100.0;
    startZoomPreview();
    const ViewportAnchor saved = transformationAnchor();
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    resetTransform();
    scale(factor, factor);
    setTransformationAnchor(saved);
    emitZoom();
}

QPointF VectorCanvas::scenePosOf(const QMouseEvent* event) const
{
    return mapToScene(event->position().toPoint());
}

void VectorCanvas::mousePressEvent(QMouseEvent* event)
{
    // Panning works with any tool active, and the tool sees neither this press nor the moves that
    // follow until the middle button is released.
    if (event->button() == Qt::MiddleButton) {
        panning = true;
        lastPanPos = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    if (CanvasTool* tool = currentTool())
        tool->mousePress(event, scenePosOf(event));
    viewport()->update();
}

void VectorCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (panning) {
        const QPoint pos = event->position().toPoint();
        const QPoint d = pos - lastPanPos;
        lastPanPos = pos;
        // The content follows the hand: a drag of 10 px to the right lowers the scroll value by
        // 10.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
        event->accept();
        return;
    }
    if (CanvasTool* tool = currentTool())
        tool->mouseMove(event, scenePosOf(event));
    viewport()->update();
}

void VectorCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the middle button ends a pan; the release of another button meanwhile still goes to the
    // tool.
    if (event->button() == Qt::MiddleButton && panning) {
        panning = false;
        unsetCursor();
        event->accept();
        return;
    }
    if (CanvasTool* tool = currentTool())
        tool->mouseRelease(event, scenePosOf(event));
    viewport()->update();
}

void VectorCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (CanvasTool* tool = currentTool())
        tool->mouseDoubleClick(event, scenePosOf(event));
    viewport()->update();
}

void VectorCanvas::keyPressEvent(QKeyEvent* event)
{
    if (CanvasTool* tool = currentTool()) {
        // Key events arrive accepted. Clearing that first means an accepted event afterwards was
        // claimed by the tool; one left ignored goes on to the base class, which scrolls with the
        // arrow keys.
        event->ignore();
        tool->keyPress(event);
        if (event->isAccepted()) {
            viewport()->update();
            return;
        }
    }
    QGraphicsView::keyPressEvent(event);
}

QRegion VectorCanvas::focusFrame() const
{
    const QRect edge = viewport()->rect();
    // For a viewport of 100 x 50 px this leaves the ring around an inner 96 x 46 px.
    return QRegion(edge).subtracted(QRegion(edge.adjusted(kFocusFrameWidth, kFocusFrameWidth,
                                                          -kFocusFrameWidth, -kFocusFrameWidth)));
}

void VectorCanvas::focusInEvent(QFocusEvent* event)
{
    QGraphicsView::focusInEvent(event);
    viewport()->update(focusFrame());
}

void VectorCanvas::focusOutEvent(QFocusEvent* event)
{
    QGraphicsView::focusOutEvent(event);
    viewport()->update(focusFrame());
}

void VectorCanvas::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    if (hasFocus()) {
        const QRegion frame = focusFrame();
        // Two areas need repainting: the frame's proper place, now covered by scrolled content,
        // and the place where the scroll carried the old frame's pixels.
        viewport()->update(frame.united(frame.translated(dx, dy)));
    }
}

void VectorCanvas::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    const double s = viewScale();
    const QPoint pointer = event->position().toPoint();
    if (event->angleDelta().y() > 0) {
        if (s < kMaxScale)
            scaleAbout(kZoomStep, pointer);
    } else if (s > kMinScale) {
        scaleAbout(1.0 / kZoomStep, pointer);
    }
    emitZoom();
    // Accepted even when a limit stops the zoom, so a Ctrl+wheel event does not pass on to a
    // parent widget.
    event->accept();
}

void VectorCanvas::drawBackground(QPainter* painter, const QRectF& rect)
{
    QGraphicsView::drawBackground(painter, rect);
    const drawingtheme::CanvasColors colors = drawingtheme::canvasColors(darkTheme);
    const QRectF artboard = document->artboardRect();
    painter->fillRect(artboard, colors.artboard);

    const QImage reference = document->referenceImage();
    if (document->referenceVisible() && !reference.isNull()) {
        const QRectF target = canvaspainting::referenceTarget(QSizeF(reference.size()), artboard);
        painter->save();
        painter->setOpacity(document->referenceOpacity());
        painter->drawImage(target, reference, QRectF(reference.rect()));
        painter->restore();
    }

    if (gridVisible) {
        // A cosmetic pen keeps the lines one pixel wide at every zoom.
        QPen pen(colors.grid, 0);
        pen.setCosmetic(true);
        painter->save();
        painter->setPen(pen);
        painter->drawLines(canvaspainting::gridLines(artboard));
        painter->restore();
    }
}

void VectorCanvas::drawForeground(QPainter* painter, const QRectF& rect)
{
    QGraphicsView::drawForeground(painter, rect);
    painter->save();
    QPen pen(drawingtheme::canvasColors(darkTheme).outline, 1);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(document->artboardRect());
    painter->restore();

    if (CanvasTool* tool = currentTool()) {
        // Saved around the tool's call so that pens, transforms or clips set by an overlay do not
        // reach the focus frame.
        painter->save();
        tool->drawOverlay(painter);
        painter->restore();
    }

    if (hasFocus()) {
        painter->save();
        // The painter works in scene coordinates here; without the reset the frame would scroll
        // and scale with the drawing instead of staying at the viewport's edge.
        painter->resetTransform();
        painter->setClipRegion(focusFrame(), Qt::IntersectClip);
        painter->fillRect(viewport()->rect(), drawingtheme::canvasColors(darkTheme).focus);
        painter->restore();
    }
}

void VectorCanvas::editTextShape(TextShape* shape)
{
    if (!shape)
        return;
    bool ok = false;
    const QString entered = QInputDialog::getMultiLineText(
        this, tr("Editar texto"), tr("Contenido:"), shape->text(), &ok);
    // The dialog ran its own event loop; the shape must still belong to the drawing.
    if (!ok || !document->shapes().contains(static_cast<VectorShape*>(shape)))
        return;
    // The shape is read again only after the check above has found it in the drawing. An unchanged
    // text records no edit.
    if (entered == shape->text())
        return;
    // A text emptied in the dialog gets a placeholder, since an empty one would leave nothing
    // visible to click on.
    shape->setText(entered.isEmpty() ? QStringLiteral("Texto") : entered);
    m_context.session->recordCanvasEdit();
}
