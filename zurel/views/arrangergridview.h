#pragma once

#include "zurel/views/blockitem.h"
#include "zurel/views/focusframedview.h"

#include <QList>
#include <QPointF>

class TrackArranger;

enum class BlockDragMode : int { None = 0, Move = 1, Resize = 2 };

// One vertical line of the arrangement grid.
struct GridLine
{
    double beat = 0;
    bool isBar = false;
};

// The lines for scene x from left to right (one step more on each side), every `step`
// beats; `barBeats` must be above 0.
QList<GridLine> arrangerGridLines(double leftX, double rightX, double step, double barBeats);

// The arrangement grid: lane bands, grid lines and the block gestures (select, move and
// resize in whole grid steps, right-click delete, chord menu, Ctrl+wheel zoom, loop drops).
class ArrangerGridView : public FocusFramedView
{
    Q_OBJECT

public:
    ArrangerGridView(TrackArranger* arranger, QWidget* parent = nullptr);

    // Called by every scene build; a build the drag did not make ends the drag.
    void sceneRebuilt();

    BlockDragMode dragMode() const { return mode; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    QPointF scenePosOf(const QPointF& viewPos) const;
    BlockItem* blockAt(const QPointF& scenePos) const;
    void startGesture(BlockItem* block, const QPointF& scenePos);
    void endGesture();

    TrackArranger* arranger = nullptr;

    // The held block is kept as its key, never as an item: any rebuild deletes the items.
    BlockDragMode mode = BlockDragMode::None;
    QPointF pressScenePos;
    BlockKey held;
    double startAtPress = 0;
    double durationAtPress = 0;
    bool moved = false;
    bool rebuildingForDrag = false;
};
