/*
 * Supplies the canvas colours and style sheet for the dark or light look and keeps the chosen look
 * in QSettings, under fixed names that reading and writing share.
 */
#include "fendra/editor/drawingtheme.h"

#include <QFile>
#include <QSettings>

namespace drawingtheme {

namespace {

// The user's native settings store, whatever names the application object carries.
const QString kOrganization = QStringLiteral("Orvane");
const QString kApplication = QStringLiteral("Fendra");
const QString kDarkKey = QStringLiteral("modoOscuro");

} // namespace

CanvasColors canvasColors(bool dark)
{
    // The values fill CanvasColors by position, so their order must follow its fields. The grid
    // colour is translucent, letting the artboard show through.
    if (dark)
        return {QColor(13, 39, 44), QColor(240, 238, 232), QColor(255, 255, 255, 34),
                QColor(94, 154, 162), QColor(0x00, 0x95, 0x9f)};
    return {QColor(191, 220, 224), QColor(250, 246, 241), QColor(0, 0, 0, 40),
            QColor(42, 85, 92), QColor(0x00, 0x1c, 0x20)};
}

QString styleSheet(bool dark)
{
    QFile file(dark ? QStringLiteral(":/fendra/dark.qss") : QStringLiteral(":/fendra/light.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool savedDark()
{
    return QSettings(kOrganization, kApplication).value(kDarkKey, true).toBool();
}

void saveDark(bool dark)
{
    QSettings(kOrganization, kApplication).setValue(kDarkKey, dark);
}

} // namespace drawingtheme
