/*
 * Holds the list of instruments and works out what each one plays with. Built-in rows and package
 * instruments both enter through registerInstrument(), which keeps ids unique and signals the
 * change. For playback, customBankAvailable() tells whether an instrument's own bank file is on
 * disk, and effectiveGmProgram() gives the General MIDI program that stands in otherwise. The word
 * converters map the two enums to their stored names and back.
 */
#include "zurel/content/instrumentlibrary.h"

#include "zurel/content/contentpaths.h"

#include <QFileInfo>
#include <QHash>

namespace {

// One row of the constant table below. The strings are UTF-8, since the names carry accents, and
// `program` counts from 0.
struct BuiltinRow
{
    const char* id;
    const char* name;
    InstrumentCategory category;
    int program;
};

const BuiltinRow kBuiltins[] = {
    {"gm_piano", "Piano", InstrumentCategory::Piano, 0},
    {"gm_epiano", "Piano eléctrico", InstrumentCategory::Piano, 4},
    {"gm_guitarra_nylon", "Guitarra criolla (GM)", InstrumentCategory::Strings, 24},
    {"gm_guitarra_electrica", "Guitarra eléctrica", InstrumentCategory::Strings, 27},
    {"gm_cuerdas", "Cuerdas", InstrumentCategory::Strings, 48},
    {"gm_violin", "Violín", InstrumentCategory::Strings, 40},
    {"gm_bajo", "Bajo", InstrumentCategory::Bass, 33},
    {"gm_bajo_acustico", "Bajo acústico", InstrumentCategory::Bass, 32},
    {"gm_flauta", "Flauta", InstrumentCategory::Winds, 73},
    {"gm_flauta_pan", "Flauta de pan", InstrumentCategory::Winds, 75},
    {"gm_trompeta", "Trompeta", InstrumentCategory::Winds, 56},
    {"gm_saxo", "Saxo", InstrumentCategory::Winds, 65},
    {"gm_sintetizador", "Sintetizador", InstrumentCategory::Synth, 81},
    {"gm_pad", "Pad suave", InstrumentCategory::Synth, 89},
    // Filed under Piano on purpose; the drum kit's program is never used (drums play on
    // the General MIDI percussion channel).
    {"gm_marimba", "Marimba", InstrumentCategory::Piano, 12},
    {"gm_bateria", "Batería", InstrumentCategory::Percussion, 0},
};

// Indexed by the enum's value, so the order must follow InstrumentCategory: Bass = 3 finds the
// fourth word. A new category needs its word here and wider limits in both category converters.
const char* const kCategoryWords[] = {"Piano",  "Strings", "Percussion", "Bass",
                                      "Winds",  "Synth",   "Folklorico"};

// A known id wins over the category: "quena" gives 75 even though Winds alone would give 73. An id
// outside the table falls through to the switch.
int gmFallbackProgramFor(const Instrument& instrument)
{
    static const QHash<QString, int> kById = {
        {QStringLiteral("bombo_leguero"), 117}, {QStringLiteral("charango"), 24},
        {QStringLiteral("guitarra_criolla"), 24}, {QStringLiteral("acordeon"), 21},
        {QStringLiteral("bandoneon"), 23},      {QStringLiteral("quena"), 75},
    };
    if (const auto it = kById.constFind(instrument.id); it != kById.constEnd())
        return it.value();
    switch (instrument.category) {
    case InstrumentCategory::Piano: return 0;
    case InstrumentCategory::Strings: return 48;
    case InstrumentCategory::Percussion: return 117;
    case InstrumentCategory::Bass: return 33;
    case InstrumentCategory::Winds: return 73;
    case InstrumentCategory::Synth: return 81;
    case InstrumentCategory::Folklorico: return 24;
    }
    // Reached only when the category holds a number outside the enum, as each named value returns
    // above.
    return 0;
}

} // namespace

QString instrumentCategoryToString(InstrumentCategory category)
{
    const int value = int(category);
    // A number cast to the enum may lie outside it; this keeps the table index within 0 to 6.
    if (value < 0 || value > 6)
        return QStringLiteral("Piano");
    return QString::fromLatin1(kCategoryWords[value]);
}

InstrumentCategory instrumentCategoryFromString(const QString& word)
{
    for (int i = 0; i < 7; ++i) {
        // The match is exact, case included: "bass" is not "Bass" and so ends up as Piano.
        if (word == QLatin1String(kCategoryWords[i]))
            return InstrumentCategory(i);
    }
    return InstrumentCategory::Piano;
}

QString instrumentSourceToString(InstrumentSource source)
{
    return source == InstrumentSource::CustomRecordedBank ? QStringLiteral("CustomRecordedBank")
                                                          : QStringLiteral("GeneralMidiBank");
}

InstrumentSource instrumentSourceFromString(const QString& word)
{
    return word == QLatin1String("CustomRecordedBank") ? InstrumentSource::CustomRecordedBank
                                                       : InstrumentSource::GeneralMidiBank;
}

InstrumentLibrary::InstrumentLibrary(const QString& soundfontsDir, QObject* parent)
    : QObject(parent)
    , m_soundfontsDir(soundfontsDir)
{
}

void InstrumentLibrary::loadBuiltinGmInstruments()
{
    for (const BuiltinRow& row : kBuiltins) {
        Instrument instrument;
        instrument.id = QString::fromUtf8(row.id);
        instrument.name = QString::fromUtf8(row.name);
        instrument.category = row.category;
        instrument.source = InstrumentSource::GeneralMidiBank;
        instrument.generalMidiProgram = row.program;
        // Going through registerInstrument() means a second call overwrites the rows instead of
        // doubling them. It also emits instrumentsChanged once per row.
        registerInstrument(instrument);
    }
}

void InstrumentLibrary::registerInstrument(const Instrument& instrument)
{
    // A known id keeps its place in the list, so the display order does not shift when a package
    // is loaded again.
    for (Instrument& entry : m_instruments) {
        if (entry.id == instrument.id) {
            entry = instrument;
            emit instrumentsChanged();
            return;
        }
    }
    // Appending may move the list's storage, which is why a pointer from find() must not outlive a
    // registration.
    m_instruments.append(instrument);
    emit instrumentsChanged();
}

const Instrument* InstrumentLibrary::find(const QString& id) const
{
    for (const Instrument& entry : m_instruments) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

QString InstrumentLibrary::customBankAbsolutePath(const Instrument& instrument) const
{
    if (instrument.soundfontBankPath.isEmpty()
        || !contentpaths::isContainedRelativePath(instrument.soundfontBankPath))
        return QString();
    return m_soundfontsDir + QLatin1Char('/') + instrument.soundfontBankPath;
}

bool InstrumentLibrary::customBankAvailable(const Instrument& instrument) const
{
    // The source decides before the path does: a General MIDI instrument answers false even if it
    // carries a bank path that exists.
    if (instrument.source != InstrumentSource::CustomRecordedBank)
        return false;
    const QString path = customBankAbsolutePath(instrument);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// For a custom instrument the stored generalMidiProgram is ignored: one in category Bass with
// program 10 and no entry by id gives 33.
int InstrumentLibrary::effectiveGmProgram(const Instrument& instrument) const
{
    if (instrument.source == InstrumentSource::GeneralMidiBank)
        return instrument.generalMidiProgram;
    return gmFallbackProgramFor(instrument);
}
