/*
 * Lets the user pick a picture through the file chooser and decodes it, warning when that fails.
 */
#include "fendra/document/referenceimageloader.h"

#include "dialogs/filechooser.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace ReferenceImageLoader {

QImage loadWithDialog(QWidget* parent)
{
    const QString path = orvane::chooseOpenFile(
        parent, QCoreApplication::translate("ReferenceImageLoader", "Importar imagen de referencia"),
        QCoreApplication::translate("ReferenceImageLoader", "Imágenes (*.png *.jpg *.jpeg)"));
    // Cancelling is not an error, so no message appears.
    if (path.isEmpty())
        return QImage();
    QImage image(path);
    if (image.isNull()) {
        QMessageBox::warning(parent, QStringLiteral("Fendra"),
                             QCoreApplication::translate("ReferenceImageLoader",
                                                         "No se pudo abrir la imagen."),
                             QMessageBox::Ok);
    }
    // Still null after the warning, so callers need just one isNull check for both cancelling and
    // failure.
    return image;
}

} // namespace ReferenceImageLoader
