/*
 * Paints a frame over the viewport's edge while the view's focus proxy has the focus. An event
 * filter on the proxy asks for a repaint when its focus changes, and painting, scrolling and the
 * filter share frameRegion(), so they agree on the strip.
 */
#include "zurel/views/focusframedview.h"

#include "zurel/theme/canvascolors.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int kFrameWidth = 2;

} // namespace

FocusFramedView::FocusFramedView(QWidget* parent)
    : QGraphicsView(parent)
{
}

void FocusFramedView::setFocusOwner(QWidget* owner)
{
    // Must run before the proxy changes: focusProxy() is the one record of the old owner.
    if (focusProxy())
        focusProxy()->removeEventFilter(this);
    setFocusProxy(owner);
    if (owner)
        owner->installEventFilter(this);
}

QRegion FocusFramedView::frameRegion() const
{
    const QRect edge = viewport()->rect();
    return QRegion(edge).subtracted(
        QRegion(edge.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth)));
}

void FocusFramedView::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
    // With a proxy set, hasFocus() answers for the proxy.
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    painter.setClipRegion(frameRegion());
    painter.fillRect(viewport()->rect(), canvasColors()[CanvasColor::FocusFrame]);
}

void FocusFramedView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    if (hasFocus()) {
        const QRegion frame = frameRegion();
        // Covers the frame's place and where the scroll carried its pixels: with dy = 10 the old
        // top strip lies 10 px lower and would remain as a stray line.
        viewport()->update(frame.united(frame.translated(dx, dy)));
    }
}

bool FocusFramedView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == focusProxy()
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        viewport()->update(frameRegion());
    return QGraphicsView::eventFilter(watched, event);
}
