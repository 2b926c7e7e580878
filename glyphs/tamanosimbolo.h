#pragma once

#include <QStringView>

#include <optional>

namespace orvane {

// Font size in px that brings a glyph's ink to about 20 px wide (a symbol at most
// 16 px high), from its ink measured at the current size. Nothing when the button
// is to be skipped without a new size: no measurable ink (under 1 px), or a single
// glyph that would shrink although its ink already fills 95 % of the font size.
// A result equal to the current size still counts as computed.
std::optional<int> tamanoSimbolo(int letrasODigitos, double anchoTintaPx, double altoTintaPx,
                                 double tamanoActualPx);

// True when the computed size is the current one once that is rounded to whole px,
// so the button needs no new style sheet.
bool esTamanoActual(int tamanoPx, double tamanoActualPx);

// UTF-16 units of the text that are letters or decimal digits; half of a surrogate
// pair is neither.
int contarLetrasODigitos(QStringView texto);

} // namespace orvane
