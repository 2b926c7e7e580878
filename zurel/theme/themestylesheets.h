#pragma once

#include <QString>

// The two application-wide style sheets: the same selectors in the same order, with the
// colours of each theme.
namespace themestylesheets {

QString light();
QString dark();

} // namespace themestylesheets
