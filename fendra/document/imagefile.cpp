#include "fendra/document/imagefile.h"

#include "common/savefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

namespace imagefile {

bool savePng(const QString& path, const QImage& image, QString* error, const QString& storeRoot)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        if (error)
            *error = QCoreApplication::translate("imagefile", "No se pudo codificar la imagen PNG.");
        return false;
    }
    buffer.close();
    return orvane::saveFile(path, bytes, error, storeRoot);
}

} // namespace imagefile
