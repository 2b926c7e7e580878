/*
 * Asks the user for an image file and decodes it, reporting a failure in a message box before
 * handing back the null image.
 */
#include "fendra/document/referenceimageloader.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace ReferenceImageLoader {

QImage loadWithDialog(QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(
        parent, QCoreApplication::translate("ReferenceImageLoader", "Importar imagen de referencia"),
        QString(), QCoreApplication::translate("ReferenceImageLoader", "Imágenes (*.png *.jpg *.jpeg)"));
    // A cancelled dialog gives an empty path; returning here keeps it from reaching the warning,
    // which is for files that fail to load.
    if (path.isEmpty())
        return QImage();
    QImage image(path);
    if (image.isNull()) {
        QMessageBox::warning(parent, QStringLiteral("Fendra"),
                             QCoreApplication::translate("ReferenceImageLoader",
                                                         "No se pudo abrir la imagen."),
                             QMessageBox::Ok);
    }
    return image;
}

} // namespace ReferenceImageLoader
