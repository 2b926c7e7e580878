/*
 * Resizes the text of matching tool buttons when a window is shown. The filter reacts to the Show
 * event of a window and igualarSimbolos walks its descendants; for an accepted button the ink is
 * measured, tamanoSimbolo picks a size and the button's own style sheet is rewritten. Measuring
 * has to come first, since the new size is worked out from the font in use.
 */
#include "igualadorsimbolos.h"

#include "glyphs/tamanosimbolo.h"

#include <QEvent>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <cstdio>
#include <optional>

namespace orvane {

namespace {

bool esBotonSimbolo(const QToolButton& boton)
{
    const QString nombre = boton.objectName();
    return nombre == QLatin1String("btn_toolbar") || nombre == QLatin1String("btn_sigla");
}

double tamanoFuentePx(const QFont& fuente)
{
    // pixelSize() is -1 for a font set in points.
    if (fuente.pixelSize() > 0)
        return fuente.pixelSize();
    // A font given in points: use the pixel size it resolves to on this screen.
    return QFontInfo(fuente).pixelSize();
}

QString conTamano(QString hoja, int tamanoPx)
{
    // Matches sizes in px, with or without the final semicolon; a size in another unit stays in
    // the sheet.
    static const QRegularExpression kTamano(
        QStringLiteral(R"(font-size\s*:\s*[0-9.]+px\s*;?)"));
    // Drop every earlier declaration so showing a window again replaces the size.
    hoja.remove(kTamano);
    hoja += QStringLiteral(" font-size: %1px;").arg(tamanoPx);
    return hoja;
}

void igualarBoton(QToolButton& boton, bool diagnostico)
{
    const QString texto = boton.text().trimmed();
    if (texto.isEmpty() || !boton.icon().isNull())
        return;
    const int letrasODigitos = contarLetrasODigitos(texto);

    // Style sheet fonts arrive with polishing; without this the ink could be measured in the wrong
    // font.
    boton.ensurePolished();
    const QFont fuente = boton.font();
    const double tamanoActualPx = tamanoFuentePx(fuente);
    const QRectF tinta = QFontMetricsF(fuente).tightBoundingRect(texto);

    const std::optional<int> tamanoPx =
        tamanoSimbolo(letrasODigitos, tinta.width(), tinta.height(), tamanoActualPx);
    if (!tamanoPx)
        return;

    if (diagnostico) {
        std::fprintf(stderr, "simbolo \"%s\" tinta %.0fx%.0f a %.0fpx -> %dpx\n",
                     texto.toUtf8().constData(), tinta.width(), tinta.height(),
                     tamanoActualPx, *tamanoPx);
    }

    // Setting a sheet makes Qt restyle the button, which an unchanged size does not need.
    if (esTamanoActual(*tamanoPx, tamanoActualPx))
        return;
    boton.setStyleSheet(conTamano(boton.styleSheet(), *tamanoPx));
}

} // namespace

void igualarSimbolos(QWidget* root)
{
    Q_ASSERT(root);
    if (!root)
        return;
    const bool diagnostico = qEnvironmentVariableIsSet("ORVA_SIMBOLOS");
    // The search covers all levels below root but not root itself.
    const QList<QToolButton*> botones = root->findChildren<QToolButton*>();
    for (QToolButton* boton : botones) {
        if (esBotonSimbolo(*boton))
            igualarBoton(*boton, diagnostico);
    }
}

IgualadorSimbolos::IgualadorSimbolos(QObject* parent)
    : QObject(parent)
{
}

IgualadorSimbolos::~IgualadorSimbolos() = default;

bool IgualadorSimbolos::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes here (the playback tick included), so
    // the cheap type test comes first.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Child widgets get Show events too, and their window already covers them.
    if (widget->isWindow())
        igualarSimbolos(widget);
    return false;
}

} // namespace orvane
