/*
 * Checks the shipped rhythm packages and grooves from two sides. The setup loads a temporary copy
 * of the folder through the real instrument and loop libraries, and the tests share that loaded
 * state without changing it. Tests about musical content walk it from rhythm to layer to section
 * to variant to note. Tests about what the files themselves must spell out parse the JSON in the
 * original folder, since a loaded object cannot show whether a field was written or filled in.
 * Failure messages carry the id or file name at fault, because one test function covers many
 * packages.
 */
#include "contentfixtures.h"

#include "common/pathsegment.h"
#include "testsupport/copyfolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time. The tests only read here; anything that writes works on the copy.
const QString kShipped = QStringLiteral(ZUREL_SHIPPED_LOOPS_DIR);
// A layer must offer at least one variant for each section listed here, so adding a section
// demands new content from each shipped layer.
const QList<LoopSection> kSections{LoopSection::Intro, LoopSection::Normal,
                                   LoopSection::Intermedio, LoopSection::Final};
// General MIDI percussion keys of the channel-10 drum map.
constexpr int kFirstDrumKey = 35;
constexpr int kLastDrumKey = 81;

// The second modulo keeps the result in 0 to 11 for negative input, where % keeps the sign: -1
// gives -1, then 11, which is in the scale. Pitch 61 gives 1, which is not.
bool inCMajor(int pitch)
{
    static const QSet<int> scale{0, 2, 4, 5, 7, 9, 11};
    return scale.contains(((pitch % 12) + 12) % 12);
}

bool inChordI(int pitch)
{
    static const QSet<int> triad{0, 4, 7};
    return triad.contains(((pitch % 12) + 12) % 12);
}

// Text that does not parse yields an empty object, not an error, so later lookups return empty
// strings and empty arrays.
QJsonObject readObject(const QString& path)
{
    return QJsonDocument::fromJson(contentfixtures::readFile(path)).object();
}

// Returns bare file names, not paths, and leaves hidden files out. Callers compare the result with
// a listing that includes hidden files to find strays.
QStringList jsonFiles(const QString& dir, const QString& suffix)
{
    return QDir(dir).entryList({"*" + suffix}, QDir::Files, QDir::Name);
}

} // namespace

// The content that ships with the music editor: whatever lands in resources/loops must
// load and must be musically usable, or the product has no sound.
class TestShippedContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void folder_holdsOnlyPackagesAndGrooves();
    void rhythms_coverStylesAndEveryMeter();
    void carnavalito_isTwoFourWithItsGroove();
    void packages_nameLayersExplicitly();
    void layers_drumsPlusTwoPitched();
    void instruments_builtInOrListedByThePackage();
    void variants_everySectionWellFormed();
    void variants_noKeyStruckWhileItSounds();
    void pitchedPatterns_cMajorOverChordOne();
    void grooves_suitTheirRhythm();

private:
    // Members are destroyed in reverse order, so the folder is removed only after both libraries
    // are gone. The loop library is given a raw pointer to the instrument library and must
    // likewise go first, so keep this order.
    QTemporaryDir m_copy;
    std::unique_ptr<InstrumentLibrary> m_instruments;
    std::unique_ptr<LoopLibrary> m_library;
    QSet<QString> m_builtinIds;
};

// Qt Test runs this once before the test slots and runs none of them if it fails, so the others
// use m_library and m_instruments without null checks.
void TestShippedContent::initTestCase()
{
    // Loaded from a copy: a reload writes the manifest into its folder.
    QVERIFY(m_copy.isValid());
    QVERIFY(testsupport::copyFolder(kShipped, m_copy.path()));
    m_instruments = std::make_unique<InstrumentLibrary>(m_copy.path() + "/soundfonts");
    m_instruments->loadBuiltinGmInstruments();
    // The ids are recorded before the loop library reloads, so nothing a package brings along can
    // count as built in.
    for (const Instrument& instrument : m_instruments->instruments())
        m_builtinIds.insert(instrument.id);
    m_library = std::make_unique<LoopLibrary>(m_copy.path(), m_instruments.get());
    m_library->reload();
}

void TestShippedContent::folder_holdsOnlyPackagesAndGrooves()
{
    // Looks at the original folder, because the reload in the setup puts a manifest into the copy.
    QVERIFY(!QFile::exists(kShipped + "/manifest.json"));
    QVERIFY(!QFile::exists(kShipped + "/installed_registry.json"));
    // QDir::Files leaves directories out, so subfolders pass while a loose file at the top level,
    // hidden or not, fails.
    QCOMPARE(QDir(kShipped).entryList(QDir::Files | QDir::Hidden), QStringList());

    const QStringList packages = jsonFiles(kShipped + "/installed", ".content.json");
    QCOMPARE(QDir(kShipped + "/installed").entryList(QDir::Files | QDir::Hidden), packages);
    // Every package loaded, under the id its file name gives.
    QCOMPARE(m_library->rhythms().size(), packages.size());
    for (const QString& file : packages) {
        // Cuts the 13 characters of the suffix: "folklore_carnavalito.content.json" becomes
        // "folklore_carnavalito".
        const QString id = file.chopped(QStringLiteral(".content.json").size());
        QVERIFY2(orvane::isSinglePathSegment(id), qPrintable(file));
        QVERIFY2(m_library->findRhythm(id), qPrintable(file));
    }
    const QStringList grooves = jsonFiles(kShipped + "/grooves", ".groove.json");
    QCOMPARE(QDir(kShipped + "/grooves").entryList(QDir::Files | QDir::Hidden), grooves);
    for (const QString& file : grooves) {
        const QString id = file.chopped(QStringLiteral(".groove.json").size());
        // The file name and the rhythmId inside must agree. A missing or non-string rhythmId reads
        // as an empty string and fails here too.
        QCOMPARE(readObject(kShipped + "/grooves/" + file)["rhythmId"].toString(), id);
    }
}

void TestShippedContent::rhythms_coverStylesAndEveryMeter()
{
    QVERIFY(m_library->rhythms().size() >= 6);
    QVERIFY(m_library->styles().size() >= 3);
    QSet<QString> rhythmIds;
    bool meters[4] = {false, false, false, false}; // 4/4, 3/4, 2/4, 6/8 compound
    for (const Rhythm& r : m_library->rhythms()) {
        QVERIFY2(!rhythmIds.contains(r.id), qPrintable(r.id));
        rhythmIds.insert(r.id);
        // A display name equal to the id is refused, so a rhythm needs a written name of its own.
        QVERIFY2(!r.displayName.isEmpty() && r.displayName != r.id, qPrintable(r.id));
        QVERIFY2(!m_library->rhythmsForStyle(r.styleId).isEmpty(), qPrintable(r.id));
        // The lookup by style above and this search cover both directions: the style must list
        // rhythms, and it must itself be in the style list.
        const bool styleKnown = std::any_of(m_library->styles().cbegin(), m_library->styles().cend(),
                                            [&](const MusicalStyle& s) { return s.id == r.styleId; });
        QVERIFY2(styleKnown, qPrintable(r.id));
        QVERIFY2(r.bpmMin <= r.referenceBpm && r.referenceBpm <= r.bpmMax && r.bpmMin > 0,
                 qPrintable(r.id));
        const TimeSignature& ts = r.timeSignature;
        QVERIFY2(ts.isValid(), qPrintable(r.id));
        // 6/8 counts as compound because 6 divides by 3 and exceeds 3. 3/8 fails the last
        // condition and must be marked simple.
        QCOMPARE(ts.isCompound, ts.denominator == 8 && ts.numerator % 3 == 0 && ts.numerator > 3);
        // Each flag stays set once one rhythm has that meter, so the checks after the loop need at
        // least one rhythm per meter, in any order.
        meters[0] |= ts == TimeSignature{4, 4, false};
        meters[1] |= ts == TimeSignature{3, 4, false};
        meters[2] |= ts == TimeSignature{2, 4, false};
        meters[3] |= ts == TimeSignature{6, 8, true};
    }
    QVERIFY(meters[0]);
    QVERIFY(meters[1]);
    QVERIFY(meters[2]);
    QVERIFY(meters[3]);
}

void TestShippedContent::carnavalito_isTwoFourWithItsGroove()
{
    const Rhythm* carnavalito = m_library->findRhythm("folklore_carnavalito");
    QVERIFY(carnavalito);
    // The extra parentheses are needed: the preprocessor does not group by braces and would split
    // the initializer at its commas into further macro arguments.
    QCOMPARE(carnavalito->timeSignature, (TimeSignature{2, 4, false}));
    // Must come before the next line, which dereferences the result; QVERIFY leaves the function
    // when it fails.
    QVERIFY(m_library->grooveForRhythm("folklore_carnavalito"));
    QVERIFY(!m_library->grooveForRhythm("folklore_carnavalito")->offsets.isEmpty());
}

void TestShippedContent::packages_nameLayersExplicitly()
{
    QSet<QString> layerIds;
    for (const QString& file : jsonFiles(kShipped + "/installed", ".content.json")) {
        const QJsonObject root = readObject(kShipped + "/installed/" + file);
        const QString rhythmId = root["rhythm"].toObject()["id"].toString();
        for (const QJsonValue& value : root["loopLayers"].toArray()) {
            const QJsonObject layer = value.toObject();
            const QString id = layer["id"].toString();
            QVERIFY2(!id.isEmpty(), qPrintable(file));
            QVERIFY2(!layerIds.contains(id), qPrintable(id)); // unique across all packages
            layerIds.insert(id);
            // The isString test matters when both ids are missing: each would read as an empty
            // string and the comparison alone would hold.
            QVERIFY2(layer["rhythmId"].isString() && layer["rhythmId"].toString() == rhythmId,
                     qPrintable(id));
            // Asked of the raw value, since toBool turns a missing field into false, which is
            // indistinguishable from a layer marked as drums.
            QVERIFY2(layer["pitched"].isBool(), qPrintable(id));
            QVERIFY2(layer["label"].isString(), qPrintable(id));
        }
        // Every variant belongs to a layer of its own package.
        for (const QJsonValue& value : root["loopVariants"].toArray()) {
            const QString layerId = value.toObject()["layerId"].toString();
            const LoopLayer* layer = m_library->findLayer(layerId);
            QVERIFY2(layer && layer->rhythmId == rhythmId, qPrintable(layerId));
        }
    }
}

void TestShippedContent::layers_drumsPlusTwoPitched()
{
    for (const Rhythm& r : m_library->rhythms()) {
        int drums = 0;
        int pitched = 0;
        for (const LoopLayer& layer : m_library->layersForRhythm(r.id)) {
            // Resolves through the instrument library after the reload, so the category checked is
            // that of the loaded instrument, not the text in the package.
            const Instrument* instrument = m_instruments->find(layer.instrumentId);
            QVERIFY2(instrument, qPrintable(layer.id));
            const bool percussion = instrument->category == InstrumentCategory::Percussion;
            // A drum part is exactly an unpitched layer on a Percussion instrument.
            QVERIFY2(percussion == !layer.pitched, qPrintable(layer.id));
            layer.pitched ? ++pitched : ++drums;
        }
        QVERIFY2(drums >= 1, qPrintable(r.id));
        QVERIFY2(pitched >= 2, qPrintable(r.id));
    }
}

void TestShippedContent::instruments_builtInOrListedByThePackage()
{
    for (const QString& file : jsonFiles(kShipped + "/installed", ".content.json")) {
        const QJsonObject root = readObject(kShipped + "/installed/" + file);
        // Starts empty for each package, so a layer cannot lean on an instrument that only another
        // package lists.
        QSet<QString> listed;
        for (const QJsonValue& value : root["instruments"].toArray()) {
            const QJsonObject instrument = value.toObject();
            const QString id = instrument["id"].toString();
            QVERIFY2(!id.isEmpty() && !listed.contains(id), qPrintable(file));
            listed.insert(id);
            QVERIFY2(instrument["name"].isString(), qPrintable(id));
            // Converting to the enum and back must reproduce the text, so a name that the
            // converters do not map onto itself fails.
            QCOMPARE(instrumentCategoryToString(
                         instrumentCategoryFromString(instrument["category"].toString())),
                     instrument["category"].toString());
            // Shipped rhythms bring no bank of their own: they must sound out of the box.
            QCOMPARE(instrument["source"].toString(), QStringLiteral("GeneralMidiBank"));
            // The default of -1 makes a missing or non-integer program fail the range check;
            // toInt's usual default of 0 would pass as a valid program.
            const int program = instrument["generalMidiProgram"].toInt(-1);
            QVERIFY2(program >= 0 && program <= 127, qPrintable(id));
        }
        for (const QJsonValue& value : root["loopLayers"].toArray()) {
            const QString instrumentId = value.toObject()["instrumentId"].toString();
            QVERIFY2(m_builtinIds.contains(instrumentId) || listed.contains(instrumentId),
                     qPrintable(file + ": " + instrumentId));
        }
    }
}

void TestShippedContent::variants_everySectionWellFormed()
{
    for (const Rhythm& r : m_library->rhythms()) {
        const double barLength = r.timeSignature.barLength();
        for (const LoopLayer& layer : m_library->layersForRhythm(r.id)) {
            for (LoopSection section : kSections) {
                const QList<LoopVariant> variants = m_library->variantsFor(layer.id, section);
                const QString where = layer.id + " " + loopSectionToString(section);
                QVERIFY2(!variants.isEmpty(), qPrintable(where));
                for (int i = 0; i < variants.size(); ++i) {
                    const LoopVariant& v = variants[i];
                    // Ties the list order to the numbering as well: the variant at position 0 must
                    // be number 1, so duplicates and unsorted results fail too.
                    QVERIFY2(v.variantIndex == i + 1, qPrintable(where)); // 1, 2, ... no gaps
                    QVERIFY2(v.durationBars >= 1 && v.durationBars <= 8, qPrintable(where));
                    QVERIFY2(!v.notes.isEmpty(), qPrintable(where));
                    const double length = v.durationBars * barLength;
                    for (const NoteEvent& n : v.notes) {
                        // A note may end exactly with its pattern. In one bar of 4/4, 4 beats, a
                        // start of 3.5 with duration 0.5 passes and with 0.75 fails. The 1e-9
                        // absorbs rounding in the sum.
                        QVERIFY2(n.startBeat >= 0 && n.durationBeats > 0
                                     && n.startBeat + n.durationBeats <= length + 1e-9,
                                 qPrintable(where));
                        // Velocity 0 is excluded because MIDI treats a note-on with velocity 0 as
                        // a note-off.
                        QVERIFY2(n.velocity >= 1 && n.velocity <= 127, qPrintable(where));
                        if (!layer.pitched)
                            QVERIFY2(n.pitch >= kFirstDrumKey && n.pitch <= kLastDrumKey,
                                     qPrintable(where));
                        else
                            QVERIFY2(n.pitch >= 28 && n.pitch <= 96, qPrintable(where));
                    }
                }
            }
        }
    }
}

void TestShippedContent::variants_noKeyStruckWhileItSounds()
{
    // A synthesiser releases a key at its first note-off, so a note struck while the same
    // key sounds is cut short. A block plays its pattern over and over: the first notes
    // come again right after the last. (Pitched keys map one to one to the song's key.)
    for (const Rhythm& r : m_library->rhythms()) {
        const double barLength = r.timeSignature.barLength();
        for (const LoopLayer& layer : m_library->layersForRhythm(r.id)) {
            for (LoopSection section : kSections) {
                for (const LoopVariant& v : m_library->variantsFor(layer.id, section)) {
                    const double length = v.durationBars * barLength;
                    // Gathers the collisions of one variant before failing, so a single run shows
                    // them together.
                    QStringList rings;
                    for (const NoteEvent& a : v.notes) {
                        // The inner loop also starts from the first note, so it meets earlier
                        // notes, which return in the next pass, and the note itself. With a length
                        // of 4, a note at 3 lasting 1.5 ends at 4.5, past the same key's return at
                        // 4, and is reported.
                        for (const NoteEvent& b : v.notes) {
                            if (a.pitch != b.pitch)
                                continue;
                            // b after a, in this pass or the next; a itself in the next.
                            const double next = b.startBeat > a.startBeat ? b.startBeat
                                                                          : b.startBeat + length;
                            // Two notes on one key at the same start need their own test, since
                            // the line above places b a whole pattern later. Comparing addresses
                            // keeps a note from clashing with itself, and works because both loops
                            // refer into the same list.
                            const bool together = &a != &b && b.startBeat == a.startBeat;
                            if (together || a.startBeat + a.durationBeats > next + 1e-9)
                                rings.append(QStringLiteral("%1 at %2 (%3 beats), again at %4")
                                                 .arg(a.pitch)
                                                 .arg(a.startBeat)
                                                 .arg(a.durationBeats)
                                                 .arg(b.startBeat));
                        }
                    }
                    const QString where = layer.id + " " + loopSectionToString(section)
                                          + QString::number(v.variantIndex);
                    QVERIFY2(rings.isEmpty(),
                             qPrintable(where + ": " + rings.join(QStringLiteral(", "))));
                }
            }
        }
    }
}

void TestShippedContent::pitchedPatterns_cMajorOverChordOne()
{
    for (const Rhythm& r : m_library->rhythms()) {
        const double barLength = r.timeSignature.barLength();
        for (const LoopLayer& layer : m_library->layersForRhythm(r.id)) {
            // Drum pitches select percussion sounds, so scale and chord mean nothing for them.
            if (!layer.pitched)
                continue;
            for (LoopSection section : kSections) {
                for (const LoopVariant& v : m_library->variantsFor(layer.id, section)) {
                    const QString where = layer.id + " " + loopSectionToString(section)
                                          + QString::number(v.variantIndex);
                    for (const NoteEvent& n : v.notes) {
                        // ChordMapper reads patterns as C major over chord I: scale notes move by
                        // scale steps, while a chromatic one keeps its semitone distance from the
                        // chord root.
                        QVERIFY2(inCMajor(n.pitch), qPrintable(where));
                        // What sounds on a downbeat states the chord.
                        const double inBar = std::fmod(n.startBeat, barLength);
                        // The second half catches a start that rounding left just below a bar
                        // line: fmod then gives almost a full bar instead of 0.
                        if (inBar < 1e-9 || barLength - inBar < 1e-9)
                            QVERIFY2(inChordI(n.pitch), qPrintable(where));
                    }
                }
            }
        }
    }
}

void TestShippedContent::grooves_suitTheirRhythm()
{
    for (const Rhythm& r : m_library->rhythms()) {
        const GrooveTemplate* groove = m_library->grooveForRhythm(r.id);
        QVERIFY2(groove && !groove->offsets.isEmpty(), qPrintable(r.id));
        const double barLength = r.timeSignature.barLength();
        // Compound meters move in eighths (half beats), simple ones in sixteenths.
        const double grid = r.timeSignature.isCompound ? 0.5 : 0.25;
        // Lies below the lowest allowed position, so a first entry at 0 passes the ascending
        // check.
        double previous = -1;
        bool downbeatAccented = false;
        for (const GrooveOffset& o : groove->offsets) {
            QVERIFY2(o.position >= 0 && o.position < barLength, qPrintable(r.id));
            QVERIFY2(o.position > previous, qPrintable(r.id)); // ascending, no duplicates
            previous = o.position;
            const double steps = o.position / grid;
            // Position 0.75 is 3 steps of 0.25 and passes in a simple meter; in a compound one it
            // is 1.5 steps of 0.5 and fails.
            QVERIFY2(std::abs(steps - std::round(steps)) < 1e-9, qPrintable(r.id));
            // A feel, not a different rhythm: well inside the humanizer's 1/8-beat window.
            QVERIFY2(std::abs(o.timingOffsetBeats) <= 0.05, qPrintable(r.id));
            QVERIFY2(std::abs(o.velocityOffset) <= 15, qPrintable(r.id));
            // Only an entry at exactly 0 with a positive offset counts, so a groove that leaves
            // out the downbeat fails after the loop.
            if (o.position == 0 && o.velocityOffset > 0)
                downbeatAccented = true;
        }
        QVERIFY2(downbeatAccented, qPrintable(r.id));
    }
}

// Lets a runner elsewhere start this class; qExec returns 0 when no test failed.
int runShippedContentTests(int argc, char** argv)
{
    TestShippedContent test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shippedcontent.moc"
