#pragma once

#include "fendra/editor/tool.h"
#include "fendra/editor/toolcontext.h"
#include "fendra/editor/toolview.h"

#include <QGraphicsView>
#include <QMap>
#include <QPoint>
#include <QTimer>

class CanvasTool;
class DrawingSession;
class SelectionTool;
class TextShape;
class VectorDocument;

// The view of the session's drawing: paints the background, artboard, reference image and
// grid, zooms and pans, and hands every mouse and key event to the tool of `activeTool`.
// Mouse events never reach the scene, so only the tools select and move shapes.
class VectorCanvas : public QGraphicsView, public ToolView
{
    Q_OBJECT

    // What the tools work with; first, so the settings below can refer into it.
    ToolContext m_context;

public:
    explicit VectorCanvas(DrawingSession* session, QWidget* parent = nullptr);
    ~VectorCanvas() override;

    void setActiveTool(Tool tool);
    // Null when no tool is registered under `activeTool`.
    CanvasTool* currentTool() const;
    SelectionTool* selectionTool() const;

    // Screen pixels per scene unit.
    double viewScale() const override;

    void setGridVisible(bool visible);
    bool isGridVisible() const { return gridVisible; }
    void setDarkTheme(bool dark);
    bool isDarkTheme() const { return darkTheme; }
    bool isPanning() const { return panning; }

    void zoomIn();
    void zoomOut();
    void zoomReset();
    // Clamped to 10..400, about the view centre.
    void setZoomPercent(int percent);
    // While zoom steps follow one another the shapes show their last pictures scaled; they
    // are rendered again at the new scale once the steps have paused (zoomSettled).
    bool isZoomSettling() const { return m_zoomSettle.isActive(); }

    void setPolygonSides(int sides) { polygonSides = sides; }
    void setPencilTolerance(double tolerance) { pencilTolerance = tolerance; }

    // The "Editar texto" dialog; a changed text is recorded through the session.
    void editTextShape(TextShape* shape) override;

    VectorDocument* const document; // the session's
    // Read directly by the editing commands; changed only by setActiveTool.
    Tool activeTool = Tool::Select;
    // The tools' settings for new shapes; the editing commands write the style.
    ShapeStyle& currentStyle;
    int& polygonSides;
    double& pencilTolerance; // screen pixels

signals:
    // A tool or the text dialog changed the drawing, and the session recorded it.
    void editPerformed();
    void zoomChanged(int percent);
    // The zoom steps paused and the shapes are being rendered at the view's scale again.
    void zoomSettled();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The view scrolls by moving the viewport's pixels, the focus frame with them.
    void scrollContentsBy(int dx, int dy) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    QPointF scenePosOf(const QMouseEvent* event) const;
    // Scales by `factor` keeping the scene point under `viewportPos` in place.
    void scaleAbout(double factor, const QPoint& viewportPos);
    // Scales about the pointer when it is over the viewport, else about the view centre.
    void scaleAboutPointer(double factor);
    void emitZoom();
    // Called before the view's scale changes.
    void startZoomPreview();
    void settleZoom();
    void setScaledPreview(bool on);
    // The 2 px inside the viewport's edge that mark the keyboard focus.
    QRegion focusFrame() const;

    QMap<Tool, CanvasTool*> tools; // owned
    bool gridVisible = false;
    bool darkTheme = true;
    bool panning = false;
    QPoint lastPanPos;
    QTimer m_zoomSettle;
};
