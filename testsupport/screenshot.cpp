/*
 * Paints windows and grabs what they show, from the screen under xcb and from the widget's own
 * rendering elsewhere. A Shot carries its image's origin, so the same widget coordinates work for
 * both kinds.
 */
#include "screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace testsupport {

bool onRealXServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool paintForScreenshot(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window, 30000))
        return false;
    // Posted layouts, polishes and scene changes first; then one paint that reaches the
    // server before this returns.
    QCoreApplication::sendPostedEvents();
    // update() would only post a paint event, and a grab right after could still show the old
    // window.
    window->repaint();
    return true;
}

namespace {

QImage grabScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

QImage save(const QImage& image, const QString& name)
{
    // Only the X-server checks name a folder for their screenshots; other runs keep them.
    const QString folder = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    // A failed or skipped save does not reach the caller, who gets the image either way.
    if (!folder.isEmpty() && !image.isNull() && QDir().mkpath(folder))
        image.save(folder + QLatin1Char('/') + name);
    return image;
}

} // namespace

QImage saveScreenshot(const QString& name)
{
    return save(grabScreen(), name);
}

QImage saveSettledScreenshot(const QString& name, int timeoutMs)
{
    QImage last;
    (void)QTest::qWaitFor(
        [&last] {
            const QImage now = grabScreen();
            // The first grab meets a null image and cannot match, so settling takes at least two;
            // null grabs never settle and run to the timeout.
            const bool settled = !now.isNull() && now == last;
            last = now;
            return settled;
        },
        timeoutMs);
    return save(last, name);
}

QRect Shot::areaOf(const QWidget* widget, const QRect& local) const
{
    return QRect(pointOf(widget, local.topLeft()), local.size());
}

QPoint Shot::pointOf(const QWidget* widget, const QPoint& local) const
{
    // A point at global (140, 90) in an image with origin (100, 50) is pixel (40, 40).
    return widget->mapToGlobal(local) - origin;
}

Shot shotOf(QWidget* window, const QString& name)
{
    if (onRealXServer())
        return {saveScreenshot(name), QPoint(0, 0)};
    return {window->grab().toImage(), window->mapToGlobal(QPoint(0, 0))};
}

} // namespace testsupport
