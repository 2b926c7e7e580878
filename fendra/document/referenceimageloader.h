#pragma once

#include <QImage>

class QWidget;

namespace ReferenceImageLoader {

// Asks for a PNG or JPEG image; a null image when cancelled or unreadable (the latter
// after a warning).
QImage loadWithDialog(QWidget* parent);

} // namespace ReferenceImageLoader
