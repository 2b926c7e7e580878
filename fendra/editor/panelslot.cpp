/*
 * Assembles a small vertical widget, a glyph button over its caption, for callers to place in
 * their own panels. The parts are children of the slot, but the slot itself has no parent, so the
 * caller must put it in a layout or delete it.
 */
#include "fendra/editor/panelslot.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace panelslot {

QWidget* makeSlot(const QString& glyph, const QString& caption, int captionWidth,
                  QToolButton** button)
{
    auto* slot = new QWidget;
    slot->setObjectName(QStringLiteral("slot_btn"));
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignHCenter);

    auto* toolButton = new QToolButton(slot);
    toolButton->setObjectName(QStringLiteral("btn_toolbar"));
    toolButton->setText(glyph);
    toolButton->setFixedSize(30, 30);
    toolButton->setToolTip(caption);

    auto* label = new QLabel(caption, slot);
    label->setObjectName(QStringLiteral("lbl_toolbar"));
    label->setAlignment(Qt::AlignHCenter);
    // Wider than the slot's own width when the caption needs it, never cut.
    label->setMinimumWidth(captionWidth);

    layout->addWidget(toolButton, 0, Qt::AlignHCenter);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    // The caller may pass null when it does not need the button; a returned pointer is valid only
    // while the slot lives.
    if (button)
        *button = toolButton;
    return slot;
}

} // namespace panelslot
