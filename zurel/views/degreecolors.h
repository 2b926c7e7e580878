#pragma once

#include <QColor>

#include <array>

// The colours of chord degrees I to VII: the arrangement's chord blocks and the piano roll's
// chord tint.
extern const std::array<QColor, 7> kDegreeColors;

// The colour of a degree; degrees outside 1 to 7 (a file may hold any number) wrap around
// instead of reading past the table.
QColor degreeColor(int degree);
