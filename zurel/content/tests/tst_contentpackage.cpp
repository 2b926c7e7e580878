/*
 * Feeds small JSON packages to LoopLibrary::parseContentPackage and checks what lands in the
 * style, rhythm, instrument, layer and variant outputs. The cases fix three kinds of rule: the
 * default a missing or ill-typed value takes, the packages that are refused, and what happens to
 * outputs that are null or already hold something. Data-driven tests come in pairs, where a _data
 * slot fills a table of JSON and expected values and its namesake runs once per row. The tests
 * share no state and touch no files, since the JSON is written in the source.
 * runContentPackageTests runs the whole set.
 */
#include "zurel/content/looplibrary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Text that is not valid JSON, or whose root is not an object, gives an empty object without a
// message. A typing slip in one of the literals below therefore shows up as a package without a
// rhythm id, not as a syntax error.
QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// Qt Test runs the private slots as tests and takes a slot ending in _data as the table for the
// slot of the same name. Renaming one half of a pair without the other leaves the test without its
// rows.
class TestContentPackage : public QObject
{
    Q_OBJECT

private slots:
    void rhythm_defaults_data();
    void rhythm_defaults();
    void missingRhythmId_failsAndTouchesNothing_data();
    void missingRhythmId_failsAndTouchesNothing();
    void rhythmBar_shorterThanShortestPattern_refused_data();
    void rhythmBar_shorterThanShortestPattern_refused();
    void styleAndInstruments_readWithDefaults();
    void layerPitched_derivedUnlessExplicit_data();
    void layerPitched_derivedUnlessExplicit();
    void layerWithoutRhythmId_belongsToNoRhythm();
    void variants_readWithDefaults();
    void variantSection_words_data();
    void variantSection_words();
    void nullOutputs_areNotRead();
};

// Values are streamed in the order of the columns and must have the column's type; a plain string
// literal arrives as a QString. The test fetches columns by these names, so a rename has to be
// made in both places.
void TestContentPackage::rhythm_defaults_data()
{
    QTest::addColumn<QByteArray>("rhythmJson");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<bool>("compound");
    QTest::addColumn<int>("bpm");
    QTest::addColumn<int>("bpmMin");
    QTest::addColumn<int>("bpmMax");

    // With no tempo given, the reference is 120 and the range is 20 to either side of it: 100 to
    // 140.
    QTest::newRow("only id") << QByteArray(R"({"id": "r"})") << "r" << 4 << 4 << false << 120
                             << 100 << 140;
    // The range follows the given tempo: 90 - 20 = 70 and 90 + 20 = 110.
    QTest::newRow("bpm 90 sets the range") << QByteArray(R"({"id": "r", "referenceBpm": 90})")
                                           << "r" << 4 << 4 << false << 90 << 70 << 110;
    // 90.5 is neither rounded nor cut to 90. It counts as no tempo, so the range is also derived
    // from 120.
    QTest::newRow("fractional bpm reads as default")
        << QByteArray(R"({"id": "r", "referenceBpm": 90.5})") << "r" << 4 << 4 << false << 120
        << 100 << 140;
    // The two bounds default separately: 60 replaces the lower one, while the upper one is still
    // 120 + 20 = 140.
    QTest::newRow("bpmMin alone") << QByteArray(R"({"id": "r", "bpmMin": 60})") << "r" << 4 << 4
                                  << false << 120 << 60 << 140;
    // A partly filled time signature keeps what it has, so 3 with the default denominator gives
    // 3/4.
    QTest::newRow("numerator alone") << QByteArray(R"({"id": "r", "timeSignature": {"numerator": 3}})")
                                     << "r" << 3 << 4 << false << 120 << 100 << 140;
    // Explicit bounds win over derived ones: a tempo of 84 alone would give 64 to 104, not 70 to
    // 100.
    QTest::newRow("full 6/8") << QByteArray(R"({"id": "r", "displayName": "Zamba",
        "timeSignature": {"numerator": 6, "denominator": 8, "isCompound": true},
        "referenceBpm": 84, "bpmMin": 70, "bpmMax": 100})")
                              << "Zamba" << 6 << 8 << true << 84 << 70 << 100;
    // Zero is a whole number that is present, so the default 4 does not replace it. Code that
    // divides by the denominator has to expect it.
    QTest::newRow("denominator 0 kept as stored")
        << QByteArray(R"({"id": "r", "timeSignature": {"denominator": 0}})") << "r" << 4 << 0
        << false << 120 << 100 << 140;
}

void TestContentPackage::rhythm_defaults()
{
    QFETCH(QByteArray, rhythmJson);
    const QJsonObject root = parse("{\"rhythm\": " + rhythmJson + "}");

    // The style starts with old values to show that a package without a musicalStyle clears it
    // instead of leaving it as it was.
    MusicalStyle style{QStringLiteral("old"), QStringLiteral("Old")};
    Rhythm rhythm;
    QList<Instrument> instruments;
    QList<LoopLayer> layers;
    QList<LoopVariant> variants;
    // A marker text, to show that a successful read does not write to the error output.
    QString error = QStringLiteral("untouched");
    QVERIFY(LoopLibrary::parseContentPackage(root, &style, &rhythm, &instruments, &layers,
                                             &variants, &error));

    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(style.id, QString());
    QCOMPARE(style.displayName, QString());
    QCOMPARE(rhythm.id, QStringLiteral("r"));
    // QTEST compares with the named column of the current row.
    QTEST(rhythm.displayName, "displayName");
    // The groove id falls back to the rhythm's own id, whereas the style id has no fallback and
    // stays empty.
    QCOMPARE(rhythm.grooveTemplateId, QStringLiteral("r"));
    QCOMPARE(rhythm.styleId, QString());
    QTEST(rhythm.timeSignature.numerator, "numerator");
    QTEST(rhythm.timeSignature.denominator, "denominator");
    QTEST(rhythm.timeSignature.isCompound, "compound");
    QTEST(rhythm.referenceBpm, "bpm");
    QTEST(rhythm.bpmMin, "bpmMin");
    QTEST(rhythm.bpmMax, "bpmMax");
    QVERIFY(instruments.isEmpty());
    QVERIFY(layers.isEmpty());
    QVERIFY(variants.isEmpty());
}

// The rows differ in how the id is missing, but all must end in the same error. Three of them also
// carry a layer or an instrument that would make a list grow if it were read.
void TestContentPackage::missingRhythmId_failsAndTouchesNothing_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty id") << QByteArray(R"({"rhythm": {"id": ""}, "loopLayers": [{}]})");
    // A number is not turned into the text "7"; an id of the wrong type counts as missing.
    QTest::newRow("number id") << QByteArray(R"({"rhythm": {"id": 7}, "loopLayers": [{}]})");
    QTest::newRow("no rhythm") << QByteArray(R"({"musicalStyle": {"id": "s"}, "instruments": [{}]})");
    // A string where an object is expected reads like an object with no id in it.
    QTest::newRow("rhythm not an object") << QByteArray(R"({"rhythm": "folklore"})");
}

// Refusal is all or nothing: the outputs are filled beforehand, and each must come back unchanged.
void TestContentPackage::missingRhythmId_failsAndTouchesNothing()
{
    QFETCH(QByteArray, json);
    MusicalStyle style{QStringLiteral("s0"), QStringLiteral("S0")};
    Rhythm rhythm;
    rhythm.id = QStringLiteral("kept");
    // One default element in each list tells both faults apart: a cleared list would have size 0,
    // an appended one size 2.
    QList<Instrument> instruments{Instrument{}};
    QList<LoopLayer> layers{LoopLayer{}};
    QList<LoopVariant> variants;
    QString error;

    QVERIFY(!LoopLibrary::parseContentPackage(parse(json), &style, &rhythm, &instruments, &layers,
                                              &variants, &error));
    // The exact wording is part of the check, so a change to the message in the parser has to be
    // made here too.
    QCOMPARE(error, QStringLiteral("falta rhythm.id"));
    QCOMPARE(style.id, QStringLiteral("s0"));
    QCOMPARE(rhythm.id, QStringLiteral("kept"));
    QCOMPARE(instruments.size(), 1);
    QCOMPARE(layers.size(), 1);
    QVERIFY(variants.isEmpty());
}

// The limit is on the bar length in quarter-note beats, numerator * 4 / denominator, and lies at
// 1/64 beat. The expected error doubles as the expected outcome of the row.
void TestContentPackage::rhythmBar_shorterThanShortestPattern_refused_data()
{
    QTest::addColumn<QByteArray>("meter");
    QTest::addColumn<QString>("error"); // empty: the package is read

    // The bar is 4 / 1000000000 = 4e-9 beats long. The message repeats the meter as it was stored.
    QTest::newRow("1/1000000000") << QByteArray(R"({"numerator": 1, "denominator": 1000000000})")
                                  << "el compás 1/1000000000 es demasiado corto";
    // A length of -4e-9 beats is refused like its positive twin, and the sign is kept in the
    // message.
    QTest::newRow("negative and tiny")
        << QByteArray(R"({"numerator": -1, "denominator": 1000000000})")
        << "el compás -1/1000000000 es demasiado corto";
    // 4 / 257 is about 0.01556 beat, just under 1/64 = 0.015625.
    QTest::newRow("1/257, just below 1/64 beat")
        << QByteArray(R"({"numerator": 1, "denominator": 257})")
        << "el compás 1/257 es demasiado corto";
    // 4 / 256 is exactly 1/64 beat, so the limit itself is still accepted. Together with the row
    // before, this pins the comparison down to one step of the denominator.
    QTest::newRow("1/256, a bar of 1/64 beat")
        << QByteArray(R"({"numerator": 1, "denominator": 256})") << QString();
    // A bar of no length plays nothing; such packages stay as they are.
    QTest::newRow("denominator 0") << QByteArray(R"({"denominator": 0})") << QString();
    // The length is 0 * 4 / 4 = 0, which is below the limit and yet accepted. The length check
    // must treat zero apart from tiny values.
    QTest::newRow("numerator 0") << QByteArray(R"({"numerator": 0})") << QString();
    // An ordinary meter well clear of the limit: 12 * 4 / 8 = 6 beats.
    QTest::newRow("12/8") << QByteArray(R"({"numerator": 12, "denominator": 8})") << QString();
}

void TestContentPackage::rhythmBar_shorterThanShortestPattern_refused()
{
    QFETCH(QByteArray, meter);
    QFETCH(QString, error);
    // The row's meter is spliced into a package that has a layer and a variant with one note, so a
    // successful read is seen by one variant and a refusal by none.
    const QJsonObject root = parse(R"({"rhythm": {"id": "corto", "timeSignature": )" + meter
                                   + R"(}, "loopLayers": [{"id": "l"}],
                                   "loopVariants": [{"layerId": "l", "notes": [{}]}]})");
    Rhythm rhythm;
    rhythm.id = QStringLiteral("kept");
    QList<LoopLayer> layers;
    QList<LoopVariant> variants;
    QString text = QStringLiteral("untouched");

    // Null for the style and the instruments means they are not wanted; the rhythm is still
    // checked.
    const bool read = LoopLibrary::parseContentPackage(root, nullptr, &rhythm, nullptr, &layers,
                                                       &variants, &text);

    QCOMPARE(read, error.isEmpty());
    if (error.isEmpty()) {
        QCOMPARE(text, QStringLiteral("untouched"));
        QCOMPARE(rhythm.id, QStringLiteral("corto"));
        QCOMPARE(variants.size(), 1);
        // Ends this row only; the rest of the function is for refused meters.
        return;
    }
    // The package has a valid id, so the kept rhythm and the empty lists show that the meter is
    // checked before an output is written.
    QCOMPARE(text, error);
    QCOMPARE(rhythm.id, QStringLiteral("kept"));
    QVERIFY(layers.isEmpty());
    QVERIFY(variants.isEmpty());
    // The download check asks for the rhythm and instruments only, and is refused alike.
    QList<Instrument> instruments;
    // Same package, but without asking for layers or variants. The refusal must depend on the
    // meter alone, not on whether patterns are being read.
    QVERIFY(!LoopLibrary::parseContentPackage(root, nullptr, &rhythm, &instruments, nullptr,
                                              nullptr, &text));
    QCOMPARE(rhythm.id, QStringLiteral("kept"));
}

// Each entry of the instruments array tests a rule of its own: a missing name, words and numbers
// that do not fit, and an element that is not an object.
void TestContentPackage::styleAndInstruments_readWithDefaults()
{
    const QJsonObject root = parse(R"({
        "rhythm": {"id": "r"},
        "musicalStyle": {"id": "folklore"},
        "instruments": [
            {"id": "charango", "category": "Folklorico", "source": "CustomRecordedBank",
             "generalMidiProgram": 24, "soundfontBankPath": "instruments/charango.sf2"},
            {"id": "x", "name": "Equis", "category": "strings", "source": "customrecordedbank",
             "generalMidiProgram": 24.5},
            "not an object"
        ]})");
    MusicalStyle style;
    Instrument before;
    before.id = QStringLiteral("before");
    QList<Instrument> instruments{before};
    // The error text is left out here, which the call allows for callers that need just the
    // result.
    QVERIFY(LoopLibrary::parseContentPackage(root, &style, nullptr, &instruments, nullptr, nullptr));

    QCOMPARE(style.id, QStringLiteral("folklore"));
    // A missing display name is filled from the id, as it is for the rhythm.
    QCOMPARE(style.displayName, QStringLiteral("folklore"));
    // One element from before plus three from the array: the string entry is counted, not skipped.
    QCOMPARE(instruments.size(), 4); // appended after what the list held
    QCOMPARE(instruments[0].id, QStringLiteral("before"));
    // The reference stays valid because the list is not changed after this point.
    const Instrument& charango = instruments[1];
    QCOMPARE(charango.name, QStringLiteral("charango"));
    QCOMPARE(charango.category, InstrumentCategory::Folklorico);
    QCOMPARE(charango.source, InstrumentSource::CustomRecordedBank);
    QCOMPARE(charango.generalMidiProgram, 24);
    QCOMPARE(charango.soundfontBankPath, QStringLiteral("instruments/charango.sf2"));
    // Words match exactly; a fractional program reads as the default.
    QCOMPARE(instruments[2].name, QStringLiteral("Equis"));
    // Words that are not recognised do not fail the package; they give Piano and GeneralMidiBank.
    QCOMPARE(instruments[2].category, InstrumentCategory::Piano);
    QCOMPARE(instruments[2].source, InstrumentSource::GeneralMidiBank);
    QCOMPARE(instruments[2].generalMidiProgram, 0);
    // The string entry became an instrument with an empty id and default values, so users of the
    // list can meet instruments without an id.
    QCOMPARE(instruments[3].id, QString());
    QCOMPARE(instruments[3].category, InstrumentCategory::Piano);
}

// An explicit boolean in the file decides first. Without one, a layer is unpitched if its
// instrument has the category Percussion in the package, or if its label or id holds the stem
// "percusi" in capital or small letters. Otherwise it is pitched.
void TestContentPackage::layerPitched_derivedUnlessExplicit_data()
{
    QTest::addColumn<QByteArray>("layerJson");
    QTest::addColumn<bool>("pitched");

    // The package lists "kit" (Percussion) and "keys" (Piano).
    QTest::newRow("percussion instrument of the package")
        << QByteArray(R"({"id": "a", "label": "Ritmo", "instrumentId": "kit"})") << false;
    // The file's own value wins over the category, which would have given false.
    QTest::newRow("percussion instrument, pitched true in file")
        << QByteArray(R"({"id": "a", "instrumentId": "kit", "pitched": true})") << true;
    // "keys" is a Piano, so the label alone makes this layer unpitched. The stem ends before the
    // accented letter and so fits "percusión" as well as "PERCUSION".
    QTest::newRow("label starts with percusi in small letters")
        << QByteArray(R"({"id": "a", "label": "percusión suave", "instrumentId": "keys"})") << false;
    QTest::newRow("id holds PERCUSION in capitals")
        << QByteArray(R"({"id": "CUMBIA_PERCUSION", "label": "Ritmo", "instrumentId": "keys"})") << false;
    // The instrument is not in the package's list, so its category is unknown here, and "Batería"
    // does not hold the stem. The result is pitched, although it is a drum kit.
    QTest::newRow("built-in drum kit not listed by the package")
        << QByteArray(R"({"id": "a", "label": "Batería", "instrumentId": "gm_bateria"})") << true;
    // This is how a package marks such a layer as unpitched: by saying so itself.
    QTest::newRow("built-in drum kit, pitched false in file")
        << QByteArray(R"({"id": "a", "label": "Batería", "instrumentId": "gm_bateria", "pitched": false})")
        << false;
    // Text is not taken for a boolean. Had "true" been converted, the result would be true;
    // instead the Percussion category decides.
    QTest::newRow("pitched as text is ignored")
        << QByteArray(R"({"id": "a", "instrumentId": "kit", "pitched": "true"})") << false;
    QTest::newRow("label without a word of percussion")
        << QByteArray(R"({"id": "a", "label": "Bajo", "instrumentId": "keys"})") << true;
}

void TestContentPackage::layerPitched_derivedUnlessExplicit()
{
    QFETCH(QByteArray, layerJson);
    const QJsonObject root = parse(R"({"rhythm": {"id": "r"}, "instruments": [
        {"id": "keys", "category": "Piano"}, {"id": "kit", "category": "Percussion"}],
        "loopLayers": [)" + layerJson + "]}");
    QList<Instrument> instruments;
    QList<LoopLayer> layers;
    // The instruments are asked for together with the layers, as the category of "kit" has to be
    // known when the layer is read.
    QVERIFY(LoopLibrary::parseContentPackage(root, nullptr, nullptr, &instruments, &layers, nullptr));
    QCOMPARE(layers.size(), 1);
    QTEST(layers[0].pitched, "pitched");
}

// The package holds just one rhythm, yet a layer that names none is not attached to it; its
// rhythmId stays empty.
void TestContentPackage::layerWithoutRhythmId_belongsToNoRhythm()
{
    // The 3 stands for an element that is not an object; it still yields a layer, made of
    // defaults.
    const QJsonObject root = parse(R"({"rhythm": {"id": "r"},
        "loopLayers": [{"id": "bajo"}, 3]})");
    QList<LoopLayer> layers;
    QVERIFY(LoopLibrary::parseContentPackage(root, nullptr, nullptr, nullptr, &layers, nullptr));
    QCOMPARE(layers.size(), 2);
    QCOMPARE(layers[0].rhythmId, QString());
    // The label falls back to the layer's id, as names do elsewhere in the package.
    QCOMPARE(layers[0].label, QStringLiteral("bajo"));
    QVERIFY(layers[0].pitched);
    // Without the instrument list the default comes from the label and id only.
    QCOMPARE(layers[1].id, QString());
    QVERIFY(layers[1].pitched);
}

// Values of the wrong type give defaults, but whole numbers that are out of range are stored as
// they are. Code that plays a variant has to cope with both.
void TestContentPackage::variants_readWithDefaults()
{
    const QJsonObject root = parse(R"({"rhythm": {"id": "r"}, "loopVariants": [
        {"layerId": "l", "section": "Final", "variantIndex": 2, "durationBars": -1,
         "notes": [{}, {"pitch": 61.5, "startBeat": 1.5, "durationBeats": 2, "velocity": 300}]},
        "a string"]})");
    QList<LoopVariant> variants;
    QVERIFY(LoopLibrary::parseContentPackage(root, nullptr, nullptr, nullptr, nullptr, &variants));
    QCOMPARE(variants.size(), 2);

    const LoopVariant& v = variants[0];
    QCOMPARE(v.section, LoopSection::Final);
    QCOMPARE(v.variantIndex, 2);
    QCOMPARE(v.durationBars, -1); // stored as read
    QCOMPARE(v.notes.size(), 2);
    // The fields are pitch, start, duration and velocity; an empty object gives this whole default
    // note.
    QCOMPARE(v.notes[0], (NoteEvent{60, 0, 0.25, 100}));
    // The pitch 61.5 becomes the default 60, not 61, while start and duration may be fractions.
    // The velocity 300 is not cut to the MIDI maximum of 127.
    QCOMPARE(v.notes[1], (NoteEvent{60, 1.5, 2, 300}));

    // The string entry gives a variant of index 1 and one bar, without notes and without a layer.
    const LoopVariant& fallback = variants[1];
    QCOMPARE(fallback.layerId, QString());
    QCOMPARE(fallback.section, LoopSection::Normal);
    QCOMPARE(fallback.variantIndex, 1);
    QCOMPARE(fallback.durationBars, 1);
    QVERIFY(fallback.notes.isEmpty());
}

void TestContentPackage::variantSection_words_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<LoopSection>("section");
    QTest::newRow("Intro") << "Intro" << LoopSection::Intro;
    QTest::newRow("Intermedio") << "Intermedio" << LoopSection::Intermedio;
    QTest::newRow("Final") << "Final" << LoopSection::Final;
    // Normal is also the fallback, so this row passes whether the word is recognised or not.
    QTest::newRow("Normal") << "Normal" << LoopSection::Normal;
    // The comparison minds capitals: "intro" is not Intro and falls back to Normal.
    QTest::newRow("small letters") << "intro" << LoopSection::Normal;
    QTest::newRow("unknown") << "Estribillo" << LoopSection::Normal;
}

void TestContentPackage::variantSection_words()
{
    QFETCH(QString, word);
    // Built as objects rather than text, so the word needs no quoting or escaping.
    QJsonObject variant{{QStringLiteral("section"), word}};
    const QJsonObject root{{QStringLiteral("rhythm"), QJsonObject{{QStringLiteral("id"), "r"}}},
                           {QStringLiteral("loopVariants"), QJsonArray{variant}}};
    QList<LoopVariant> variants;
    QVERIFY(LoopLibrary::parseContentPackage(root, nullptr, nullptr, nullptr, nullptr, &variants));
    // value(0) returns a default variant if the list is empty, where an index would go out of
    // bounds.
    QTEST(variants.value(0).section, "section");
}

// The package fills every section, but one output is given. The read must succeed without writing
// through the null pointers.
void TestContentPackage::nullOutputs_areNotRead()
{
    const QJsonObject root = parse(R"({"rhythm": {"id": "r"}, "instruments": [{"id": "i"}],
        "loopLayers": [{"id": "l"}], "loopVariants": [{"layerId": "l"}]})");
    QList<Instrument> instruments;
    QVERIFY(LoopLibrary::parseContentPackage(root, nullptr, nullptr, &instruments, nullptr, nullptr));
    QCOMPARE(instruments.size(), 1);
}

// Lets a caller run this class alongside others in one program. The result is 0 when all tests
// pass.
int runContentPackageTests(int argc, char** argv)
{
    TestContentPackage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_contentpackage.moc"
