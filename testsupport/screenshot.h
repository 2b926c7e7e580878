#pragma once

#include <QImage>
#include <QString>

namespace testsupport {

// True when the test runs on a real X server (the xcb platform), where what a user sees
// can be grabbed from the screen.
bool onRealXServer();

// Grabs the whole screen through the server and saves it as <ORVANE_SCREENSHOT_DIR>/<name>
// (the build's screenshots folder; nothing is saved when the variable is not set); returns
// the image, null when nothing could be grabbed.
QImage saveScreenshot(const QString& name);

} // namespace testsupport
