#pragma once

class QColor;
class QPushButton;

namespace colorbutton {

// Makes `button` show `color` (opaque: a translucent colour shows without its alpha) inside
// a 1 px edge. While it has the keyboard focus a 3 px ring takes the place of the edge and
// of a 2 px margin, so the colour keeps its place. The theme names the colours of both, by
// the object name "btn_color".
void setColor(QPushButton* button, const QColor& color);

} // namespace colorbutton
