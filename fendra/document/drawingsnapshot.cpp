/*
 * Builds, compares and walks snapshots of a drawing that share unchanged parts with an earlier
 * one. take looks for earlier runs by the address of their bytes and copies references to them,
 * gathering the other shapes into new runs. Because reuse can leave runs of different lengths, two
 * equal drawings may be cut differently, and operator== therefore compares shape by shape where
 * runs are not shared.
 */
#include "fendra/document/drawingsnapshot.h"

#include "fendra/document/vectorshape.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Shapes per run: a one-shape edit writes one run of this many references anew.
constexpr qsizetype kRunLength = 256;

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.constData() == b.constData() ? a.size() == b.size() : a == b;
}

// Whether the shapes from `first` on still hand out the very bytes of `run`.
bool holdsRun(const QList<QByteArray>& shapes, qsizetype first, const QList<QByteArray>& run)
{
    if (first + run.size() > shapes.size())
        return false;
    for (qsizetype k = 0; k < run.size(); ++k) {
        const QByteArray& now = shapes.at(first + k);
        if (now.constData() != run.at(k).constData() || now.size() != run.at(k).size())
            return false;
    }
    return true;
}

} // namespace

DrawingSnapshot::DrawingSnapshot() = default;

DrawingSnapshot DrawingSnapshot::take(const QJsonObject& settings,
                                      const QList<VectorShape*>& list,
                                      const DrawingSnapshot& previous)
{
    DrawingSnapshot out;
    out.m_settings = QJsonDocument(settings).toJson(QJsonDocument::Compact);
    // Equal text is swapped for the earlier array, so both snapshots hold one copy.
    if (out.m_settings == previous.m_settings)
        out.m_settings = previous.m_settings;

    QList<QByteArray> shapes;
    shapes.reserve(list.size());
    for (const VectorShape* shape : list)
        shapes.append(shape->snapshot());
    out.m_shapeCount = shapes.size();

    // Each earlier run by the bytes of its first shape; runs are never empty.
    QHash<const char*, qsizetype> starts;
    // The key is the address, not the text. `previous` keeps its arrays alive meanwhile, so an
    // address found here cannot belong to newer bytes.
    starts.reserve(previous.m_runs.size());
    for (qsizetype r = 0; r < previous.m_runs.size(); ++r)
        starts.insert(previous.m_runs.at(r).constFirst().constData(), r);

    Run fresh;
    const auto flush = [&] {
        if (fresh.isEmpty())
            return;
        fresh.squeeze();
        out.m_runs.append(std::move(fresh));
        fresh = Run();
    };
    // With 600 shapes in runs of 256, 256 and 88, an edit of shape 300 fails holdsRun for the
    // second run alone: the first is reused, 256 references are gathered anew, and the third is
    // found again at index 512.
    for (qsizetype i = 0; i < shapes.size();) {
        const auto start = starts.constFind(shapes.at(i).constData());
        if (start != starts.cend() && holdsRun(shapes, i, previous.m_runs.at(*start))) {
            // The shapes gathered so far lie below this run, so they must go in first to keep the
            // order.
            flush();
            out.m_runs.append(previous.m_runs.at(*start));
            i += out.m_runs.constLast().size();
            continue;
        }
        if (fresh.isEmpty())
            fresh.reserve(kRunLength);
        fresh.append(shapes.at(i));
        ++i;
        if (fresh.size() == kRunLength)
            flush();
    }
    flush();
    return out;
}

bool DrawingSnapshot::operator==(const DrawingSnapshot& other) const
{
    // Equal counts also mean that the walk below reaches the end of both sides together.
    if (m_shapeCount != other.m_shapeCount || m_settings != other.m_settings)
        return false;
    // Both walk their shapes in order; a run both hold is passed over whole.
    qsizetype ra = 0, ka = 0, rb = 0, kb = 0;
    while (ra < m_runs.size() && rb < other.m_runs.size()) {
        const Run& a = m_runs.at(ra);
        const Run& b = other.m_runs.at(rb);
        // Whole runs can be skipped when both sides stand at a run's start; otherwise the shapes
        // would be paired out of step.
        if (ka == 0 && kb == 0 && a.constData() == b.constData() && a.size() == b.size()) {
            ++ra;
            ++rb;
            continue;
        }
        if (!sameBytes(a.at(ka), b.at(kb)))
            return false;
        if (++ka == a.size()) {
            ++ra;
            ka = 0;
        }
        if (++kb == b.size()) {
            ++rb;
            kb = 0;
        }
    }
    return true;
}

// Visits the shapes in the order take received them; the references stay owned by the snapshot.
void DrawingSnapshot::forEachShape(const std::function<void(const QByteArray&)>& visit) const
{
    for (const Run& run : m_runs) {
        for (const QByteArray& bytes : run)
            visit(bytes);
    }
}
