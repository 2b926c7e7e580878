#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

enum class InstrumentCategory : int {
    Piano = 0,
    Strings = 1,
    Percussion = 2,
    Bass = 3,
    Winds = 4,
    Synth = 5,
    Folklorico = 6,
};

enum class InstrumentSource : int { GeneralMidiBank = 0, CustomRecordedBank = 1 };

// Stored as words; any other word reads as Piano / GeneralMidiBank.
QString instrumentCategoryToString(InstrumentCategory category);
InstrumentCategory instrumentCategoryFromString(const QString& word);
QString instrumentSourceToString(InstrumentSource source);
InstrumentSource instrumentSourceFromString(const QString& word);

struct Instrument
{
    QString id;
    QString name;
    InstrumentCategory category = InstrumentCategory::Piano;
    InstrumentSource source = InstrumentSource::GeneralMidiBank;
    int generalMidiProgram = 0; // counted from 0; used directly only for GeneralMidiBank
    QString soundfontBankPath;  // relative to the soundfonts folder; empty when none
};

Q_DECLARE_METATYPE(Instrument)

// The one list of playable instruments: 16 built-in General MIDI ones, then those the
// content packages bring. Ids are unique; registering a known id overwrites it in place.
class InstrumentLibrary : public QObject
{
    Q_OBJECT

public:
    InstrumentLibrary(const QString& soundfontsDir, QObject* parent = nullptr);

    QString soundfontsDir() const { return m_soundfontsDir; }

    void loadBuiltinGmInstruments();
    void registerInstrument(const Instrument& instrument);

    // Points into the list: use it at once, keep no copy across a registration.
    const Instrument* find(const QString& id) const;
    const QList<Instrument>& instruments() const { return m_instruments; }

    // Empty when the instrument has no bank path or its path would leave the soundfonts
    // folder (absolute, or with a ".." segment): bank paths come from downloaded packages.
    QString customBankAbsolutePath(const Instrument& instrument) const;
    bool customBankAvailable(const Instrument& instrument) const;
    // The program that stands for the instrument when no custom bank plays it.
    int effectiveGmProgram(const Instrument& instrument) const;

signals:
    void instrumentsChanged();

private:
    QString m_soundfontsDir;
    QList<Instrument> m_instruments;
};
