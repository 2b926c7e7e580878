/*
 * Qt Test cases for a table of instruments: looking them up by id, working out which General MIDI
 * program stands in for them, and finding their bank files on disk. Each case builds its own
 * InstrumentLibrary on a root folder, so no state passes between cases. Cases that only need ids
 * and programs use the root "/sf", while those that look for files use a temporary directory. The
 * last case covers the free functions that turn categories and sources into words and back. A
 * runner function hands the suite to QTest::qExec.
 */
#include "contentfixtures.h"

#include "zurel/content/instrumentlibrary.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program 99 appears nowhere among the expected results, so a lookup that wrongly read this
// field would fail its row instead of passing by luck. The name stays at its default because no
// test reads it from these records.
Instrument custom(const QString& id, InstrumentCategory category, const QString& bankPath = {})
{
    Instrument instrument;
    instrument.id = id;
    instrument.category = category;
    instrument.source = InstrumentSource::CustomRecordedBank;
    instrument.generalMidiProgram = 99; // never used for a custom bank
    instrument.soundfontBankPath = bankPath;
    return instrument;
}

} // namespace

// QTest runs the private slots in the order of declaration and pairs each "_data" slot with the
// slot of the same name. Because Q_OBJECT stands in a source file, the .moc include at the end is
// needed for the class to link.
class TestInstrumentLibrary : public QObject
{
    Q_OBJECT

private slots:
    void builtins_inTableOrder();
    void registerKnownId_overwritesInPlace();
    void find_isCaseSensitive();
    void effectiveProgram_data();
    void effectiveProgram();
    void customBank_availability();
    void customBankPath_neverLeavesTheSoundfontsFolder_data();
    void customBankPath_neverLeavesTheSoundfontsFolder();
    void words_matchExactly();
};

void TestInstrumentLibrary::builtins_inTableOrder()
{
    InstrumentLibrary library("/sf");
    QSignalSpy changed(&library, &InstrumentLibrary::instrumentsChanged);
    library.loadBuiltinGmInstruments();
    // There is one signal for each registered instrument, not one for the whole load.
    QCOMPARE(changed.count(), 16);

    // The two lists are parallel: position i in both describes the same instrument, so an entry
    // must be added or moved in both. Position 4, for example, pairs gm_cuerdas with program 48.
    const QStringList ids{"gm_piano", "gm_epiano", "gm_guitarra_nylon", "gm_guitarra_electrica",
                          "gm_cuerdas", "gm_violin", "gm_bajo", "gm_bajo_acustico", "gm_flauta",
                          "gm_flauta_pan", "gm_trompeta", "gm_saxo", "gm_sintetizador", "gm_pad",
                          "gm_marimba", "gm_bateria"};
    const QList<int> programs{0, 4, 24, 27, 48, 40, 33, 32, 73, 75, 56, 65, 81, 89, 12, 0};
    QCOMPARE(library.instruments().size(), 16);
    for (int i = 0; i < 16; ++i) {
        const Instrument& instrument = library.instruments()[i];
        QCOMPARE(instrument.id, ids[i]);
        QCOMPARE(instrument.generalMidiProgram, programs[i]);
        QCOMPARE(instrument.source, InstrumentSource::GeneralMidiBank);
        QVERIFY(instrument.soundfontBankPath.isEmpty());
    }
    QCOMPARE(library.find("gm_epiano")->name, QStringLiteral("Piano eléctrico"));
    // The marimba counts as Piano, not Percussion, so code that takes Percussion to mean a drum
    // part treats it as a pitched instrument.
    QCOMPARE(library.find("gm_marimba")->category, InstrumentCategory::Piano);
    QCOMPARE(library.find("gm_bateria")->category, InstrumentCategory::Percussion);

    // Loading again overwrites the sixteen entries instead of doubling them, yet each overwrite
    // still signals: 16 + 16 = 32.
    library.loadBuiltinGmInstruments();
    QCOMPARE(library.instruments().size(), 16);
    QCOMPARE(changed.count(), 32);
}

void TestInstrumentLibrary::registerKnownId_overwritesInPlace()
{
    InstrumentLibrary library("/sf");
    library.loadBuiltinGmInstruments();
    Instrument piano;
    piano.id = "gm_piano";
    piano.name = "Piano del paquete";
    piano.generalMidiProgram = 1;
    library.registerInstrument(piano);
    QCOMPARE(library.instruments().size(), 16);
    // The position is checked as well as the size, since removing the piano and appending the new
    // one would also leave sixteen entries.
    QCOMPARE(library.instruments()[0].name, QStringLiteral("Piano del paquete"));
    QCOMPARE(library.find("gm_piano")->generalMidiProgram, 1);

    // The default record has an id that matches none of the sixteen, so it is appended as the
    // seventeenth and can be looked up like the others.
    library.registerInstrument(Instrument{}); // any id, the empty one too
    QCOMPARE(library.instruments().size(), 17);
    QVERIFY(library.find(QString()));
}

void TestInstrumentLibrary::find_isCaseSensitive()
{
    InstrumentLibrary library("/sf");
    library.loadBuiltinGmInstruments();
    QVERIFY(library.find("gm_piano"));
    QVERIFY(!library.find("GM_PIANO"));
}

void TestInstrumentLibrary::effectiveProgram_data()
{
    // QFETCH and QTEST find the columns by these names at run time, so a renamed column must be
    // renamed in the test slot too.
    QTest::addColumn<Instrument>("instrument");
    QTest::addColumn<int>("program");

    // The rows fix the order of the decision for a custom bank: first the id, then the category,
    // then 0. A quena filed under Strings still gives 75, while the unknown sikus falls back to
    // its category, Winds, and gives 73.
    QTest::newRow("quena by id, whatever its category")
        << custom("quena", InstrumentCategory::Strings) << 75;
    QTest::newRow("bombo_leguero by id") << custom("bombo_leguero", InstrumentCategory::Piano) << 117;
    QTest::newRow("bandoneon by id") << custom("bandoneon", InstrumentCategory::Winds) << 23;
    QTest::newRow("unknown id, Winds") << custom("sikus", InstrumentCategory::Winds) << 73;
    QTest::newRow("unknown id, Piano") << custom("teclado", InstrumentCategory::Piano) << 0;
    QTest::newRow("unknown id, Folklorico") << custom("tiple", InstrumentCategory::Folklorico) << 24;
    QTest::newRow("unknown id, Percussion") << custom("caja", InstrumentCategory::Percussion) << 117;
    // With a capital letter the id no longer matches, so Bass decides and the result is 33, not
    // 75.
    QTest::newRow("ids are case-sensitive") << custom("Quena", InstrumentCategory::Bass) << 33;
    QTest::newRow("category out of range") << custom("x", InstrumentCategory(42)) << 0;
    // The source is left at its default, which this row relies on. Were it the custom one, the id
    // would lead to 75; here the record's own 56 must win over both the id and the category.
    Instrument gm;
    gm.id = "quena";
    gm.category = InstrumentCategory::Percussion;
    gm.generalMidiProgram = 56;
    QTest::newRow("General MIDI instrument keeps its program") << gm << 56;
}

void TestInstrumentLibrary::effectiveProgram()
{
    QFETCH(Instrument, instrument);
    InstrumentLibrary library("/sf");
    // The library is left empty on purpose of the check: the result has to come from the record
    // passed in, not from a registered entry with the same id.
    QTEST(library.effectiveGmProgram(instrument), "program");
}

void TestInstrumentLibrary::customBank_availability()
{
    QTemporaryDir dir;
    InstrumentLibrary library(dir.path());
    // Four bytes are enough, because availability depends on the file being there and not on its
    // being a readable bank.
    QVERIFY(contentfixtures::writeFile(dir.path() + "/instruments/charango.sf2", "RIFF"));

    const Instrument present = custom("charango", InstrumentCategory::Folklorico,
                                      "instruments/charango.sf2");
    QVERIFY(library.customBankAvailable(present));
    QCOMPARE(library.customBankAbsolutePath(present), dir.path() + "/instruments/charango.sf2");

    // The path is resolved without regard to the source; only the availability check looks at it.
    // A caller must therefore not take a non-empty path as a sign that the bank is in use.
    Instrument gm = present;
    gm.source = InstrumentSource::GeneralMidiBank;
    QVERIFY(!library.customBankAvailable(gm)); // the file exists, but the source rules
    QCOMPARE(library.customBankAbsolutePath(gm), dir.path() + "/instruments/charango.sf2");

    QVERIFY(!library.customBankAvailable(custom("x", InstrumentCategory::Piano)));
    QVERIFY(library.customBankAbsolutePath(custom("x", InstrumentCategory::Piano)).isEmpty());
    QVERIFY(!library.customBankAvailable(
        custom("y", InstrumentCategory::Piano, "instruments/falta.sf2")));
    // This path exists, as the folder that holds charango.sf2, but a folder is not a bank file.
    QVERIFY(!library.customBankAvailable(custom("z", InstrumentCategory::Piano, "instruments")));
}

void TestInstrumentLibrary::customBankPath_neverLeavesTheSoundfontsFolder_data()
{
    QTest::addColumn<QString>("bankPath");
    QTest::newRow("parent segment") << "../fuera.sf2";
    // One step down and two up ends one level above the root, so looking only at the start of the
    // path would not catch it.
    QTest::newRow("parent segment inside") << "instruments/../../fuera.sf2";
    // Backslashes are ordinary file name characters on Unix and separators on Windows. These rows,
    // like the drive letter, must be refused on either platform.
    QTest::newRow("backslash parent segment") << "instruments\\..\\..\\fuera.sf2";
    QTest::newRow("absolute") << "/etc/fuera.sf2";
    QTest::newRow("absolute with backslash") << "\\fuera.sf2";
    QTest::newRow("drive letter") << "C:/Windows/fuera.sf2";
}

void TestInstrumentLibrary::customBankPath_neverLeavesTheSoundfontsFolder()
{
    QFETCH(QString, bankPath);
    QTemporaryDir dir;
    // A file the escaping path would reach from the soundfonts folder.
    QVERIFY(contentfixtures::writeFile(dir.path() + "/fuera.sf2", "RIFF"));
    // The root lies one level below fuera.sf2, so "../fuera.sf2" names a file that exists. Without
    // that file, the availability check would pass merely because nothing was found.
    InstrumentLibrary library(dir.path() + "/soundfonts");
    const Instrument instrument = custom("x", InstrumentCategory::Piano, bankPath);
    // The path itself must be empty, so a caller that opens it without first asking for
    // availability gets no outside file.
    QVERIFY(library.customBankAbsolutePath(instrument).isEmpty());
    QVERIFY(!library.customBankAvailable(instrument));
}

void TestInstrumentLibrary::words_matchExactly()
{
    QCOMPARE(instrumentCategoryFromString("Folklorico"), InstrumentCategory::Folklorico);
    QCOMPARE(instrumentCategoryFromString("Percussion"), InstrumentCategory::Percussion);
    // Matching is exact, and an unknown word falls back to Piano instead of reporting an error.
    // Lower-case "strings" therefore does not give Strings. Sources behave alike, with
    // GeneralMidiBank as the fallback.
    QCOMPARE(instrumentCategoryFromString("strings"), InstrumentCategory::Piano);
    QCOMPARE(instrumentCategoryFromString(QString()), InstrumentCategory::Piano);
    QCOMPARE(instrumentCategoryToString(InstrumentCategory::Winds), QStringLiteral("Winds"));
    // A value outside the enum is written as the fallback word, so the text can still be read
    // back.
    QCOMPARE(instrumentCategoryToString(InstrumentCategory(9)), QStringLiteral("Piano"));
    QCOMPARE(instrumentSourceFromString("CustomRecordedBank"), InstrumentSource::CustomRecordedBank);
    QCOMPARE(instrumentSourceFromString("customrecordedbank"), InstrumentSource::GeneralMidiBank);
    QCOMPARE(instrumentSourceToString(InstrumentSource(5)), QStringLiteral("GeneralMidiBank"));
    QCOMPARE(instrumentSourceToString(InstrumentSource::CustomRecordedBank),
             QStringLiteral("CustomRecordedBank"));
}

// The result is 0 when no test failed, as QTest::qExec defines it.
int runInstrumentLibraryTests(int argc, char** argv)
{
    TestInstrumentLibrary test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instrumentlibrary.moc"
