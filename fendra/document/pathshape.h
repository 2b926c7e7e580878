#pragma once

#include "fendra/document/anchorpoint.h"
#include "fendra/document/vectorshape.h"

#include <QList>

// A chain of anchors joined by cubic segments, open or closed. Tools edit `anchors`
// directly and call invalidateGeometry afterwards when the shape is shown.
class PathShape : public VectorShape
{
public:
    PathShape();
    ~PathShape() override;

    int kind() const override { return PathKind; }
    QPainterPath outlinePath() const override;
    bool isClosed() const override { return closed; }
    QJsonObject toJson() const override;

    void setClosed(bool value);

    // 0 under 2 anchors; n when closed, n - 1 when open.
    int segmentCount() const;
    // P0..P3 of segment k (k modulo the anchor count) into points[0..3].
    void segmentControlPoints(int k, QPointF* points) const;
    // The sampled point of the path nearest to p; false under 2 anchors.
    bool nearestSegmentPoint(const QPointF& p, int* segment, double* t, QPointF* point) const;
    // Splits the segment at t keeping the curve; the new anchor's index or -1.
    int insertAnchor(int segment, double t);
    // Never below 2 anchors.
    void removeAnchor(int index);
    void toggleAnchorType(int index);

    QList<AnchorPoint> anchors;
    bool closed = false;

protected:
    void readJson(const jsonread::RecordReader& fields) override;
    bool directFieldsUnchanged() const override;
    void rememberDirectFields() const override;

private:
    QPainterPath buildOutline() const;

    // What the cached outline was built from. Holding a shared copy makes any write to
    // `anchors` detach it, so an edit that skipped invalidateGeometry is still seen.
    mutable QList<AnchorPoint> m_outlineAnchors;
    mutable bool m_outlineClosed = false;
    // The same for the kept snapshot.
    mutable QList<AnchorPoint> m_snapshotAnchors;
    mutable bool m_snapshotClosed = false;
};
