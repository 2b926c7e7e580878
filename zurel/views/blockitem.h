#pragma once

#include <QColor>
#include <QGraphicsRectItem>
#include <QString>

enum class BlockKind : int { Melody = 0, Loop = 1, Audio = 2, Chord = 3 };

// Which block of the song an item stands for; items die with every rebuild, keys do not.
struct BlockKey
{
    BlockKind kind = BlockKind::Melody;
    int track = -1;
    int index = -1;

    friend bool operator==(const BlockKey& a, const BlockKey& b)
    {
        return a.kind == b.kind && a.track == b.track && a.index == b.index;
    }
};

// One block of the arrangement: a melody block, loop block, voice clip or chord.
class BlockItem : public QGraphicsRectItem
{
public:
    static constexpr int Type = QGraphicsItem::UserType + 10;

    BlockItem(const QRectF& rect, BlockKind kind, int track, int index, const QString& label);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;
    int type() const override { return Type; }

    BlockKey key() const { return {kind, track, index}; }

    QColor colour = QColor(0xe5, 0x39, 0x35); // chord items only
    BlockKind kind = BlockKind::Melody;
    // Track index (Melody, Loop), audio track index (Audio) or the chord's bar index.
    int track = -1;
    // Within its track, or the chord's event index within its bar.
    int index = -1;
    QString label;
};
