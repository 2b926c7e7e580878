#pragma once

#include <QComboBox>
#include <QString>

class InstrumentLibrary;

// Every instrument of the library, by name; an instrument whose own bank is missing is
// marked " (aprox. GM)". Only the user's choices are announced.
class InstrumentSelector : public QComboBox
{
    Q_OBJECT

public:
    InstrumentSelector(InstrumentLibrary* library, QWidget* parent = nullptr);

    // Keeps the current instrument.
    void repopulate();
    // Emits nothing; an id that is not listed changes nothing.
    void setCurrentInstrument(const QString& id);
    QString currentInstrumentId() const;

signals:
    // Never with an empty id.
    void instrumentSelected(const QString& instrumentId);

private:
    InstrumentLibrary* library = nullptr;
};
