#include "fendra/editor/colorbutton.h"

#include <QColor>
#include <QPushButton>

namespace colorbutton {

void setColor(QPushButton* button, const QColor& color)
{
    button->setObjectName(QStringLiteral("btn_color"));
    // No border colour here: a button's own sheet outranks the theme's, which gives it.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border-style: solid; "
                                         "border-width: 1px; margin: 2px; }"
                                         "QPushButton:focus { border-width: 3px; margin: 0px; "
                                         "outline: none; }")
                              .arg(color.name()));
}

} // namespace colorbutton
