#include "fendra/document/imagefile.h"

#include "common/savefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

namespace {

// Qt maps a PNG quality q to zlib level (100 - q) * 9 / 91: 40 gives level 5, a few percent
// larger than the default level 6 and far quicker to write.
constexpr int kPngQuality = 40;

} // namespace

namespace imagefile {

bool savePng(const QString& path, const QImage& image, QString* error, const QString& storeRoot)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", kPngQuality)) {
        if (error)
            *error = QCoreApplication::translate("imagefile", "No se pudo codificar la imagen PNG.");
        return false;
    }
    buffer.close();
    return orvane::saveFile(path, bytes, error, storeRoot);
}

} // namespace imagefile
