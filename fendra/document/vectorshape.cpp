/*
 * Common base of the drawable shapes: style, bounds, hit testing, painting and JSON. A subclass
 * supplies outlinePath and may add extra content; bounds, hit area, fill, stroke and shadow are
 * all derived from these. Results are cached in layers: the outline, then the hit area, shadow
 * image and view layer made from it, and separately the JSON snapshot. invalidateGeometry drops
 * all of them, while setStyle keeps the outline. On a view, paint copies a rendered layer where it
 * can; elsewhere it draws afresh through paintOutline.
 */
#include "fendra/document/vectorshape.h"

#include "fendra/document/boxblur.h"
#include "fendra/document/pathshape.h"
#include "fendra/document/shapeviewport.h"
#include "fendra/document/textshape.h"

#include "common/jsonread.h"
#include "common/recordreader.h"

#include <QBrush>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QRadialGradient>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Largest side of a shadow image in pixels; a shape that would need more is drawn without its
// shadow.
constexpr int kMaxShadowSide = 4096;

void addStops(QGradient& gradient, const QList<GradientStop>& stops)
{
    for (const GradientStop& stop : effectiveGradientStops(stops))
        gradient.setColorAt(stop.position, stop.color);
}

QPen strokePen(const QColor& color, float width)
{
    // Shared by the stroke and its shadow, so both have the same silhouette.
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The parts of the transform that toJson() writes.
std::array<double, 6> affineParts(const QTransform& t)
{
    return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
}

// Bit for bit, so that -0 against 0 or a NaN counts as a change, as it does in the JSON.
bool sameBits(const double* a, const double* b, size_t count)
{
    return std::memcmp(a, b, count * sizeof(double)) == 0;
}

} // namespace

VectorShape::VectorShape()
{
    // Without the flag the scene would refuse to select the shape.
    setFlag(QGraphicsItem::ItemIsSelectable);
}

VectorShape::~VectorShape() = default;

bool VectorShape::isClosed() const
{
    return true;
}

// Drops what depends on the style but keeps the outline, which does not. The bounding rectangle
// includes stroke width and shadow, so prepareGeometryChange must come before the new style is
// stored.
void VectorShape::setStyle(const ShapeStyle& style)
{
    prepareGeometryChange();
    dropStyleCaches();
    // snapshot() does not compare styles, so the old bytes would otherwise still pass as current.
    m_snapshot.bytes = QByteArray();
    m_style = style;
    // The style holds a percentage: 35 becomes an item opacity of 0.35, and values outside 0 to
    // 100 are clamped.
    setOpacity(std::clamp(double(style.opacity), 0.0, 100.0) / 100.0);
    update();
}

void VectorShape::invalidateGeometry()
{
    // Dropped only after prepareGeometryChange, which unindexes the old bounding rectangle.
    prepareGeometryChange();
    dropCaches();
    m_snapshot.bytes = QByteArray();
    update();
}

// Returns the shape's compact JSON, rebuilt only after a change. Style and geometry changes clear
// the bytes; group id, z and transform can change without that, so they are compared with the
// values remembered last time. Returning the same QByteArray lets successive snapshots share its
// memory.
QByteArray VectorShape::snapshot() const
{
    const double z = zValue();
    const std::array<double, 6> transform = affineParts(this->transform());
    if (!m_snapshot.bytes.isEmpty() && m_snapshot.groupId == groupId
        && sameBits(&m_snapshot.z, &z, 1)
        && sameBits(m_snapshot.transform.data(), transform.data(), transform.size())
        && directFieldsUnchanged())
        return m_snapshot.bytes;
    m_snapshot.bytes = QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
    m_snapshot.bytes.squeeze(); // held for long, by the history too
    rememberSnapshotFields();
    return m_snapshot.bytes;
}

// The bytes must describe the shape as it stands now; this is not checked, and snapshot() will
// return them until something changes.
void VectorShape::adoptSnapshot(const QByteArray& bytes)
{
    m_snapshot.bytes = bytes;
    rememberSnapshotFields();
}

void VectorShape::rememberSnapshotFields() const
{
    m_snapshot.groupId = groupId;
    m_snapshot.z = zValue();
    m_snapshot.transform = affineParts(transform());
    rememberDirectFields();
}

// Goes with rememberDirectFields. A subclass whose JSON holds further fields that can change
// without clearing the bytes must override both, or snapshot() would return outdated JSON.
bool VectorShape::directFieldsUnchanged() const
{
    return true;
}

void VectorShape::rememberDirectFields() const
{
}

// The pointer is valid only until the caches are next dropped.
const QPainterPath* VectorShape::cachedOutline() const
{
    return m_outline ? &*m_outline : nullptr;
}

const QPainterPath& VectorShape::storeOutline(const QPainterPath& outline) const
{
    // Hit area, shadow and layer were made from the old outline and must go with it. The argument
    // must not refer to m_outline itself, which is destroyed here before the copy.
    dropCaches();
    m_outline = outline;
    return *m_outline;
}

void VectorShape::dropCaches() const
{
    m_outline.reset();
    dropStyleCaches();
}

void VectorShape::dropStyleCaches() const
{
    m_hitArea.reset();
    m_shadowImage = QImage();
    m_shadowScale = 0.0;
    m_layer = Layer();
}

// Reach of the shadow beyond the shape, the same on all sides: blur 10 with offset (4, -6) gives
// 20 + 6 = 26.
double VectorShape::shadowMargin() const
{
    const ShadowStyle& shadow = m_style.shadow;
    if (!shadow.enabled)
        return 0.0;
    return 2.0 * shadow.blurRadius
           + std::max(std::abs(double(shadow.offsetX)), std::abs(double(shadow.offsetY)));
}

QRectF VectorShape::contentBounds() const
{
    // Asked for before extraArea, so a subclass can bring its extra content up to date along with
    // the outline.
    const QRectF outline = outlinePath().boundingRect();
    const QRectF extra = extraArea();
    if (extra.isEmpty())
        return outline;
    // Text made only of emoji has an empty outline, so its bounds are those of the emoji alone.
    return outlinePath().isEmpty() ? extra : outline.united(extra);
}

QRectF VectorShape::extraArea() const
{
    return QRectF();
}

void VectorShape::paintExtra(QPainter*) const
{
}

QRectF VectorShape::boundingRect() const
{
    // Half the stroke lies outside the outline, and 2 units are spare. A stroke of 4 with a shadow
    // margin of 26 gives 2 + 26 + 2 = 30.
    const double m = m_style.strokeWidth / 2.0 + shadowMargin() + 2.0;
    return contentBounds().adjusted(-m, -m, m, m);
}

QPainterPath VectorShape::shape() const
{
    // First, so a subclass that finds its outline outdated drops the hit area too.
    const QPainterPath outline = outlinePath();
    if (m_hitArea)
        return *m_hitArea;
    QPainterPathStroker stroker;
    // At least 8 units wide, so a hairline can be picked from up to 4 units away on either side.
    stroker.setWidth(std::max(8.0, double(m_style.strokeWidth)));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath area = stroker.createStroke(outline);
    // An unfilled shape is hit only near its line, not in its interior.
    if (isClosed() && m_style.fillMode != FillNone)
        area.addPath(outline);
    if (const QRectF extra = extraArea(); !extra.isEmpty())
        area.addRect(extra);
    m_hitArea = area;
    return area;
}

// The linear gradient runs left to right at mid height. The radial one is centred, with half the
// longer side as radius: 100 for a rectangle of 200 by 80, and never below 1.
QBrush VectorShape::makeFillBrush(const QRectF& rect) const
{
    switch (m_style.fillMode) {
    case FillSolid:
        return QBrush(m_style.fillColor);
    case FillLinearGradient: {
        QLinearGradient gradient(QPointF(rect.left(), rect.center().y()),
                                 QPointF(rect.right(), rect.center().y()));
        addStops(gradient, m_style.gradientStops);
        return QBrush(gradient);
    }
    case FillRadialGradient: {
        QRadialGradient gradient(rect.center(),
                                 std::max(1.0, 0.5 * std::max(rect.width(), rect.height())));
        addStops(gradient, m_style.gradientStops);
        return QBrush(gradient);
    }
    default:
        return QBrush(Qt::NoBrush);
    }
}

void VectorShape::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget)
{
    const QPainterPath outline = outlinePath();
    if (outline.isEmpty() && extraArea().isEmpty())
        return;
    // A view repaints every shape at each pointer event; exports and other renderings
    // (no widget) always paint afresh.
    if (widget && paintFromLayer(painter, outline, widget))
        return;
    paintOutline(painter, outline, false);
}

void VectorShape::paintDetached(QPainter* painter) const
{
    // Qt builds what it draws a path from lazily inside the path's shared data.
    const QPainterPath shared = outlinePath();
    QPainterPath outline;
    // The copy has its own shared data, so drawing it does not touch what the cached outline
    // builds lazily. addPath does not carry over the fill rule, hence the next line.
    outline.addPath(shared);
    outline.setFillRule(shared.fillRule());
    if (outline.isEmpty() && extraArea().isEmpty())
        return;
    paintOutline(painter, outline, false);
}

// Returns true when nothing is left to draw, either because the layer was copied or because the
// shape is off screen. On false nothing has been drawn, and the caller must paint directly.
bool VectorShape::paintFromLayer(QPainter* painter, const QPainterPath& outline,
                                 const QWidget* widget) const
{
    // Only straight onto the view's own widget, whose size bounds the layer; a view
    // rendered onto another device (QGraphicsView::render) paints afresh.
    if (painter->device() != static_cast<const QPaintDevice*>(widget)
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform world = painter->worldTransform();
    // The reuse test and the copy deal only with scale, rotation and shift, not with perspective.
    if (world.type() == QTransform::TxProject)
        return false;
    const double ratio = widget->devicePixelRatioF();
    // From item coordinates to physical pixels; the painter's own transform stops at
    // device-independent ones.
    const QTransform device = world * QTransform::fromScale(ratio, ratio);
    // Splits the position into whole pixels and a fraction: 120.25 gives 120 and 0.25, and -3.25
    // gives -4 and 0.75. Only the fraction affects how edges are smoothed.
    const double wholeX = std::floor(device.dx());
    const double wholeY = std::floor(device.dy());
    // Far off screen or not finite: not worth a layer.
    constexpr double kReach = 1e8;
    // Written as a negated condition so that NaN is rejected too, and before the conversion to
    // int, where such values would overflow.
    if (!(std::abs(wholeX) < kReach && std::abs(wholeY) < kReach))
        return false;
    const QPoint whole{int(wholeX), int(wholeY)};
    const QRect screen(0, 0, int(std::ceil(widget->width() * ratio)),
                       int(std::ceil(widget->height() * ratio)));
    const QRectF reach = device.mapRect(boundingRect());
    if (!(reach.width() < kReach && reach.height() < kReach))
        return false;
    // Clipping to the widget keeps the layer no larger than the screen area, however far the view
    // is zoomed in.
    const QRect needed = reach.toAlignedRect().intersected(screen);
    if (needed.isEmpty())
        return true;

    const Layer& old = m_layer;
    // The tolerance is relative for values above 1 and absolute below that, so rounding in the
    // view's transform does not force a redraw.
    const auto same = [](double a, double b, double tolerance) {
        return std::abs(a - b) <= tolerance * std::max(1.0, std::abs(a));
    };
    // Scale and rotation, the sub-pixel position, the opacity and the hints must match;
    // a move by whole pixels is only a shift of the copy.
    const bool reusable =
        !old.image.isNull() && same(old.device.m11(), device.m11(), 1e-9)
        && same(old.device.m12(), device.m12(), 1e-9) && same(old.device.m21(), device.m21(), 1e-9)
        && same(old.device.m22(), device.m22(), 1e-9)
        && same(old.device.dx() - std::floor(old.device.dx()), device.dx() - wholeX, 1e-6)
        && same(old.device.dy() - std::floor(old.device.dy()), device.dy() - wholeY, 1e-6)
        && old.opacity == painter->opacity() && old.hints == int(painter->renderHints())
        && old.devicePixelRatio == ratio && old.rect.contains(needed.translated(-whole));
    if (!reusable) {
        const auto* view = qobject_cast<const ShapeViewport*>(widget);
        // During a scaled preview the old layer is stretched instead of drawn again. It stays
        // stored as it was, so the first paint after the preview renders a sharp one.
        if (view && view->isScaledPreview() && paintLayerScaled(painter, device, ratio))
            return true;
        QImage image(needed.size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return false;
        image.fill(Qt::transparent);
        // Set before the painter is opened, so that it works in device-independent units as the
        // view's painter does.
        image.setDevicePixelRatio(ratio);
        {
            // The same transform as on the view, less the whole pixels of the layer's
            // corner, so the shape rasterises exactly as it would there.
            QPainter layerPainter(&image);
            layerPainter.setRenderHints(painter->renderHints());
            layerPainter.setOpacity(painter->opacity());
            layerPainter.setWorldTransform(
                world * QTransform::fromTranslate(-needed.left() / ratio, -needed.top() / ratio));
            // The only call that asks for the shadow to be kept, so later layers at the same scale
            // can skip the blur.
            paintOutline(&layerPainter, outline, true);
        }
        // The rectangle is stored relative to the whole-pixel origin. With origin (120, 40) and a
        // corner at (100, 30) it starts at (-20, -10); after a scroll by 15 pixels it is drawn at
        // (115, 30).
        m_layer = {image, device, painter->opacity(), int(painter->renderHints()), ratio,
                   needed.translated(-whole)};
    }

    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(1.0); // already in the layer
    // The transform is reset, so physical pixels are divided by the ratio: at ratio 2, pixel (115,
    // 30) is drawn at (57.5, 15).
    painter->drawImage(QPointF(whole + m_layer.rect.topLeft()) / ratio, m_layer.image);
    painter->restore();
    return true;
}

// Draws the existing layer under a new zoom without rendering the shape. Returns false, with
// nothing drawn, when there is no layer or it cannot be turned into the new view by uniform
// scaling and a shift.
bool VectorShape::paintLayerScaled(QPainter* painter, const QTransform& device, double ratio) const
{
    const Layer& old = m_layer;
    if (old.image.isNull() || old.opacity != painter->opacity()
        || old.hints != int(painter->renderHints()) || old.devicePixelRatio != ratio)
        return false;
    // The new scale and rotation must be the old ones times one factor.
    const double oldArea = std::abs(old.device.determinant());
    // A collapsed or NaN transform has no usable inverse, which is needed below.
    if (!(oldArea > 0.0))
        return false;
    // The determinant is an area factor, so its root is the length factor: from 4 to 9 gives k =
    // 1.5.
    const double k = std::sqrt(std::abs(device.determinant()) / oldArea);
    const double size = std::max({std::abs(device.m11()), std::abs(device.m12()),
                                  std::abs(device.m21()), std::abs(device.m22())});
    const auto near = [&](double now, double before) {
        return std::abs(now - k * before) <= 1e-6 * size;
    };
    // A changed rotation or an uneven stretch fails here, since one factor cannot explain all four
    // parts.
    if (!(near(device.m11(), old.device.m11()) && near(device.m12(), old.device.m12())
          && near(device.m21(), old.device.m21()) && near(device.m22(), old.device.m22())))
        return false;
    // Layer pixels to the device pixels they showed then, back to the item, on to the device
    // pixels of now.
    const QPointF corner(std::floor(old.device.dx()) + old.rect.left(),
                         std::floor(old.device.dy()) + old.rect.top());
    const QTransform toDevice =
        QTransform::fromTranslate(corner.x(), corner.y()) * old.device.inverted() * device;
    painter->save();
    // The painter works in device-independent pixels and the layer carries the ratio.
    painter->setWorldTransform(QTransform::fromScale(ratio, ratio) * toDevice
                               * QTransform::fromScale(1.0 / ratio, 1.0 / ratio));
    painter->setOpacity(1.0); // already in the layer
    // Shows only what the layer held when it was rendered; parts clipped at the widget's edge then
    // stay blank until the next full render.
    painter->drawImage(QPointF(0, 0), old.image);
    painter->restore();
    return true;
}

// Draws from back to front: shadow, fill, stroke, then the subclass's extra content. keepShadow
// only decides whether a newly made shadow image is stored.
void VectorShape::paintOutline(QPainter* painter, const QPainterPath& outline, bool keepShadow) const
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_style.shadow.enabled)
        drawShadow(painter, outline, keepShadow);
    if (isClosed() && m_style.fillMode != FillNone) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(makeFillBrush(outline.boundingRect()));
        painter->drawPath(outline);
    }
    // Qt draws a pen of width 0 as a one pixel line, so a missing stroke has to be skipped
    // explicitly.
    if (m_style.strokeWidth > 0.01f) {
        painter->setPen(strokePen(m_style.strokeColor, m_style.strokeWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(outline);
    }
    paintExtra(painter);
}

qint64 VectorShape::keptPictureBytes() const
{
    return m_shadowImage.sizeInBytes() + m_layer.image.sizeInBytes();
}

// May use the kept shadow image when the outline is the shape's own, but never stores one.
void VectorShape::paintShadow(QPainter* painter, const QPainterPath& outline) const
{
    drawShadow(painter, outline, false);
}

// Draws the silhouette into an image in the shadow colour, blurs it and places it at the offset.
// An image kept for the same outline and scale is reused.
void VectorShape::drawShadow(QPainter* painter, const QPainterPath& outline, bool keep) const
{
    const ShadowStyle& shadow = m_style.shadow;
    // Image pixels per item unit, taken from the zoom. Beyond 4 the image is stretched instead,
    // which limits the cost of the blur.
    const double scale =
        std::clamp(std::sqrt(std::abs(painter->worldTransform().determinant())), 0.25, 4.0);

    const QRectF bounds = outline.boundingRect();
    // Room for the blur and the stroke around the outline: blur 10 and stroke 4 pad by 24, so a
    // 100 by 50 outline needs 148 by 98 units, or 296 by 196 pixels at scale 2.
    const double pad = 2.0 * shadow.blurRadius + m_style.strokeWidth;
    const QRectF box = bounds.adjusted(-pad, -pad, pad, pad);
    const double pixelWidth = std::ceil(scale * box.width());
    const double pixelHeight = std::ceil(scale * box.height());
    // Also false for NaN sizes.
    if (!(pixelWidth >= 1.0 && pixelWidth <= kMaxShadowSide && pixelHeight >= 1.0
          && pixelHeight <= kMaxShadowSide))
        return;
    // The offset moves only the target rectangle; the image is the same for any offset.
    const QRectF target(box.topLeft() + QPointF(shadow.offsetX, shadow.offsetY), box.size());
    // The shadow is built from this shape's own outline and style; another outline (a
    // caller's own) is rendered afresh and not kept.
    const QPainterPath* own = cachedOutline();
    const bool cacheable = own && *own == outline;
    // Scale is the only key needed, because a new style or outline has already dropped the image.
    if (cacheable && !m_shadowImage.isNull() && m_shadowScale == scale) {
        painter->drawImage(target, m_shadowImage,
                           QRectF(0, 0, m_shadowImage.width(), m_shadowImage.height()));
        return;
    }

    QImage image(int(pixelWidth), int(pixelHeight), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(Qt::transparent);

    QColor color = shadow.color;
    // The colour's own alpha counts as well: alpha 0.8 at shadow opacity 0.5 gives 0.4.
    color.setAlphaF(float(color.alphaF() * std::clamp(double(shadow.opacity), 0.0, 1.0)));
    {
        QPainter shadowPainter(&image);
        shadowPainter.setRenderHint(QPainter::Antialiasing);
        shadowPainter.scale(scale, scale);
        shadowPainter.translate(-box.topLeft());
        // The same conditions as in paintOutline, so an unfilled shape casts the shadow of its
        // line only.
        if (isClosed() && m_style.fillMode != FillNone) {
            shadowPainter.setPen(Qt::NoPen);
            shadowPainter.setBrush(color);
            shadowPainter.drawPath(outline);
        }
        if (m_style.strokeWidth > 0.01f) {
            shadowPainter.setPen(strokePen(color, m_style.strokeWidth));
            shadowPainter.setBrush(Qt::NoBrush);
            shadowPainter.drawPath(outline);
        }
    }

    // The radius in image pixels. Below one pixel it truncates to 0 and the shadow stays sharp.
    const int r = int(shadow.blurRadius * scale);
    if (r > 0) {
        // Three rounds of a small box blur come close to a Gaussian. Blur 10 at scale 2 gives r =
        // 20 and k = 10; an r of 1 to 3 uses k = 1.
        const int k = r > 3 ? r / 2 : 1;
        for (int pass = 0; pass < 3; ++pass) {
            boxblur::blurPass(image, k, true);
            boxblur::blurPass(image, k, false);
        }
    }

    painter->drawImage(target, image, QRectF(0, 0, image.width(), image.height()));
    // Not kept for exports and other direct painting, whose scale would otherwise replace the one
    // the view uses.
    if (cacheable && keep) {
        m_shadowImage = image;
        m_shadowScale = scale;
    }
}

// Writes the fields common to all shapes; subclasses call this first and add their own. The six
// transform parts must stay in the order readJson passes to QTransform.
QJsonObject VectorShape::toJson() const
{
    const std::array<double, 6> t = affineParts(transform());
    QJsonObject object;
    object.insert(QStringLiteral("kind"),
                  kind() == PathKind ? QStringLiteral("path") : QStringLiteral("text"));
    object.insert(QStringLiteral("style"), m_style.toJson());
    object.insert(QStringLiteral("groupId"), groupId);
    object.insert(QStringLiteral("z"), zValue());
    object.insert(QStringLiteral("transform"), QJsonArray{t[0], t[1], t[2], t[3], t[4], t[5]});
    return object;
}

void VectorShape::loadJson(const QJsonObject& object)
{
    loadJson(jsonread::RecordReader(object, QString(), nullptr));
}

// readJson is virtual, so this reads the subclass's fields too. The object must be fully
// constructed first.
void VectorShape::loadJson(const jsonread::RecordReader& fields)
{
    readJson(fields);
}

void VectorShape::readJson(const jsonread::RecordReader& fields)
{
    // Goes through setStyle so that the item opacity is set and the old caches and snapshot are
    // dropped.
    setStyle(ShapeStyle::fromJson(fields.object("style")));
    groupId = fields.toInt("groupId", 0);
    setZValue(fields.toNumber("z", 0.0));
    const QJsonArray m = fields.array("transform");
    // A missing transform is not noted. With any length other than 6, the shape's current
    // transform stays.
    fields.noteIf(fields.has("transform") && m.size() != 6, "transform");
    if (m.size() == 6) {
        bool replaced = false;
        // Each part falls back on its own to the identity matrix's value, so one bad number does
        // not discard the others.
        const auto part = [&](int i, double fallback) {
            bool wrong = false;
            const double value = jsonread::toNumber(m.at(i), fallback, kCoordinateRange, &wrong);
            replaced = replaced || wrong;
            return value;
        };
        setTransform(QTransform(part(0, 1.0), part(1, 0.0), part(2, 0.0), part(3, 1.0),
                                part(4, 0.0), part(5, 0.0)));
        // Noted once, however many of the six parts were replaced.
        fields.noteIf(replaced, "transform");
    }
}

VectorShape* VectorShape::createFromJson(const QJsonObject& object)
{
    return createFromJson(jsonread::RecordReader(object, QString(), nullptr));
}

// Never returns null: a missing or unknown kind gives a PathShape, and only one that is present
// but unknown is noted. The caller owns the shape until it is added to a scene.
VectorShape* VectorShape::createFromJson(const jsonread::RecordReader& fields)
{
    const QString kind = fields.toString("kind");
    fields.noteIf(fields.has("kind") && kind != QLatin1String("path") && kind != QLatin1String("text"),
                  "kind");
    VectorShape* shape = nullptr;
    if (kind == QLatin1String("text"))
        shape = new TextShape;
    else
        shape = new PathShape;
    shape->loadJson(fields);
    return shape;
}
