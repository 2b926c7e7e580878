#include "tamanosimbolo.h"

#include <QChar>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

constexpr double kAnchoObjetivoPx = 20.0;
constexpr double kAltoMaximoSimboloPx = 16.0;
constexpr double kLlenadoMinimo = 0.95;
constexpr double kMinimoSimboloPx = 11.0;
constexpr double kMinimoSiglaPx = 10.0;
constexpr double kMaximoPx = 40.0;

} // namespace

std::optional<int> tamanoSimbolo(int letrasODigitos, double anchoTintaPx, double altoTintaPx,
                                 double tamanoActualPx)
{
    // Written so that a NaN measurement counts as unmeasurable.
    if (!(anchoTintaPx >= 1.0) || !(altoTintaPx >= 1.0))
        return std::nullopt;

    double k = kAnchoObjetivoPx / anchoTintaPx;
    double minimo = kMinimoSiglaPx;
    if (letrasODigitos < 2) {
        k = std::min(k, kAltoMaximoSimboloPx / altoTintaPx);
        if (k < 1.0 && altoTintaPx >= kLlenadoMinimo * tamanoActualPx)
            return std::nullopt;
        minimo = kMinimoSimboloPx;
    } else {
        // Words and abbreviations are only ever shrunk by the scale.
        k = std::min(k, 1.0);
    }

    // Bounded in double before the conversion, so no size can overflow the int.
    double tamano = std::floor(k * tamanoActualPx + 0.5);
    if (!(tamano >= minimo))
        tamano = minimo;
    if (tamano > kMaximoPx)
        tamano = kMaximoPx;
    return static_cast<int>(tamano);
}

bool esTamanoActual(int tamanoPx, double tamanoActualPx)
{
    return tamanoPx == std::floor(tamanoActualPx + 0.5);
}

int contarLetrasODigitos(QStringView texto)
{
    int cuenta = 0;
    for (const QChar c : texto) {
        if (c.isLetter() || c.isDigit())
            ++cuenta;
    }
    return cuenta;
}

} // namespace orvane
