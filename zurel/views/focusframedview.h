#pragma once

#include <QGraphicsView>

// A grid view whose owner takes the keyboard focus for it (its focus proxy): while the
// owner has the focus, the view marks it with a frame 2 px wide inside its viewport's edge,
// in the theme's focus colour (CanvasColor::FocusFrame).
class FocusFramedView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit FocusFramedView(QWidget* parent = nullptr);

    // Makes `owner` the view's focus proxy and follows its focus.
    void setFocusOwner(QWidget* owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The view scrolls by moving the viewport's pixels, the frame with them.
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRegion frameRegion() const;
};
