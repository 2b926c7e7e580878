#pragma once

#include <QPen>
#include <QPointF>

class QKeyEvent;
class QMouseEvent;
class QPainter;
struct ShapeStyle;
struct ToolContext;
class VectorShape;

// A tool of the canvas. The canvas is its only caller (the editing commands also reach the
// selection tool); positions arrive already mapped to scene coordinates. A tool records
// each finished gesture that changed the drawing through the context's session.
class CanvasTool
{
public:
    // `context` is the canvas's and outlives the tool.
    explicit CanvasTool(const ToolContext& context) : context(context) {}
    virtual ~CanvasTool();

    CanvasTool(const CanvasTool&) = delete;
    CanvasTool& operator=(const CanvasTool&) = delete;

    virtual void activate();
    // Ends whatever gesture is in progress; the tool holds no shape pointer afterwards.
    virtual void deactivate();
    virtual void mousePress(QMouseEvent* event, const QPointF& scenePos);
    virtual void mouseMove(QMouseEvent* event, const QPointF& scenePos);
    virtual void mouseRelease(QMouseEvent* event, const QPointF& scenePos) = 0;
    virtual void mouseDoubleClick(QMouseEvent* event, const QPointF& scenePos);
    // Accept the event to consume it; an unaccepted key goes on to the view.
    virtual void keyPress(QKeyEvent* event);
    // Scene coordinates; the painter state is saved and restored around the call.
    virtual void drawOverlay(QPainter* painter);

    // The cosmetic 1-pixel accent pen of every overlay.
    static QPen accentPen(Qt::PenStyle style = Qt::SolidLine);

protected:
    // Gives the shape the style, hands it to the document, makes it the only selected
    // shape. The caller records the edit.
    void addNewShape(VectorShape* shape, const ShapeStyle& style);
    // The finished gesture as one undo step.
    void recordEdit();

    const ToolContext& context;
};
