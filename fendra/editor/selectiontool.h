#pragma once

#include "fendra/editor/anchoreditor.h"
#include "fendra/editor/canvastool.h"

#include <QList>
#include <QRectF>
#include <QTransform>

class PathShape;
class VectorShape;

// Selects shapes (click, Shift-click, rubber band, whole groups), moves, scales and rotates
// them through their item transforms, and after a double-click on a path edits its
// anchors through its anchor editor. Every finished gesture that changed something is
// recorded once.
class SelectionTool : public CanvasTool
{
    // First, so editPath and activeAnchor below can refer into it.
    AnchorEditor anchors{context};

public:
    enum Mode : int {
        Idle = 0,
        Move = 1,
        RubberBand = 2,
        Scale = 3,
        Rotate = 4,
        MoveAnchor = 5,
        MoveHandleIn = 6,
        MoveHandleOut = 7,
        CornerRadius = 8,
    };

    struct ItemState
    {
        VectorShape* item = nullptr;
        QTransform initialTransform;
    };

    using CanvasTool::CanvasTool;

    // Ends anchor editing and any gesture; call before shapes are removed or replaced.
    void deactivate() override;
    void mousePress(QMouseEvent* event, const QPointF& scenePos) override;
    void mouseMove(QMouseEvent* event, const QPointF& scenePos) override;
    void mouseRelease(QMouseEvent* event, const QPointF& scenePos) override;
    void mouseDoubleClick(QMouseEvent* event, const QPointF& scenePos) override;
    void keyPress(QKeyEvent* event) override;
    void drawOverlay(QPainter* painter) override;

    double hitRadius() const { return anchors.hitRadius(); }
    // Corners (top-left, top-right, bottom-right, bottom-left), then the centres of the
    // top, right, bottom and left sides.
    QList<QPointF> scaleHandles(const QRectF& r) const;
    QPointF rotateHandle(const QRectF& r) const;
    // Scene bounds of the selected outlines (strokes and shadows left out); a null
    // rectangle when nothing is selected.
    QRectF selectionRect() const;
    void expandSelectionToGroups();
    void rememberInitial();
    // T acts in scene coordinates, after each shape's transform at the gesture's start.
    void applySceneTransform(const QTransform& transform);

    int anchorAt(const QPointF& p) const { return anchors.anchorAt(p); }
    QPointF anchorScenePos(int i) const { return anchors.anchorScenePos(i); }
    QPointF radiusHandleScenePos(int i) const { return anchors.radiusHandleScenePos(i); }
    // Removes the active anchor (the path keeps at least two) and records the edit even
    // when the path refused.
    void deleteActiveAnchor() { anchors.deleteActiveAnchor(); }
    bool isEditingAnchors() const { return anchors.isEditing(); }

    Mode mode = Idle;
    QPointF pressPos;
    QRectF initialRect;
    QList<ItemState> states;
    int activeHandle = -1;
    bool moved = false;
    QRectF band;
    bool shiftHeld = false;
    // The anchor editor's: the path under edit, and its active anchor.
    PathShape*& editPath = anchors.path;
    int& activeAnchor = anchors.activeAnchor;

private:
    VectorShape* topShapeAt(const QPointF& p) const;
    void endAnchorEditing();
    void drawSelectionOverlay(QPainter* painter) const;
};
