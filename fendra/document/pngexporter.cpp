#include "fendra/document/pngexporter.h"

#include "fendra/document/imagefile.h"
#include "fendra/document/vectordocument.h"
#include "fendra/document/vectorshape.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kMinBandRows = 64;
constexpr int kMaxBands = 8;

// Either limit can fail alone: 32767 × 32767 passes the sides but not the pixel count, while 16384
// × 8192 is exactly 134217728 pixels and passes.
bool fitsLimits(double width, double height)
{
    // Also false for NaN and infinite sides.
    return width >= 1.0 && height >= 1.0 && width <= PngExporter::kMaxSide
           && height <= PngExporter::kMaxSide && width * height <= double(PngExporter::kMaxPixels);
}

// A shape as the painting threads draw it: everything they need read beforehand on the
// GUI thread, so that they only read the shape.
struct Piece
{
    VectorShape* shape = nullptr;
    QTransform toImage; // item to image pixels
    double opacity = 1.0;
    double top = 0.0; // the rows it reaches, in image pixels
    double bottom = 0.0;
};

// The shapes that QGraphicsScene::render would paint, in its order and with its
// transform; false when the scene holds something only it knows how to paint.
bool collectPieces(VectorDocument* document, const QSize& size, std::vector<Piece>* pieces)
{
    const QRectF source = document->artboardRect();
    const double ratio = std::min(size.width() / source.width(), size.height() / source.height());
    // Built as QGraphicsScene::render builds it, so the pixels round alike.
    const QTransform toImage = QTransform().scale(ratio, ratio).translate(-source.left(), -source.top());
    const QList<QGraphicsItem*> items =
        document->scene()->items(source, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder);
    for (QGraphicsItem* item : items) {
        auto* shape = dynamic_cast<VectorShape*>(item);
        constexpr QGraphicsItem::GraphicsItemFlags kSpecial =
            QGraphicsItem::ItemClipsToShape | QGraphicsItem::ItemClipsChildrenToShape
            | QGraphicsItem::ItemIgnoresTransformations | QGraphicsItem::ItemIgnoresParentOpacity;
        if (!shape || item->parentItem() || !item->childItems().isEmpty() || item->graphicsEffect()
            || (item->flags() & kSpecial))
            return false;
        if (!item->isVisible() || item->effectiveOpacity() <= 0.0)
            continue;
        Piece piece;
        piece.shape = shape;
        piece.toImage = item->sceneTransform() * toImage;
        piece.opacity = item->effectiveOpacity();
        // Builds the outline and what comes with it here, not in the threads.
        const QRectF reach = piece.toImage.mapRect(shape->boundingRect());
        piece.top = reach.top();
        piece.bottom = reach.bottom();
        pieces->push_back(piece);
    }
    return true;
}

// The rows [top, top + rows) of `image`, painted with the pieces that reach them.
void paintBand(uchar* bits, const QImage& image, int top, int rows, const std::vector<Piece>& pieces)
{
    // Shares the image's memory: each band is a paint device of its own.
    QImage band(bits + qsizetype(top) * image.bytesPerLine(), image.width(), rows,
                image.bytesPerLine(), image.format());
    QPainter painter(&band);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QTransform shift = QTransform::fromTranslate(0, -top);
    for (const Piece& piece : pieces) {
        // A pixel's coverage reaches a little past the shape's bounds.
        if (piece.bottom < top - 1 || piece.top > top + rows + 1)
            continue;
        painter.save();
        painter.setWorldTransform(piece.toImage * shift);
        painter.setOpacity(piece.opacity);
        piece.shape->paintDetached(&painter);
        painter.restore();
    }
}

QImage render(VectorDocument* document, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    document->scene()->clearSelection();
    std::vector<Piece> pieces;
    const int bands = std::clamp(std::min(QThread::idealThreadCount(), size.height() / kMinBandRows),
                                 1, kMaxBands);
    if (bands < 2 || !collectPieces(document, size, &pieces)) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        document->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)),
                                  document->artboardRect(), Qt::KeepAspectRatio);
        painter.end();
        return image;
    }
    // Bands of rows in threads of their own; shapes paint without touching what they keep.
    std::vector<std::thread> threads;
    uchar* bits = image.bits();
    int top = 0;
    for (int b = 0; b < bands; ++b) {
        const int rows = (size.height() - top) / (bands - b);
        threads.emplace_back(paintBand, bits, std::cref(image), top, rows, std::cref(pieces));
        top += rows;
    }
    for (std::thread& thread : threads)
        thread.join();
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
