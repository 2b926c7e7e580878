#include "screenshot.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace testsupport {

bool onRealXServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QImage saveScreenshot(const QString& name)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    const QImage image = screen->grabWindow(0).toImage();
    // Only the X-server checks name a folder for their screenshots; other runs keep them.
    const QString folder = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty() && !image.isNull() && QDir().mkpath(folder))
        image.save(folder + QLatin1Char('/') + name);
    return image;
}

} // namespace testsupport
