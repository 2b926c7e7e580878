#pragma once

#include <QDoubleSpinBox>

// A number box that takes either "." or "," as the decimal point. The suite shows numbers
// in Spanish ("1,5"), where QDoubleSpinBox reads a typed "1.5" as fifteen: the point of
// the keypad, and the habit of many pupils, would change a value tenfold. Group separators
// are never shown, so neither sign means anything else.
class DecimalSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;

private:
    // `text` with the other sign turned into the locale's decimal point.
    QString withLocalePoint(QString text) const;
};
