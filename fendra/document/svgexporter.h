#pragma once

#include <QString>

class VectorDocument;

// The drawing as a standalone SVG file: one path element per shape, gradients and drop
// shadows as definitions; no background and no reference image.
namespace SvgExporter {

// Written through an atomic save; on failure the old file stays and `error` says why.
bool exportToFile(const VectorDocument* document, const QString& path, QString* error = nullptr);

} // namespace SvgExporter
