#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>

#include <functional>

class DrawingSnapshot;
class QGraphicsScene;
class VectorShape;
struct DrawingReadReport;

namespace jsonread {
class RecordReader;
}

// The drawing: an artboard, a reference image behind it and the shapes in a graphics
// scene. The stacking order is the item z value. Items of the scene that are not
// VectorShapes belong to the editor and are skipped by every operation here.
class VectorDocument : public QObject
{
    Q_OBJECT

public:
    explicit VectorDocument(QObject* parent = nullptr);
    ~VectorDocument() override;

    QGraphicsScene* scene() const { return m_scene; }

    QSizeF artboardSize() const { return m_artboardSize; }
    QRectF artboardRect() const;
    // Each side at least 16; the scene rectangle leaves a margin of the larger side.
    void setArtboardSize(const QSizeF& size);

    QImage referenceImage() const { return m_referenceImage; }
    void setReferenceImage(const QImage& image);
    double referenceOpacity() const { return m_referenceOpacity; }
    void setReferenceOpacity(double opacity);
    bool referenceVisible() const { return m_referenceVisible; }
    void setReferenceVisible(bool visible);

    // The last z value handed out.
    double zCounter() const { return m_zCounter; }
    // The highest group id in use; the editor's group command takes the next one.
    int lastGroupId() const { return m_lastGroupId; }
    void setLastGroupId(int id) { m_lastGroupId = id; }

    // Takes ownership and puts the shape on top.
    void addShape(VectorShape* shape);
    void removeShape(VectorShape* shape);
    void clearShapes();

    // Ascending z; equal z values keep the order in which the shapes were added.
    QList<VectorShape*> shapes() const;
    QList<VectorShape*> selectedShapes() const;

    void normalizeZ();
    void bringToFront(const QList<VectorShape*>& list);
    void sendToBack(const QList<VectorShape*>& list);
    void raiseOne(const QList<VectorShape*>& list);
    void lowerOne(const QList<VectorShape*>& list);

    QJsonObject toJson() const;
    // toJson() without "shapes".
    QJsonObject settingsJson() const;
    // Every value the object holds but the drawing cannot take as it stands reads as its
    // default; `report` (optional) says which.
    void loadFromJson(const QJsonObject& object, DrawingReadReport* report = nullptr);

    // Compact JSON of toJson(); restoring keeps the reference image.
    QByteArray snapshot() const;
    void restoreSnapshot(const QByteArray& bytes);
    // The same from a snapshot of the undo history; each shape keeps its bytes as its own
    // snapshot, so the next one shares them.
    void restoreSnapshot(const DrawingSnapshot& snapshot);

signals:
    void referenceChanged();

private:
    void renumber(const QList<VectorShape*>& order);
    void deleteShapes();
    // The first steps of a load: no shapes, then the settings of the drawing object.
    void loadSettings(const jsonread::RecordReader& fields);
    // A loaded shape into the scene at the z value it was read with.
    void addLoadedShape(VectorShape* shape);
    // Runs a load that ends in referenceChanged, then puts the reference image back.
    void restoreKeepingReference(const std::function<void()>& load);

    QGraphicsScene* m_scene = nullptr;
    QSizeF m_artboardSize;
    QImage m_referenceImage;
    double m_referenceOpacity = 0.35;
    bool m_referenceVisible = true;
    double m_zCounter = 0.0;
    int m_lastGroupId = 0;
};
