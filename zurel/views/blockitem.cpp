#include "zurel/views/blockitem.h"

#include "zurel/views/arrangercolors.h"

#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace {

// Laid-out labels by font and text: a song repeats a handful of labels, and every scene
// rebuild (each drag step) makes new items that would lay them out again. GUI thread only.
const QStaticText& laidOutLabel(const QFont& font, const QString& label)
{
    static QHash<QString, QStaticText> cache;
    if (cache.size() > 1024)
        cache.clear();
    const QString key = font.key() + QLatin1Char('\n') + label;
    auto found = cache.find(key);
    if (found == cache.end()) {
        QStaticText text(label);
        text.setTextFormat(Qt::PlainText);
        text.setPerformanceHint(QStaticText::AggressiveCaching);
        text.prepare(QTransform(), font);
        found = cache.insert(key, text);
    }
    return *found;
}

} // namespace

BlockItem::BlockItem(const QRectF& rect, BlockKind kind, int track, int index,
                     const QString& label)
    : QGraphicsRectItem(rect)
    , kind(kind)
    , track(track)
    , index(index)
    , label(label)
{
    setFlag(QGraphicsItem::ItemIsSelectable);
}

void BlockItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    QColor base;
    switch (kind) {
    case BlockKind::Melody: base = kMelodyBlock; break;
    case BlockKind::Loop: base = kLoopBlock; break;
    case BlockKind::Audio: base = kAudioBlock; break;
    case BlockKind::Chord: base = colour; break;
    }
    const bool selected = option->state & QStyle::State_Selected;
    if (selected) {
        painter->setBrush(base.lighter(118));
        painter->setPen(QPen(kZurelAccent, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    } else {
        painter->setBrush(base);
        QPen outline(base.darker(150), 0);
        outline.setCosmetic(true);
        painter->setPen(outline);
    }
    const QRectF r = rect();
    painter->drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);

    QFont font = painter->font();
    font.setPointSizeF(std::max(6.5, font.pointSizeF() - 1.5));
    painter->setFont(font);
    painter->setPen(Qt::white);
    // The view zooms by scaling x; the label is drawn unscaled so it stays readable at every
    // zoom, in the block's zoomed width, left-aligned and vertically centred; a label too
    // long for its block is cut, not elided.
    const qreal scale = painter->worldTransform().m11();
    const qreal zoom = scale > 0 ? scale : 1.0;
    const QRectF box(r.x() * zoom + 4, r.y() + 1, r.width() * zoom - 6, r.height() - 2);
    if (box.width() <= 0)
        return;
    const QStaticText& text = laidOutLabel(font, label);
    const QSizeF size = text.size();
    painter->save();
    painter->scale(1.0 / zoom, 1.0);
    if (size.width() > box.width() || size.height() > box.height())
        painter->setClipRect(box, Qt::IntersectClip);
    painter->drawStaticText(QPointF(box.x(), box.y() + (box.height() - size.height()) / 2), text);
    painter->restore();
}
