#pragma once

#include "fendra/document/anchorpoint.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

class VectorShape;

// Bounding rectangles of shape outlines in item coordinates, remembered with the data the
// outline is built from, so a changed shape is measured again and nothing goes stale. A
// text outline is built from glyph paths, which is slow enough to matter on every paint.
class OutlineBoundsCache
{
public:
    QRectF bounds(const VectorShape* shape);
    // Forgets every shape not in `keep`; the cache never reads a forgotten pointer.
    void retainOnly(const QList<const VectorShape*>& keep);
    int size() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        int kind = -1;
        QList<AnchorPoint> anchors;
        bool closed = false;
        QString text;
        QString family;
        double pointSize = 0.0;
        int alignment = 0;
        QRectF bounds;
    };
    static bool matches(const Entry& entry, const VectorShape* shape);
    static Entry describe(const VectorShape* shape);

    QHash<const VectorShape*, Entry> m_entries;
};
