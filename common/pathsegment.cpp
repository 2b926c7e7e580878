/*
 * Judges the name by its text alone, without looking at the disk or normalising it.
 */
#include "common/pathsegment.h"

namespace orvane {

bool isSinglePathSegment(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace orvane
