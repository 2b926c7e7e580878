#pragma once

class QComboBox;
class QString;
class QWidget;

// Keyboard input as a user gives it, for what QTest's own helpers cannot do.
namespace testsupport {

// Types `text` into the widget key by key. QTest::keyClicks takes only ASCII (it stops the
// test on "ó"); a character beyond it comes as a key event that carries the character, as
// a keyboard layout or an input method sends it.
void typeText(QWidget* widget, const QString& text);

// Makes entry `index` of a closed combo box current from the keyboard: the box takes the
// focus, Home goes to the first entry, Down moves on (over disabled entries, as Qt does).
// False when the box never gets there.
bool chooseComboEntry(QComboBox* combo, int index);

} // namespace testsupport
