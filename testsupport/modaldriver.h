#pragma once

#include <functional>

class QWidget;

namespace testsupport {

// Drives a modal dialog that the code under test opens with exec(): call this first, then
// the code; `act` runs on the dialog from inside its own event loop once it is shown
// (checked every 10 ms, for at most `timeoutMs`). Returns nothing; a test checks that
// `act` ran, for example with a flag it sets.
void whenModalShown(std::function<void(QWidget* dialog)> act, int timeoutMs = 5000);

// The same for a popup (a menu opened by the code under test).
void whenPopupShown(std::function<void(QWidget* popup)> act, int timeoutMs = 5000);

} // namespace testsupport
