#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace panelslot {

// A glyph button slot as the toolbar groups and the tool selector share it: a widget
// named "slot_btn" holding a 30 x 30 "btn_toolbar" tool button with the glyph (tool tip =
// caption) above a "lbl_toolbar" caption at least the given width, as wide as its text in
// the style sheet's font. The style sheets and the glyph-size utility find the parts by
// these names.
QWidget* makeSlot(const QString& glyph, const QString& caption, int captionWidth,
                  QToolButton** button);

} // namespace panelslot
