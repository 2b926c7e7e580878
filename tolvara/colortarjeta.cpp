/*
 * Measures how well a colour reads on white, from its linearised and weighted sRGB channels, and
 * darkens it step by step until the contrast suffices.
 */
#include "colortarjeta.h"

#include <QColor>

#include <cmath>

namespace tolvara {

namespace {

double lineal(double v)
{
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double contraste(const QColor& color)
{
    const double luminancia = 0.2126 * lineal(color.redF()) + 0.7152 * lineal(color.greenF())
                              + 0.0722 * lineal(color.blueF());
    // White has luminance 1, hence the 1.05: black gives 1.05 / 0.05 = 21, white itself 1.
    return 1.05 / (luminancia + 0.05);
}

} // namespace

double contrasteContraBlanco(const QString& color)
{
    return contraste(QColor(color));
}

QString colorTextoTarjeta(const QString& color)
{
    QColor actual(color);
    for (int i = 0; i < 8; ++i) {
        if (contraste(actual) >= 4.5)
            break;
        actual = actual.darker(115);
    }
    return actual.name();
}

} // namespace tolvara
