#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class VectorDocument;

// The artboard rendered into a transparent image. Rendering clears the scene's selection,
// so nothing is drawn selected (and nothing stays selected in the editor).
namespace PngExporter {

// The largest image the export renders: beyond it the image could not be allocated.
constexpr qint64 kMaxPixels = qint64(1) << 27;
constexpr int kMaxSide = 32767;

// The artboard fitted into `box`, each side at least 1; a null image when too large.
QImage renderImage(VectorDocument* document, const QSize& box);

// The artboard at a whole scale of 1 to 8, saved as PNG through an atomic save.
bool exportToFile(VectorDocument* document, const QString& path, int scale,
                  QString* error = nullptr);

} // namespace PngExporter
