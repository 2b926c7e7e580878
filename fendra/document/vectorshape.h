#pragma once

#include "fendra/document/shapestyle.h"

#include <QGraphicsItem>
#include <QJsonObject>
#include <QPainterPath>

class QBrush;

enum ShapeKind : int {
    PathKind = 0,
    TextKind = 1,
};

// A shape of the drawing. It never moves by its item position: every move, scale, rotation
// and flip lives in the item transform, and the position stays at the origin.
class VectorShape : public QGraphicsItem
{
public:
    VectorShape();
    ~VectorShape() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    virtual int kind() const = 0;
    // The outline in item coordinates.
    virtual QPainterPath outlinePath() const = 0;
    virtual bool isClosed() const;
    virtual QJsonObject toJson() const;
    virtual void loadJson(const QJsonObject& object);

    const ShapeStyle& style() const { return m_style; }
    // Also sets the item opacity from the style's percent.
    void setStyle(const ShapeStyle& style);
    // Every change of an outline ends here.
    void invalidateGeometry();

    // How far the drop shadow reaches beyond the outline; 0 without a shadow.
    double shadowMargin() const;
    QBrush makeFillBrush(const QRectF& rect) const;
    void paintShadow(QPainter* painter, const QPainterPath& outline) const;

    // A TextShape when "kind" is "text", else a PathShape; the caller owns it.
    static VectorShape* createFromJson(const QJsonObject& object);

    int groupId = 0; // 0: not grouped; equal non-zero ids form one group

private:
    ShapeStyle m_style;
};
