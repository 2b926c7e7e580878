#pragma once

#include <QColor>
#include <QString>

#include <memory>

// What the next colour dialog was shown with.
struct ColorDialogSeen
{
    bool shown = false;
    QString title;
    QColor initial; // the dialog's current colour when it came up
};

// Answers the next modal QColorDialog: picks `choice` and accepts, or cancels when
// `choice` is invalid. Call before the code that opens the dialog.
std::shared_ptr<ColorDialogSeen> answerColorDialog(const QColor& choice);
