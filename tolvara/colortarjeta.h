#pragma once

#include <QString>

namespace tolvara {

// WCAG 2.0 contrast ratio of an opaque colour against white.
double contrasteContraBlanco(const QString& color);

// The text colour of an app card: the app's colour, darkened (QColor::darker(115)) at most
// eight times until it reads on white with a contrast of at least 4.5. "#rrggbb".
QString colorTextoTarjeta(const QString& color);

} // namespace tolvara
