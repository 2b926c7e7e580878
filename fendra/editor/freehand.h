#pragma once

#include "fendra/document/anchorpoint.h"

#include <QList>
#include <QPointF>

// The pencil's stroke fitting, as pure functions.
namespace freehand {

// Ramer-Douglas-Peucker between points[first] and points[last]: sets keep[i] for every
// point in between that survives at tolerance `epsilon` (scene units). The caller sets the
// flags of the two ends. Of several equally far points the earliest wins; ends that
// coincide measure the distance to that point instead of to a line.
void rdp(const QList<QPointF>& points, int first, int last, double epsilon, QList<bool>& keep);

// The points whose flags rdp() leaves set, ends included, in stroke order.
QList<QPointF> simplify(const QList<QPointF>& points, double epsilon);

// Smooth anchors through the points, handles from the uniform Catmull-Rom spline through
// them: neighbours wrap on a closed stroke and clamp at the ends of an open one, whose
// outer handles are zero.
QList<AnchorPoint> catmullRomAnchors(const QList<QPointF>& points, bool closed);

} // namespace freehand
