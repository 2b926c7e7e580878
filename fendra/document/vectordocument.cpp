/*
 * Owns the graphics scene and keeps the artboard, the reference image settings and the stacking
 * order of the shapes. Shapes are not listed separately: shapes() collects them from the scene in
 * z order, and selection, reordering and saving build on it. Loading clears the shapes, reads the
 * settings and then adds each shape at its stored z, raising the counters as it goes. Restoring a
 * snapshot takes the same path but holds on to the reference image.
 */
#include "fendra/document/vectordocument.h"

#include "fendra/document/drawingreadreport.h"
#include "fendra/document/drawingsnapshot.h"
#include "fendra/document/vectorshape.h"

#include "common/recordreader.h"

#include <QGraphicsScene>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPair>
#include <QSet>

#include <algorithm>

namespace {

constexpr double kMinArtboardSide = 16.0;

double clampSide(double value)
{
    // NaN compares false and becomes the minimum too.
    return value > kMinArtboardSide ? value : kMinArtboardSide;
}

} // namespace

// The scene is a child of the document and is deleted with it, along with the items still in it.
VectorDocument::VectorDocument(QObject* parent)
    : QObject(parent), m_scene(new QGraphicsScene(this))
{
    setArtboardSize(QSizeF(800, 600));
}

VectorDocument::~VectorDocument() = default;

QRectF VectorDocument::artboardRect() const
{
    return QRectF(QPointF(0, 0), m_artboardSize);
}

void VectorDocument::setArtboardSize(const QSizeF& size)
{
    m_artboardSize = QSizeF(clampSide(size.width()), clampSide(size.height()));
    const double m = std::max(m_artboardSize.width(), m_artboardSize.height());
    // The margin is m on every side: an 800 by 600 artboard gives a scene rectangle from (-800,
    // -800), 2400 wide and 2200 high.
    m_scene->setSceneRect(-m, -m, m_artboardSize.width() + 2 * m, m_artboardSize.height() + 2 * m);
    m_scene->update();
    emit referenceChanged();
}

void VectorDocument::setReferenceImage(const QImage& image)
{
    m_referenceImage = image;
    emit referenceChanged();
}

void VectorDocument::setReferenceOpacity(double opacity)
{
    m_referenceOpacity = std::clamp(opacity, 0.0, 1.0);
    emit referenceChanged();
}

void VectorDocument::setReferenceVisible(bool visible)
{
    m_referenceVisible = visible;
    emit referenceChanged();
}

void VectorDocument::addShape(VectorShape* shape)
{
    if (!shape)
        return;
    m_zCounter += 1.0;
    // The counter is at least as high as any z given out here, so the new shape lands above those.
    shape->setZValue(m_zCounter);
    m_scene->addItem(shape);
}

void VectorDocument::removeShape(VectorShape* shape)
{
    // A shape from another scene is left alone and not deleted.
    if (!shape || shape->scene() != m_scene)
        return;
    // removeItem hands ownership back to the caller, so the delete must follow.
    m_scene->removeItem(shape);
    delete shape;
}

void VectorDocument::deleteShapes()
{
    // The list is taken before the loop because each removal changes the scene.
    const QList<VectorShape*> list = shapes();
    for (VectorShape* shape : list) {
        m_scene->removeItem(shape);
        delete shape;
    }
}

void VectorDocument::clearShapes()
{
    // Also resets the z and group counters, so a load can rebuild them from the shapes it reads.
    deleteShapes();
    m_zCounter = 0.0;
    m_lastGroupId = 0;
}

QList<VectorShape*> VectorDocument::shapes() const
{
    QList<VectorShape*> result;
    const QList<QGraphicsItem*> items = m_scene->items(Qt::AscendingOrder);
    for (QGraphicsItem* item : items) {
        if (auto* shape = dynamic_cast<VectorShape*>(item))
            result.append(shape);
    }
    // The stable sort keeps the scene's order among equal z values.
    std::stable_sort(result.begin(), result.end(), [](const VectorShape* a, const VectorShape* b) {
        return a->zValue() < b->zValue();
    });
    return result;
}

QList<VectorShape*> VectorDocument::selectedShapes() const
{
    QList<VectorShape*> result;
    const QList<VectorShape*> all = shapes();
    for (VectorShape* shape : all) {
        if (shape->isSelected())
            result.append(shape);
    }
    return result;
}

// Gives the shapes z values 1 to n in the given order. The counter becomes n, so the next added
// shape gets n + 1.
void VectorDocument::renumber(const QList<VectorShape*>& order)
{
    for (int i = 0; i < order.size(); ++i)
        order.at(i)->setZValue(i + 1);
    m_zCounter = order.size();
}

void VectorDocument::normalizeZ()
{
    // For example, z values 3, 3 and 7.5 become 1, 2 and 3.
    renumber(shapes());
}

namespace {

// The shapes in z order, split into the chosen ones and the rest, each keeping its order.
QPair<QList<VectorShape*>, QList<VectorShape*>> splitChosen(const QList<VectorShape*>& all,
                                                            const QList<VectorShape*>& list)
{
    // Only membership counts: duplicates and the order of the list have no effect, and shapes
    // outside the document are ignored.
    const QSet<VectorShape*> moving(list.begin(), list.end());
    QPair<QList<VectorShape*>, QList<VectorShape*>> split;
    for (VectorShape* shape : all)
        (moving.contains(shape) ? split.first : split.second).append(shape);
    return split;
}

} // namespace

void VectorDocument::bringToFront(const QList<VectorShape*>& list)
{
    const auto [chosen, rest] = splitChosen(shapes(), list);
    renumber(rest + chosen);
}

void VectorDocument::sendToBack(const QList<VectorShape*>& list)
{
    const auto [chosen, rest] = splitChosen(shapes(), list);
    renumber(chosen + rest);
}

void VectorDocument::raiseOne(const QList<VectorShape*>& list)
{
    const QSet<VectorShape*> moving(list.begin(), list.end());
    QList<VectorShape*> order = shapes();
    // From the top down, so a run of chosen shapes rises together.
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
        // With A B C D and B, C chosen, C passes D and then B passes D, giving A D B C. A chosen
        // shape already on top stays there.
        if (moving.contains(order.at(i)) && !moving.contains(order.at(i + 1)))
            order.swapItemsAt(i, i + 1);
    }
    renumber(order);
}

void VectorDocument::lowerOne(const QList<VectorShape*>& list)
{
    const QSet<VectorShape*> moving(list.begin(), list.end());
    QList<VectorShape*> order = shapes();
    // From the bottom up, for the same reason: with B and C chosen, A B C D becomes B C A D. The
    // lowest shape cannot go further down.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        if (moving.contains(order.at(i + 1)) && !moving.contains(order.at(i)))
            order.swapItemsAt(i, i + 1);
    }
    renumber(order);
}

QJsonObject VectorDocument::toJson() const
{
    QJsonArray list;
    const QList<VectorShape*> all = shapes();
    for (const VectorShape* shape : all)
        list.append(shape->toJson());
    QJsonObject object = settingsJson();
    object.insert(QStringLiteral("shapes"), list);
    return object;
}

QJsonObject VectorDocument::settingsJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("app"), QStringLiteral("fendra"));
    object.insert(QStringLiteral("version"), 1);
    object.insert(QStringLiteral("artboardWidth"), m_artboardSize.width());
    object.insert(QStringLiteral("artboardHeight"), m_artboardSize.height());
    object.insert(QStringLiteral("referenceOpacity"), m_referenceOpacity);
    object.insert(QStringLiteral("referenceVisible"), m_referenceVisible);
    return object;
}

// setArtboardSize emits referenceChanged before the opacity and visibility below are read, so
// every caller must emit it again once loading is done.
void VectorDocument::loadSettings(const jsonread::RecordReader& fields)
{
    clearShapes();

    const double height = fields.toNumber("artboardHeight", 600.0);
    const double width = fields.toNumber("artboardWidth", 800.0);
    // Checked on the raw value, since setArtboardSize clamps silently: a height of 10 is noted and
    // then becomes 16.
    fields.noteIf(clampSide(height) != height, "artboardHeight");
    fields.noteIf(clampSide(width) != width, "artboardWidth");
    setArtboardSize(QSizeF(width, height));

    // Taken as stored: the setter's clamp does not apply to a file.
    m_referenceOpacity = fields.toNumber("referenceOpacity", 0.35);
    m_referenceVisible = fields.toBool("referenceVisible", true);
}

// Unlike addShape, keeps the shape's own z value and raises the counters to cover it, so later
// shapes and groups get higher numbers.
void VectorDocument::addLoadedShape(VectorShape* shape)
{
    m_scene->addItem(shape);
    m_lastGroupId = std::max(m_lastGroupId, shape->groupId);
    m_zCounter = std::max(m_zCounter, shape->zValue());
}

void VectorDocument::loadFromJson(const QJsonObject& object, DrawingReadReport* report)
{
    const jsonread::RecordReader drawing(object, QString(),
                                         report ? &report->replacements : nullptr);
    loadSettings(drawing);
    // All shapes are created before the first one enters the scene.
    const QList<VectorShape*> loaded = drawing.list<VectorShape*>(
        "shapes", [](const jsonread::RecordReader& shape) { return VectorShape::createFromJson(shape); });
    for (VectorShape* shape : loaded)
        addLoadedShape(shape);
    emit referenceChanged();
}

QByteArray VectorDocument::snapshot() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

void VectorDocument::restoreSnapshot(const QByteArray& bytes)
{
    restoreKeepingReference([&] { loadFromJson(QJsonDocument::fromJson(bytes).object()); });
}

void VectorDocument::restoreSnapshot(const DrawingSnapshot& snapshot)
{
    restoreKeepingReference([&] {
        const QJsonObject settings = QJsonDocument::fromJson(snapshot.settings()).object();
        loadSettings(jsonread::RecordReader(settings, QString(), nullptr));
        snapshot.forEachShape([this](const QByteArray& bytes) {
            VectorShape* shape =
                VectorShape::createFromJson(QJsonDocument::fromJson(bytes).object());
            // Must follow createFromJson, because reading the style clears the stored bytes.
            // Adding the shape afterwards changes none of the fields remembered here.
            shape->adoptSnapshot(bytes);
            addLoadedShape(shape);
        });
        emit referenceChanged();
    });
}

// Listeners hear referenceChanged three times per restore: from setArtboardSize, at the end of the
// load and here, with the image in place. QImage shares its pixels, so keeping it is cheap.
void VectorDocument::restoreKeepingReference(const std::function<void()>& load)
{
    const QImage kept = m_referenceImage;
    load();
    m_referenceImage = kept;
    emit referenceChanged();
}
