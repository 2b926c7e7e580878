/*
 * Repeats a modal question until the work is stored, given up or kept, and turns the outcome into
 * one bool.
 */
#include "dialogs/savequestion.h"

#include <QMessageBox>

namespace orvane {

bool askToSaveOrDiscard(QWidget* parent, const QString& title, const QString& text,
                        const std::function<bool()>& save, const std::function<bool()>& hasStore)
{
    for (;;) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            parent, title, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
            QMessageBox::Save);
        if (answer == QMessageBox::Discard)
            return true;
        // Closing the box with Escape counts as Cancel, so it lands here and the work stays.
        if (answer != QMessageBox::Save)
            return false;
        if (save())
            return true;
        // Asked after a failed save, since that save may have changed the answer.
        if (!hasStore())
            return false;
    }
}

} // namespace orvane
