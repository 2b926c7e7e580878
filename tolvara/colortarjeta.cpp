/*
 * Darkens a colour stepwise until it contrasts enough with white, whose relative luminance is the
 * 1.0 passed below.
 */
#include "colortarjeta.h"

#include "common/contrast.h"

#include <QColor>

namespace tolvara {

namespace {

double contraste(const QColor& color)
{
    return orvane::contrastRatio(
        orvane::relativeLuminance(color.redF(), color.greenF(), color.blueF()), 1.0);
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
        // Divides the HSV value by 1.15; white (contrast 1) passes after six steps, near grey 110.
        actual = actual.darker(115);
    }
    return actual.name();
}

} // namespace tolvara
