#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

class QJsonObject;
class VectorShape;

// One whole-drawing snapshot: the drawing object of VectorDocument::snapshot() kept in
// parts, its settings and each shape's compact JSON (VectorShape::snapshot) bottom to top.
// The shapes are held in runs. A snapshot taken after another takes from it every run
// that holds the very bytes the shapes still hand out, so consecutive snapshots share
// what an edit left alone and a held snapshot costs about what its edit changed.
class DrawingSnapshot
{
public:
    DrawingSnapshot();

    // A drawing as it is now, from its settings (VectorDocument::settingsJson) and its
    // shapes bottom to top, sharing with `previous` what it can.
    static DrawingSnapshot take(const QJsonObject& settings, const QList<VectorShape*>& shapes,
                                const DrawingSnapshot& previous = DrawingSnapshot());

    // Equal exactly when the two drawings' compact JSON is equal byte for byte.
    bool operator==(const DrawingSnapshot& other) const;
    bool operator!=(const DrawingSnapshot& other) const { return !(*this == other); }

    // The drawing object without "shapes", as compact JSON.
    const QByteArray& settings() const { return m_settings; }
    qsizetype shapeCount() const { return m_shapeCount; }
    void forEachShape(const std::function<void(const QByteArray&)>& visit) const;

private:
    using Run = QList<QByteArray>;

    QByteArray m_settings;
    QList<Run> m_runs;
    qsizetype m_shapeCount = 0;
};
