/*
 * Sends keys to a widget one event at a time through QTest, and leaves the moves inside a combo
 * box to the box's own key handling.
 */
#include "keyboardinput.h"

#include <QComboBox>
#include <QString>
#include <QTest>

namespace testsupport {

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar character : text) {
        if (character.unicode() < 128)
            QTest::keyClick(widget, char(character.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                                Qt::NoModifier);
    }
}

bool chooseComboEntry(QComboBox* combo, int index)
{
    if (!combo || index < 0 || index >= combo->count())
        return false;
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_Home);
    // Down skips disabled entries, so a disabled target is never met; the step limit then ends the
    // loop.
    for (int step = 0; combo->currentIndex() != index && step < combo->count(); ++step)
        QTest::keyClick(combo, Qt::Key_Down);
    return combo->currentIndex() == index;
}

} // namespace testsupport
