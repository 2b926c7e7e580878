#pragma once

#include "fendra/document/shapestyle.h"

#include <QList>
#include <QWidget>

// The gradient bar of the style panel: drag a handle to move a stop, double-click the
// bar to add one, double-click a handle to recolour it, right-click it to remove it.
// Positions run 0..1 along the bar.
class GradientEditor : public QWidget
{
    Q_OBJECT

public:
    explicit GradientEditor(QWidget* parent = nullptr);
    ~GradientEditor() override;

    // Fewer than two stops become the default pair. Emits nothing.
    void setStops(const QList<GradientStop>& stops);
    const QList<GradientStop>& stops() const { return m_stops; }

    QRectF barRect() const;
    // 0..1; 0 while the widget is too narrow to have a bar.
    double positionForX(double x) const;
    // The topmost handle under the point (the later in the list), -1 for none.
    int stopAt(const QPointF& point) const;
    // Stable: equal positions keep their order.
    void sortStops();

    QSize sizeHint() const override;

signals:
    void stopsChanged(const QList<GradientStop>& stops);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double stopX(const GradientStop& stop) const;
    void addStopAt(double x);

    QList<GradientStop> m_stops; // sorted by position except during a drag
    int m_dragIndex = -1;
};
