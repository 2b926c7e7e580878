#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace testsupport {

// Drives a modal dialog that the code under test opens with exec(): call this first, then
// the code; `act` runs on the dialog from inside its own event loop once it is shown.
// Drivers answer dialogs in the order they were set up, one dialog each. A driver waits
// until the test function that set it up ends; with `timeoutMs` above 0 it gives up after
// that long (for a dialog that should not appear at all). A test checks that `act` ran,
// for example with a flag it sets.
void whenModalShown(std::function<void(QWidget* dialog)> act, int timeoutMs = 0);

// Runs `code` with one more driver waiting, which rejects the dialog it gets; true when it
// got one. For checking that a step opens no dialog: the driver is gone afterwards.
bool modalShownDuring(const std::function<void()>& code);

// The same for a popup (a menu opened by the code under test).
void whenPopupShown(std::function<void(QWidget* popup)> act, int timeoutMs = 0);
// The entry of a menu with exactly that text, or null.
QAction* menuEntry(const QMenu* menu, const QString& text);

// Fails the running test, naming the dialog's title and text, when a modal dialog stays
// open for a few seconds with no driver waiting for it, and closes it so the test ends
// instead of waiting for Qt Test's time-out. Every widget test binary turns it on at start.
void failOnUnansweredDialogs();

// What a dialog says, for failure messages: its title and its text or label.
QString describeDialog(const QWidget* dialog);

} // namespace testsupport
