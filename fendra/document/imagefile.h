#pragma once

#include <QString>

class QImage;

namespace imagefile {

// Saves the image as PNG through the atomic save, inside `storeRoot` when one is given
// (see orvane::saveFile). The PNG is encoded in memory first: Qt's PNG writer leaks its
// buffers when the device fails under it.
bool savePng(const QString& path, const QImage& image, QString* error = nullptr,
             const QString& storeRoot = QString());

} // namespace imagefile
