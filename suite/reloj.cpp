/*
 * Answers the current time from a replaceable function held in one static, which ahora looks up
 * again on each call.
 */
#include "reloj.h"

namespace murcano::reloj {

namespace {

std::function<QDateTime()>& relojDePruebas()
{
    static std::function<QDateTime()> reloj;
    return reloj;
}

} // namespace

QDateTime ahora()
{
    const auto& reloj = relojDePruebas();
    return reloj ? reloj() : QDateTime::currentDateTime();
}

void fijarParaPruebas(std::function<QDateTime()> reloj)
{
    relojDePruebas() = std::move(reloj);
}

} // namespace murcano::reloj
