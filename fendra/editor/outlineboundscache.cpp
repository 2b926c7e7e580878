/*
 * Answers outline bounds from a hash keyed by shape pointer. bounds() finds the entry and lets
 * matches() compare its stored data with the shape; on a difference describe() takes a new
 * snapshot and measures the outline. Only paths and texts are kept. Entries stay until
 * retainOnly() drops them, so its caller decides how long the cache remembers a shape.
 */
#include "fendra/editor/outlineboundscache.h"

#include "fendra/document/pathshape.h"
#include "fendra/document/textshape.h"

#include <QSet>

namespace {

// Exact: QPointF's own == is fuzzy, and a tiny edit must still be seen.
bool samePoint(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

bool sameAnchors(const QList<AnchorPoint>& a, const QList<AnchorPoint>& b)
{
    // Equal sizes also make the index valid in both lists below.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const AnchorPoint& x = a.at(i);
        const AnchorPoint& y = b.at(i);
        if (x.type != y.type || x.radius != y.radius || !samePoint(x.pos, y.pos)
            || !samePoint(x.handleIn, y.handleIn) || !samePoint(x.handleOut, y.handleOut))
            return false;
    }
    return true;
}

} // namespace

bool OutlineBoundsCache::matches(const Entry& entry, const VectorShape* shape)
{
    // A new shape can be created at the address of a deleted one. Comparing the kind and then the
    // data keeps it from getting the old shape's bounds.
    if (entry.kind != shape->kind())
        return false;
    if (auto* path = dynamic_cast<const PathShape*>(shape))
        return entry.closed == path->closed && sameAnchors(entry.anchors, path->anchors);
    if (auto* text = dynamic_cast<const TextShape*>(shape))
        return entry.text == text->text() && entry.family == text->fontFamily()
               && entry.pointSize == text->pointSize() && entry.alignment == int(text->alignment());
    return false;
}

OutlineBoundsCache::Entry OutlineBoundsCache::describe(const VectorShape* shape)
{
    Entry entry;
    entry.kind = shape->kind();
    if (auto* path = dynamic_cast<const PathShape*>(shape)) {
        entry.anchors = path->anchors;
        entry.closed = path->closed;
    } else if (auto* text = dynamic_cast<const TextShape*>(shape)) {
        entry.text = text->text();
        entry.family = text->fontFamily();
        entry.pointSize = text->pointSize();
        entry.alignment = int(text->alignment());
    } else {
        entry.kind = -1; // unknown kinds are measured every time
    }
    entry.bounds = shape->outlinePath().boundingRect();
    return entry;
}

QRectF OutlineBoundsCache::bounds(const VectorShape* shape)
{
    auto it = m_entries.find(shape);
    if (it != m_entries.end() && matches(it.value(), shape))
        return it.value().bounds;
    const Entry entry = describe(shape);
    if (entry.kind < 0)
        return entry.bounds;
    // insert() replaces an outdated entry under the same key, so a shape has at most one.
    m_entries.insert(shape, entry);
    return entry.bounds;
}

void OutlineBoundsCache::retainOnly(const QList<const VectorShape*>& keep)
{
    const QSet<const VectorShape*> wanted(keep.begin(), keep.end());
    // erase() already returns the next position, so the iterator is advanced by hand only for
    // entries that stay.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (wanted.contains(it.key()))
            ++it;
        else
            it = m_entries.erase(it);
    }
}
