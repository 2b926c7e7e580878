/*
 * Registers a handler that answers a modal colour dialog and records what it showed; caller and
 * handler share the record, since it is filled after this function has returned.
 */
#include "colordialoganswer.h"

#include "testsupport/modaldriver.h"

#include <QColorDialog>

std::shared_ptr<ColorDialogSeen> answerColorDialog(const QColor& choice)
{
    auto seen = std::make_shared<ColorDialogSeen>();
    testsupport::whenModalShown([seen, choice](QWidget* widget) {
        auto* dialog = qobject_cast<QColorDialog*>(widget);
        if (!dialog) {
            // Another kind of dialog is closed, and `shown` stays false.
            widget->close();
            return;
        }
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->initial = dialog->currentColor();
        if (choice.isValid()) {
            dialog->setCurrentColor(choice);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    return seen;
}
