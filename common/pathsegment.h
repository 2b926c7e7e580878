#pragma once

#include <QString>

namespace orvane {

// An id that names a file or folder must be one path segment: not empty, neither "." nor
// "..", and no separator. Both "/" and "\\" count, since either leaves a folder on Windows.
bool isSinglePathSegment(const QString& name);

} // namespace orvane
