/*
 * Renders the artboard into an image, either fitted to a box or at a whole scale and saved to a
 * file. Both ways work out the size as doubles, have fitsLimits check it, and only then cast to
 * int and call render. A null image from render means failure, which exportToFile turns into a
 * message.
 */
#include "fendra/document/pngexporter.h"

#include "fendra/document/imagefile.h"
#include "fendra/document/vectordocument.h"


#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Either limit can fail alone: 32767 × 32767 passes the sides but not the pixel count, while 16384
// × 8192 is exactly 134217728 pixels and passes.
bool fitsLimits(double width, double height)
{
    // Also false for NaN and infinite sides.
    return width >= 1.0 && height >= 1.0 && width <= PngExporter::kMaxSide
           && height <= PngExporter::kMaxSide && width * height <= double(PngExporter::kMaxPixels);
}

QImage render(VectorDocument* document, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    document->scene()->clearSelection();
    document->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)),
                              document->artboardRect(), Qt::KeepAspectRatio);
    painter.end();
    return image;
}

QString tooLargeMessage(double width, double height)
{
    return QCoreApplication::translate("PngExporter",
                                       "La imagen de %1 × %2 píxeles es demasiado grande para "
                                       "exportarla. Elija una escala menor.")
        .arg(QString::number(width, 'f', 0), QString::number(height, 'f', 0));
}

} // namespace

namespace PngExporter {

QImage renderImage(VectorDocument* document, const QSize& box)
{
    if (!document)
        return QImage();
    const QSizeF fitted = document->artboardSize().scaled(QSizeF(box), Qt::KeepAspectRatio);
    // An artboard of 1000 × 2 in a box of 100 × 100 fits as 100 × 0.2; the height rounds to 0 and
    // is raised to 1.
    const double width = std::max(1.0, std::round(fitted.width()));
    const double height = std::max(1.0, std::round(fitted.height()));
    if (!fitsLimits(width, height))
        return QImage();
    return render(document, QSize(int(width), int(height)));
}

bool exportToFile(VectorDocument* document, const QString& path, int scale, QString* error)
{
    if (!document)
        return false;
    const int factor = std::clamp(scale, 1, 8);
    const QSizeF artboard = document->artboardSize();
    // Rounded before scaling, so the result is a multiple of the size at scale 1: 100.4 at scale 3
    // gives 300, not 301.
    const double width = std::round(artboard.width()) * factor;
    const double height = std::round(artboard.height()) * factor;
    if (!fitsLimits(width, height)) {
        if (error)
            *error = tooLargeMessage(width, height);
        return false;
    }
    const QImage image = render(document, QSize(int(width), int(height)));
    // Allocation can still fail within the limits.
    if (image.isNull()) {
        if (error)
            *error = tooLargeMessage(width, height);
        return false;
    }
    return imagefile::savePng(path, image, error);
}

} // namespace PngExporter
