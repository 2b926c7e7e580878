#include "fendra/editor/decimalspinbox.h"

#include <QLocale>

QString DecimalSpinBox::withLocalePoint(QString text) const
{
    const QString point = locale().decimalPoint();
    if (point.size() != 1 || isGroupSeparatorShown())
        return text;
    const QChar other = point.at(0) == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    return text.replace(other, point.at(0));
}

QValidator::State DecimalSpinBox::validate(QString& text, int& pos) const
{
    // The field shows the point as it is read: "1.5" becomes "1,5" while it is typed.
    text = withLocalePoint(text);
    return QDoubleSpinBox::validate(text, pos);
}

double DecimalSpinBox::valueFromText(const QString& text) const
{
    return QDoubleSpinBox::valueFromText(withLocalePoint(text));
}
