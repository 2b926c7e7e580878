#include "zurel/views/noteitem.h"

#include "zurel/app/canvascolors.h"
#include "zurel/model/keysignature.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// The label font and its metrics for the last pixel size asked for: every note in view
// asks for the same one at each paint.
const QFontMetrics& labelMetrics(QFont& font)
{
    static QFont lastFont;
    static QFontMetrics lastMetrics(lastFont);
    if (font != lastFont) {
        lastFont = font;
        lastMetrics = QFontMetrics(font);
    }
    return lastMetrics;
}

} // namespace

NoteItem::NoteItem(const QRectF& rect, int pitch, int noteIndex)
    : QGraphicsRectItem(rect)
    , pitch(pitch)
{
    setData(0, noteIndex);
    setFlags(ItemIsSelectable);
}

int NoteItem::noteIndex() const
{
    return data(0).toInt();
}

void NoteItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const CanvasColors& colours = canvasColors();
    const QColor fill = isSelected() ? colours[8] : colours[6];
    QPen outline(colours[7]);
    outline.setCosmetic(true);
    painter->setPen(outline);
    painter->setBrush(fill);
    const QRectF r = rect();
    painter->drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);

    // The label is drawn in device pixels, so it stays readable at any zoom.
    const QRect device = painter->transform().mapRect(r).toRect();
    if (device.height() < 11)
        return;
    // No label is narrower than two 9 px letters.
    if (device.width() < 6 + 9)
        return;
    QFont font = painter->font();
    font.setPixelSize(std::clamp(int(device.height() * 0.55), 9, 15));
    const QString label = KeySignature::solfegeName(pitch % 12);
    if (labelMetrics(font).horizontalAdvance(label) + 6 > device.width())
        return;
    painter->save();
    painter->resetTransform();
    painter->setFont(font);
    painter->setPen(fill.lightness() >= 151 ? QColor(0x22, 0x22, 0x22) : QColor(Qt::white));
    painter->drawText(device.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    painter->restore();
}
