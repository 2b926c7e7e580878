/*
 * Lists the library's instruments by name, with the id as item data, and emits
 * instrumentSelected() when the current entry changes, except through setCurrentInstrument() or a
 * refill, which both block signals.
 */
#include "zurel/views/instrumentselector.h"

#include "zurel/content/instrumentlibrary.h"

InstrumentSelector::InstrumentSelector(InstrumentLibrary* library, QWidget* parent)
    : QComboBox(parent)
    , library(library)
{
    repopulate();
    if (library)
        connect(library, &InstrumentLibrary::instrumentsChanged, this,
                &InstrumentSelector::repopulate);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QString id = itemData(index).toString();
        if (!id.isEmpty())
            emit instrumentSelected(id);
    });
}

void InstrumentSelector::repopulate()
{
    if (!library)
        return;
    const QString remembered = currentInstrumentId();
    {
        // Clearing and refilling move the current index, which would otherwise be announced as a
        // choice by the user.
        const QSignalBlocker blocker(this);
        clear();
        for (const Instrument& instrument : library->instruments()) {
            QString text = instrument.name;
            if (instrument.source == InstrumentSource::CustomRecordedBank
                && !library->customBankAvailable(instrument))
                text += tr(" (aprox. GM)");
            addItem(text, instrument.id);
        }
    }
    // If the remembered id is gone, the lookup fails and the box stays on its first entry.
    if (!remembered.isEmpty())
        setCurrentInstrument(remembered);
}

void InstrumentSelector::setCurrentInstrument(const QString& id)
{
    const int index = findData(id);
    if (index < 0)
        return;
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);
}

QString InstrumentSelector::currentInstrumentId() const
{
    return currentData().toString();
}
