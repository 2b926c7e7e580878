#pragma once

#include <QGraphicsRectItem>

// One note of the piano roll's active block. The note's index in the block's note list is
// the item's data under key 0; the item is only selectable.
class NoteItem : public QGraphicsRectItem
{
public:
    static constexpr int Type = UserType + 1; // 65537

    NoteItem(const QRectF& rect, int pitch, int noteIndex);

    int type() const override { return Type; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override;

    int pitch = 60; // for the label
};
