/*
 * Reads colours out of style sheet text and finds the least readable pair. lowestContrast splits
 * each "selector|property", looks up the rule and then the value, and turns the value into colours
 * that are blended before they are measured.
 */
#include "sheetcolours.h"

#include "pixelcontrast.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace testsupport {

namespace {

QList<QColor> coloursAt(const QString& sheet, const QString& where)
{
    return coloursIn(sheetValue(sheet, where.section(QLatin1Char('|'), 0, 0),
                                where.section(QLatin1Char('|'), 1)));
}

} // namespace

QString sheetRule(const QString& sheet, const QString& selector)
{
    static const QRegularExpression comment(QStringLiteral(R"(/\*.*?\*/)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Comments go first, because one standing before a rule would otherwise become part of its
    // selector text.
    const QString plain = QString(sheet).remove(comment);
    for (const QString& text : plain.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        const int open = text.indexOf(QLatin1Char('{'));
        // The whole selector has to match, so "QLabel" does not find a rule for "QLabel,
        // QPushButton"; of several equal rules the first wins.
        if (open >= 0 && text.left(open).trimmed() == selector)
            return text.mid(open + 1).trimmed();
    }
    return QString();
}

QString sheetValue(const QString& sheet, const QString& selector, const QString& property)
{
    for (const QString& item : sheetRule(sheet, selector).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int colon = item.indexOf(QLatin1Char(':'));
        // Comparing the full name keeps "color" from matching "border-color". Only the first colon
        // splits, so a value such as url(:/a.png) stays whole.
        if (colon > 0 && item.left(colon).trimmed() == property)
            return item.mid(colon + 1).trimmed();
    }
    return QString();
}

QList<QColor> coloursIn(const QString& value)
{
    QList<QColor> found;
    // The rgba form needs a comma and one space between its numbers; other spellings are passed
    // over.
    static const QRegularExpression pattern(
        QStringLiteral(R"(#([0-9A-Fa-f]{6})|rgba\((\d+), (\d+), (\d+), ([\d.]+)\)|transparent)"));
    for (auto match = pattern.globalMatch(value); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        if (next.hasCaptured(1)) {
            found.append(QColor(QLatin1Char('#') + next.captured(1)));
        } else if (!next.hasCaptured(2)) {
            // Neither group captured means the word "transparent" matched, kept as a colour with
            // alpha 0.
            found.append(QColor(0, 0, 0, 0));
        } else {
            QColor color(next.captured(2).toInt(), next.captured(3).toInt(), next.captured(4).toInt());
            color.setAlphaF(next.captured(5).toFloat());
            found.append(color);
        }
    }
    return found;
}

double lowestContrast(const QString& sheet, const QString& foreground, const QString& background,
                      const QString& beneath, QString* weakest)
{
    const QList<QColor> fronts = coloursAt(sheet, foreground);
    const QList<QColor> backs = coloursAt(sheet, background);
    const QList<QColor> under = beneath.isEmpty() ? QList<QColor>() : coloursAt(sheet, beneath);
    if (fronts.isEmpty() || backs.isEmpty())
        return 0.0;
    double lowest = std::numeric_limits<double>::max();
    for (QColor back : backs) {
        if (back.alpha() < 255) {
            // More than one colour beneath would leave the blend undecided, so that counts as a
            // failure too.
            if (under.size() != 1)
                return 0.0;
            // The background is made opaque before anything is laid on it, since contrast ignores
            // alpha.
            back = over(back, under.first());
        }
        for (const QColor& front : fronts) {
            // Half-transparent black on white is measured as the mid grey it shows, not as black.
            const QColor seen = over(front, back);
            const double ratio = contrast(seen, back);
            if (ratio < lowest) {
                lowest = ratio;
                *weakest = QStringLiteral("%1 on %2").arg(seen.name(), back.name());
            }
        }
    }
    return lowest;
}

} // namespace testsupport
