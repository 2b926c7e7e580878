#pragma once

#include <QWidget>

class QPainter;
class TrackArranger;

// One "M" box at the right of a lane: filled when muted, outlined in `colour` otherwise.
void paintMuteButton(QPainter& painter, const QRect& laneRect, bool muted, const QColor& colour);
// The box of a lane rectangle (16 x 16 px, 7 px from its right edge).
QRect muteButtonRect(const QRect& laneRect);

// The lane headers left of the arrangement grid: names, selection, mute boxes and group
// arrows. It keeps no state; it reads the lanes and the selection through its arranger and
// scrolls vertically with the grid.
class ArrangerHeaderColumn : public QWidget
{
    Q_OBJECT

public:
    ArrangerHeaderColumn(TrackArranger* arranger, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int scrollY() const;

    TrackArranger* arranger = nullptr;
};
