#pragma once

#include <QDateTime>

#include <functional>

// The suite library's "now": the local time, unless a test has set its own clock.
namespace murcano::reloj {

QDateTime ahora();

// An empty function brings back the system clock.
void fijarParaPruebas(std::function<QDateTime()> reloj);

} // namespace murcano::reloj
