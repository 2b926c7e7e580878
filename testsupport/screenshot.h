#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

namespace testsupport {

// True when the test runs on a real X server (the xcb platform), where what a user sees
// can be grabbed from the screen.
bool onRealXServer();

// Waits until the server shows `window` (a generous bound, for a loaded machine), then
// paints it and its children at once. The grab goes through the same connection to the
// server as the paint, so a grab that follows sees the window as it is now, with no wait.
bool paintForScreenshot(QWidget* window);

// Grabs the whole screen through the server and saves it as <ORVANE_SCREENSHOT_DIR>/<name>
// (the build's screenshots folder; nothing is saved when the variable is not set); returns
// the image, null when nothing could be grabbed.
QImage saveScreenshot(const QString& name);
// The same once what is on the screen has settled: events are handled until two grabs in a
// row are the same (pending repaints done, a program just started done drawing), at most
// `timeoutMs`, after which the last grab is saved all the same; null when nothing could be
// grabbed.
QImage saveSettledScreenshot(const QString& name, int timeoutMs = 10000);

// What a user sees of a window: on a real X server the whole screen, saved as
// saveScreenshot saves it; elsewhere the window's own rendering. `origin` is the global
// position of the image's top-left pixel.
struct Shot
{
    QImage image;
    QPoint origin;

    // A widget's area (in its own coordinates) in the image.
    QRect areaOf(const QWidget* widget, const QRect& local) const;
    QPoint pointOf(const QWidget* widget, const QPoint& local) const;
};
Shot shotOf(QWidget* window, const QString& name);

} // namespace testsupport
