#include "zurel/views/noteitem.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/model/keysignature.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// Label widths by font (its key holds the pixel size): every note in view asks for the
// same few at each paint, and a QFontMetrics per note and paint is what labels would
// otherwise cost.
int labelWidth(const QFont& font, int pitchClass)
{
    static QHash<QString, std::array<int, 12>> widths;
    const QString key = font.key();
    auto found = widths.constFind(key);
    if (found == widths.cend()) {
        const QFontMetrics metrics(font);
        std::array<int, 12> row{};
        for (int pc = 0; pc < 12; ++pc)
            row[size_t(pc)] = metrics.horizontalAdvance(KeySignature::solfegeName(pc));
        found = widths.insert(key, row);
    }
    return (*found)[size_t(pitchClass)];
}

} // namespace

NoteItem::NoteItem(const QRectF& rect, int pitch, int noteIndex)
    : QGraphicsRectItem(rect)
    , pitch(pitch)
{
    setData(0, noteIndex);
    setFlags(ItemIsSelectable);
}

void NoteItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const CanvasColors& colours = canvasColors();
    const QColor fill =
        colours[isSelected() ? CanvasColor::SelectedNoteFill : CanvasColor::NoteFill];
    QPen outline(colours[CanvasColor::NoteOutline]);
    outline.setCosmetic(true);
    painter->setPen(outline);
    painter->setBrush(fill);
    const QRectF r = rect();
    painter->drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);

    // The label is drawn in device pixels, so it stays readable at any zoom.
    const QRect device = painter->transform().mapRect(r).toRect();
    if (device.height() < 11)
        return;
    QFont font = painter->font();
    font.setPixelSize(std::clamp(int(device.height() * 0.55), 9, 15));
    const int pitchClass = ((pitch % 12) + 12) % 12;
    if (labelWidth(font, pitchClass) + 6 > device.width())
        return;
    const QString label = KeySignature::solfegeName(pitchClass);
    painter->save();
    painter->resetTransform();
    painter->setFont(font);
    painter->setPen(fill.lightness() >= 151 ? QColor(0x22, 0x22, 0x22) : QColor(Qt::white));
    painter->drawText(device.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    painter->restore();
}
