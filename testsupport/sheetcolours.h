#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace testsupport {

// The declarations of a style sheet's rule whose selector is written exactly `selector`,
// "property: value;" as written (comments left out); empty when the sheet has no such rule.
QString sheetRule(const QString& sheet, const QString& selector);

// One property's value in that rule; empty when the rule does not set it.
QString sheetValue(const QString& sheet, const QString& selector, const QString& property);

// The colours a value names: "#rrggbb", "rgba(r, g, b, a)" and "transparent", each stop
// of a gradient.
QList<QColor> coloursIn(const QString& value);

// The weakest WCAG contrast of a sheet's foreground colour over its background, each
// written "selector|property": every colour of either (each stop of a gradient), the
// foreground laid over the background with its alpha, a background with alpha laid over
// the one colour of `beneath` (empty when the background is opaque). 0 when a side names
// no colour or a background with alpha has nothing beneath; `weakest` gets the pair.
double lowestContrast(const QString& sheet, const QString& foreground, const QString& background,
                      const QString& beneath, QString* weakest);

} // namespace testsupport
