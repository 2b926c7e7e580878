#pragma once

#include "common/jsonread.h"
#include "fendra/document/shapestyle.h"

#include <QByteArray>
#include <QGraphicsItem>
#include <QImage>
#include <QJsonObject>
#include <QPainterPath>

#include <array>
#include <optional>

class QBrush;
class QWidget;

namespace jsonread {
class RecordReader;
}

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
    void loadJson(const QJsonObject& object);
    // The same, noting in the reader's sink what the shape could not take as it stood.
    void loadJson(const jsonread::RecordReader& fields);

    // toJson() as compact JSON, kept until the shape changes: an unchanged shape hands out
    // the same shared bytes each time, which the undo history shares between its snapshots.
    QByteArray snapshot() const;
    // Keeps `bytes` as the snapshot; they must be what the shape was just loaded from.
    void adoptSnapshot(const QByteArray& bytes);

    const ShapeStyle& style() const { return m_style; }
    // Also sets the item opacity from the style's percent.
    void setStyle(const ShapeStyle& style);
    // Every change of an outline ends here.
    void invalidateGeometry();

    // The outline's bounds, together with what the shape paints beyond its outline (a
    // text's colour emoji). Strokes and shadows do not count.
    QRectF contentBounds() const;
    // How far the drop shadow reaches beyond the outline; 0 without a shadow.
    double shadowMargin() const;
    QBrush makeFillBrush(const QRectF& rect) const;
    // Uses the kept shadow when it fits the painter's scale, but keeps none of its own.
    void paintShadow(QPainter* painter, const QPainterPath& outline) const;
    // Paints the shape as an export does, from a copy of its outline that shares nothing with
    // the shape: threads may paint one shape at once once its outline has been built.
    void paintDetached(QPainter* painter) const;
    // What the pictures the shape keeps between paints (its shadow, its picture on a view)
    // take in memory.
    qint64 keptPictureBytes() const;

    // A TextShape when "kind" is "text", else a PathShape; the caller owns it.
    static VectorShape* createFromJson(const QJsonObject& object);
    static VectorShape* createFromJson(const jsonread::RecordReader& fields);

    int groupId = 0; // 0: not grouped; equal non-zero ids form one group

protected:
    // What a coordinate or a transform's number may hold when read: far beyond any drawing,
    // far below the sizes at which Qt's gradient fill reads outside its colour table.
    static constexpr jsonread::Range<double> kCoordinateRange{-1e9, 1e9};

    // Reads the fields of the shape's class; a subclass reads the base's first.
    virtual void readJson(const jsonread::RecordReader& fields);
    // The outline built since the last invalidation, or null. Subclasses answer
    // outlinePath() from it and store what they build with storeOutline.
    const QPainterPath* cachedOutline() const;
    const QPainterPath& storeOutline(const QPainterPath& outline) const;
    // Forgets the outline and everything derived from it.
    void dropCaches() const;
    // Fields that callers write directly (PathShape::anchors) and that toJson() writes:
    // whether they still hold what the kept snapshot was written from, and remembering
    // that they do. setStyle and invalidateGeometry drop the snapshot for everything else.
    virtual bool directFieldsUnchanged() const;
    virtual void rememberDirectFields() const;
    // What a subclass paints after its fill and stroke, and the area it covers (in item
    // coordinates, counted in the bounds and the hit area); nothing by default.
    virtual QRectF extraArea() const;
    virtual void paintExtra(QPainter* painter) const;

private:
    void rememberSnapshotFields() const;

    void dropStyleCaches() const;
    // Shadow, fill and stroke of the outline, straight onto the painter. Only a view's
    // pictures keep the blurred shadow: one at an export's scale would outlive the export.
    void paintOutline(QPainter* painter, const QPainterPath& outline, bool keepShadow) const;
    void drawShadow(QPainter* painter, const QPainterPath& outline, bool keep) const;
    // Draws the shape on a view from m_layer, rendering it first when the view's scale,
    // rotation, sub-pixel position or the item opacity changed; false when it cannot.
    bool paintFromLayer(QPainter* painter, const QPainterPath& outline, const QWidget* widget) const;
    // During a zoom (ShapeViewport's scaled preview): m_layer drawn scaled to `device`
    // (item to device pixels) when only the scale and position changed; false when not.
    bool paintLayerScaled(QPainter* painter, const QTransform& device, double ratio) const;

    // The shape as last painted on a view, in device pixels, so a repaint that only moves
    // it by whole pixels (or not at all) is a copy.
    struct Layer
    {
        QImage image;
        QTransform device; // item to device pixels when it was rendered
        double opacity = 1.0;
        int hints = 0;
        double devicePixelRatio = 1.0;
        QRect rect; // device pixels, relative to the whole-pixel part of the translation
    };

    // The snapshot and the fields it was written from that any caller may change without
    // passing through this class; empty bytes: none kept.
    struct Snapshot
    {
        QByteArray bytes;
        int groupId = 0;
        double z = 0.0;
        std::array<double, 6> transform{};
    };

    ShapeStyle m_style;
    mutable Snapshot m_snapshot;
    // Built on demand; invalidateGeometry drops them all, setStyle all but the outline. Glyph
    // outlines, hit areas, blurs and the fills themselves are too slow to redo at each paint.
    mutable std::optional<QPainterPath> m_outline;
    mutable std::optional<QPainterPath> m_hitArea;
    mutable QImage m_shadowImage; // blurred, at m_shadowScale pixels per unit
    mutable double m_shadowScale = 0.0;
    mutable Layer m_layer;
};
