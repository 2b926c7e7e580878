/*
 * Drives the self-test through its real entry points and compares the exact Spanish text it
 * prints, its exit code or verdict and the files it leaves. Two kinds of input feed it: copies of
 * the staged content, whole or in chosen pieces, and small rhythms written as JSON on the spot.
 * Either is laid out under a temporary folder that is new for each data row, then loaded by a
 * library or by the self-test itself. Printed text goes through a temporary stream so it can be
 * compared as a string. A change of wording or line order in the self-test therefore has to be
 * matched here.
 */
#include "zurel/app/accompanimentcheck.h"
#include "zurel/app/selftest.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include "testsupport/testselect.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The build must define the macro as a quoted string, because QStringLiteral accepts only a
// literal. Tests copy from or link to this folder and do their writing under the temporary one.
const QString kStaged = QStringLiteral(ZUREL_STAGED_RESOURCES_DIR);
const QString kTestRhythm = QStringLiteral("folklore_carnavalito");

// One loop layer of a fixture rhythm with its one Normal variation.
struct FixtureLayer
{
    // The fixture rows fill this struct by position, so the order of the fields matters. The label
    // is also what the check prints between « and » when the layer's track fails.
    QString label;
    bool pitched = true;
    QList<NoteEvent> notes;
    // Counted in 2/4 bars, so the default of 2 spans 4 beats, half of the song's 8.
    int durationBars = 2;
    // The test song asks for variation 1. Any other number gives a layer that gets its track but
    // has no notes to play.
    int variantIndex = 1;
};

} // namespace

// QFETCH and addColumn need the list type registered as a metatype. The macro specializes a Qt
// template and must stand at global scope, which is why the unnamed namespace closes before it and
// opens again after.
Q_DECLARE_METATYPE(FixtureLayer)
Q_DECLARE_METATYPE(QList<FixtureLayer>)

namespace {

// Creates the parent folders first, since QFile does not. If that fails, the open fails too and
// the result is false; a short write also counts as failure.
bool writeJson(const QString& path, const QJsonObject& object)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const QByteArray text = QJsonDocument(object).toJson();
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QJsonObject noteJson(const NoteEvent& note)
{
    return {{"pitch", note.pitch}, {"startBeat", note.startBeat},
            {"durationBeats", note.durationBeats}, {"velocity", note.velocity}};
}

// A content package of one rhythm in 2/4 and its groove, in a loops folder.
bool writeFixtureRhythm(const QString& loopsDir, const QString& rhythmId,
                        const QList<FixtureLayer>& layers, bool withGroove = true)
{
    QJsonArray layerArray;
    QJsonArray variantArray;
    for (int i = 0; i < layers.size(); ++i) {
        const FixtureLayer& layer = layers[i];
        // The index keeps ids unique even when two layers share a label: layer 0 of prueba_ritmo
        // becomes prueba_ritmo_capa0. The same id ties the layer to its variation below.
        const QString layerId = rhythmId + QStringLiteral("_capa%1").arg(i);
        layerArray.append(QJsonObject{{"id", layerId}, {"rhythmId", rhythmId},
                                      {"label", layer.label}, {"instrumentId", "gm_piano"},
                                      {"pitched", layer.pitched}});
        QJsonArray notes;
        for (const NoteEvent& note : layer.notes)
            notes.append(noteJson(note));
        variantArray.append(QJsonObject{{"layerId", layerId}, {"section", "Normal"},
                                        {"variantIndex", layer.variantIndex},
                                        {"durationBars", layer.durationBars}, {"notes", notes}});
    }
    const QJsonObject package{
        {"musicalStyle", QJsonObject{{"id", "prueba"}, {"displayName", "Prueba"}}},
        {"rhythm", QJsonObject{{"id", rhythmId}, {"displayName", "Ritmo de prueba"},
                               {"styleId", "prueba"},
                               {"timeSignature", QJsonObject{{"numerator", 2},
                                                             {"denominator", 4},
                                                             {"isCompound", false}}},
                               {"referenceBpm", 110}, {"bpmMin", 90}, {"bpmMax", 130},
                               {"grooveTemplateId", rhythmId}}},
        {"instruments", QJsonArray()},
        {"loopLayers", layerArray},
        {"loopVariants", variantArray},
    };
    if (!writeJson(loopsDir + "/installed/" + rhythmId + ".content.json", package))
        return false;
    if (!withGroove)
        return true;
    // The rhythm's grooveTemplateId, this rhythmId and the file name all carry the same id. The
    // single offset changes velocity by 4 and timing by 0, so the groove does not push fixture
    // notes towards a bar line.
    const QJsonObject groove{
        {"rhythmId", rhythmId},
        {"offsets", QJsonArray{QJsonObject{{"position", 0}, {"timingOffsetBeats", 0},
                                           {"velocityOffset", 4}}}},
    };
    return writeJson(loopsDir + "/grooves/" + rhythmId + ".groove.json", groove);
}

// Takes a path relative to the loops folder and keeps it on the other side. QFile::copy does not
// overwrite, so copying the same file twice into one resources folder returns false.
bool copyShipped(const QString& relative, const QString& resourcesDir)
{
    const QString target = resourcesDir + "/loops/" + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    return QFile::copy(kStaged + "/loops/" + relative, target);
}

// The staged content as an installation holds it: the loops copied (a reload rewrites their
// manifest), the General MIDI bank linked.
bool makeInstalledResources(const QString& resourcesDir)
{
    const QString loops = kStaged + QStringLiteral("/loops");
    QDirIterator it(loops, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Cuts the root and its slash, so <root>/installed/x.json becomes installed/x.json and can
        // be matched by prefix. Files outside the two folders, such as a manifest at the root, are
        // skipped.
        const QString relative = it.next().mid(loops.size() + 1);
        if (relative.startsWith(QLatin1String("installed/"))
            || relative.startsWith(QLatin1String("grooves/"))) {
            if (!copyShipped(relative, resourcesDir))
                return false;
        }
    }
    QDir().mkpath(resourcesDir + QStringLiteral("/soundfonts"));
    // The link target is made absolute because a relative one would be resolved from the link's
    // own folder, not from the working directory.
    return QFile::link(QFileInfo(kStaged + "/soundfonts/zurel_bank_gm.sf2").canonicalFilePath(),
                       resourcesDir + "/soundfonts/zurel_bank_gm.sf2");
}

// What `print` writes to a temporary stream, as text.
QString captured(const std::function<void(std::FILE*)>& print)
{
    std::FILE* out = std::tmpfile();
    // Without a stream `print` never runs, so the caller's exit code or flag keeps its starting
    // value. The text returned here matches no expected output, and the test fails with a readable
    // cause.
    if (!out)
        return QStringLiteral("<no temporary file>");
    print(out);
    // A stream open for both reading and writing needs a reposition between the two; this also
    // flushes what was printed and returns to the start.
    std::rewind(out);
    QByteArray text;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, out)) > 0)
        text.append(buffer, qsizetype(read));
    std::fclose(out);
    // Decoded once at the end, because a character of several bytes, such as « or ñ, may be split
    // between two reads of the buffer.
    return QString::fromUtf8(text);
}

// Runs the self-test and returns what it printed.
QString runCaptured(const QString& resourcesDir, const QString& outputDir, int* exitCode)
{
    return captured([&](std::FILE* out) { *exitCode = runSelfTest(resourcesDir, outputDir, out); });
}

QString checkCaptured(const Project& song, const LoopLibrary& library, bool* ok)
{
    return captured([&](std::FILE* out) { *ok = checkAccompanimentFollowsChords(song, library, out); });
}

// Start and duration are in beats, and the beat is a quarter note in 2/4, so the default 0.25 is a
// sixteenth. Velocity is fixed at 100.
NoteEvent n(int pitch, double start, double duration = 0.25)
{
    return NoteEvent{pitch, start, duration, 100};
}

// The seven white keys from middle C, starting at `start`, a sixteenth apart. Fixture notes
// keep clear of bar lines: the humanizer moves a note up to 0.014 beat either way.
QList<NoteEvent> wholeScale(double start)
{
    QList<NoteEvent> notes;
    const int pitches[] = {60, 62, 64, 65, 67, 69, 71};
    // With a start of 0.05 the notes begin at 0.05, 0.30 and so on up to 1.55, and the last ends
    // at 1.80. That stays inside a two-beat bar even after the humanizer's shift.
    for (int i = 0; i < 7; ++i)
        notes.append(n(pitches[i], start + i * 0.25));
    return notes;
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data, so both must be renamed together.
// Since the class lives in a .cpp file, its moc output has to be included at the end.
class TestSelfTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shippedContent_passesAndReportsFileSizes();
    void earlyFailure_endsWithOneLine_data();
    void earlyFailure_endsWithOneLine();
    void exportFailure_reportsTheExportersReason_data();
    void exportFailure_reportsTheExportersReason();
    void testSong_matchesTheRhythm();
    void accompanimentCheck_fixtures_data();
    void accompanimentCheck_fixtures();

private:
    // Held by pointer because a QTemporaryDir creates its folder on construction and cannot be
    // copied. Replacing it in init() deletes the previous folder, unless cleanup() has turned that
    // off.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSelfTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSelfTest::cleanup()
{
    // A failed row keeps its folder on disk so its files can be inspected.
    if (QTest::currentTestFailed())
        m_dir->setAutoRemove(false);
}

void TestSelfTest::shippedContent_passesAndReportsFileSizes()
{
    // Given the shipped content and bank, and an output folder that does not exist yet.
    const QString resources = m_dir->path() + QStringLiteral("/Zurel/resources");
    QVERIFY(makeInstalledResources(resources));
    const QString output = m_dir->path() + QStringLiteral("/salida/dos/niveles");
    // The expected counts are read from the same installed copy, so adding a rhythm or style to
    // the shipped content needs no edit here.
    InstrumentLibrary instruments(resources + "/soundfonts");
    LoopLibrary expected(resources + "/loops", &instruments);
    expected.reload();

    int exitCode = -1;
    const QString printed = runCaptured(resources, output, &exitCode);

    const QStringList lines = printed.split(QLatin1Char('\n'));
    // Checked before the single lines so that a failing run shows everything it printed.
    QVERIFY2(exitCode == 0, qPrintable(printed));
    QCOMPARE(lines.size(), 8); // seven lines, each ending in a line break
    QCOMPARE(lines[0], QStringLiteral("estilos: %1, ritmos: %2")
                           .arg(expected.styles().size())
                           .arg(expected.rhythms().size()));
    QCOMPARE(lines[1], QStringLiteral("acompañamiento sigue los acordes: OK"));
    QCOMPARE(lines[2], QStringLiteral("acordes silenciados sin tocar el arreglo: OK"));
    const QStringList files = {"selftest.mid", "selftest.wav", "selftest.mp3"};
    const QStringList labels = {"MIDI", "WAV", "MP3"};
    for (int i = 0; i < 3; ++i) {
        // Built after the run, so the size is that of the finished file, and the printed byte
        // count must equal it.
        const QFileInfo file(output + QLatin1Char('/') + files[i]);
        QVERIFY2(file.size() > 0, qPrintable(file.filePath()));
        QCOMPARE(lines[3 + i], QStringLiteral("%1 OK: %2 bytes").arg(labels[i]).arg(file.size()));
    }
    QCOMPARE(lines[6], QStringLiteral("roundtrip JSON: OK"));
    QCOMPARE(lines[7], QString());
    // The setup does not copy a manifest, so one found here was written by a reload.
    QVERIFY(QFileInfo::exists(resources + QStringLiteral("/loops/manifest.json")));
}

void TestSelfTest::earlyFailure_endsWithOneLine_data()
{
    QTest::addColumn<QStringList>("shipped"); // files copied from the shipped loops
    QTest::addColumn<QString>("printed");

    QTest::newRow("no content") << QStringList()
                                << "estilos: 0, ritmos: 0\n"
                                   "FALLO: no se cargaron los ritmos preinstalados\n";
    QTest::newRow("one rhythm")
        << QStringList{"installed/folklore_carnavalito.content.json",
                       "grooves/folklore_carnavalito.groove.json"}
        << "estilos: 1, ritmos: 1\nFALLO: no se cargaron los ritmos preinstalados\n";
    // Two rhythms get past the first check, where one did not, so this row reaches the second: the
    // Carnavalito is there but its groove is not.
    QTest::newRow("groove missing")
        << QStringList{"installed/folklore_carnavalito.content.json",
                       "installed/tropical_cumbia.content.json",
                       "grooves/tropical_cumbia.groove.json"}
        << "estilos: 2, ritmos: 2\nFALLO: falta el Carnavalito o su groove\n";
    // The reverse case, with the groove present and the rhythm absent. There is one style, as in
    // the "one rhythm" row, but two rhythms, and the run gets further.
    QTest::newRow("rhythm missing")
        << QStringList{"installed/tropical_cumbia.content.json",
                       "installed/tropical_salsa.content.json",
                       "grooves/tropical_cumbia.groove.json", "grooves/tropical_salsa.groove.json",
                       "grooves/folklore_carnavalito.groove.json"}
        << "estilos: 1, ritmos: 2\nFALLO: falta el Carnavalito o su groove\n";
}

void TestSelfTest::earlyFailure_endsWithOneLine()
{
    QFETCH(QStringList, shipped);
    QFETCH(QString, printed);

    const QString resources = m_dir->path() + QStringLiteral("/resources");
    // The row without content copies nothing, so the empty loops folder has to be made here.
    QVERIFY(QDir().mkpath(resources + QStringLiteral("/loops")));
    for (const QString& file : shipped)
        QVERIFY2(copyShipped(file, resources), qPrintable(file));
    const QString output = m_dir->path() + QStringLiteral("/salida");

    int exitCode = -1;
    QCOMPARE(runCaptured(resources, output, &exitCode), printed);
    QCOMPARE(exitCode, 1);
    // The self-test must give up before it creates the output folder, so a failed start leaves
    // nothing behind.
    QVERIFY(!QFileInfo::exists(output));
}

void TestSelfTest::exportFailure_reportsTheExportersReason_data()
{
    QTest::addColumn<QString>("blocked"); // made a folder so the export cannot write it
    QTest::addColumn<QString>("label");
    // Counts the failure line itself. Three lines come before the exports, which run in the order
    // MIDI, WAV, MP3 and stop at the first failure: a blocked WAV gives 3 + 1 + 1 = 5.
    QTest::addColumn<int>("lineCount");
    QTest::newRow("MIDI") << "selftest.mid" << "MIDI" << 4;
    QTest::newRow("WAV") << "selftest.wav" << "WAV" << 5;
    QTest::newRow("MP3") << "selftest.mp3" << "MP3" << 6;
}

void TestSelfTest::exportFailure_reportsTheExportersReason()
{
    QFETCH(QString, blocked);
    QFETCH(QString, label);
    QFETCH(int, lineCount);

    // Given a folder standing where one export's file goes.
    const QString resources = m_dir->path() + QStringLiteral("/resources");
    QVERIFY(makeInstalledResources(resources));
    const QString output = m_dir->path() + QStringLiteral("/salida");
    QVERIFY(QDir().mkpath(output + QLatin1Char('/') + blocked));

    int exitCode = -1;
    const QString printed = runCaptured(resources, output, &exitCode);

    // Then that export's line is the last one, with the exporter's reason.
    QCOMPARE(exitCode, 1);
    // Dropping empty parts removes the piece after the final line break, so last() is the failure
    // line and the size equals the printed lines.
    const QStringList lines = printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), lineCount);
    QCOMPARE(lines[2], QStringLiteral("acordes silenciados sin tocar el arreglo: OK"));
    // The \S demands some reason after the colon; its wording is left to the exporter.
    const QRegularExpression failure(QStringLiteral("^FALLO %1: \\S.*$").arg(label));
    QVERIFY2(failure.match(lines.last()).hasMatch(), qPrintable(lines.last()));
    for (int i = 3; i < lineCount - 1; ++i)
        QVERIFY2(lines[i].contains(QLatin1String(" OK: ")), qPrintable(lines[i]));
}

void TestSelfTest::testSong_matchesTheRhythm()
{
    const QString resources = m_dir->path() + QStringLiteral("/resources");
    QVERIFY(makeInstalledResources(resources));
    InstrumentLibrary instruments(resources + "/soundfonts");
    instruments.loadBuiltinGmInstruments();
    LoopLibrary library(resources + "/loops", &instruments);
    library.reload();
    const Rhythm* rhythm = library.findRhythm(kTestRhythm);
    QVERIFY(rhythm);

    const std::unique_ptr<Project> song = makeSelfTestSong(*rhythm, library);

    QCOMPARE(song->name, QStringLiteral("selftest"));
    QCOMPARE(song->bpm, rhythm->referenceBpm);
    QCOMPARE(song->timeSignature, rhythm->timeSignature);
    QCOMPARE(song->keySignature, (KeySignature{9, KeyMode::Minor}));
    const QList<LoopLayer> layers = library.layersForRhythm(kTestRhythm);
    // Track 0 is the melody and track 1 + i belongs to layer i, in the order the library returns
    // them.
    QCOMPARE(song->tracks.size(), 1 + layers.size());
    const Track& melody = song->tracks[0];
    QCOMPARE(melody.instrumentId, QStringLiteral("gm_flauta"));
    QVERIFY(instruments.find(melody.instrumentId));
    QCOMPARE(melody.melodyBlocks.size(), 1);
    QList<int> pitches;
    for (const NoteEvent& note : melody.melodyBlocks[0].notes)
        pitches.append(note.pitch);
    QCOMPARE(pitches, (QList<int>{69, 71, 72, 74, 76, 74, 72, 71}));
    for (int i = 0; i < layers.size(); ++i) {
        const Track& track = song->tracks[1 + i];
        QCOMPARE(track.name, layers[i].label);
        QCOMPARE(track.instrumentId, layers[i].instrumentId);
        QCOMPARE(track.loopBlocks.size(), 1);
        QCOMPARE(track.loopBlocks[0].layerId, layers[i].id);
        // Four bars of 2/4, the length of the whole song.
        QCOMPARE(track.loopBlocks[0].durationBeats, 8.0);
        QCOMPARE(track.loopBlocks[0].variantIndex, 1);
        // Each shipped layer needs a Normal variation 1, since that is the one its block names;
        // without it the track would be silent.
        QVERIFY(library.findVariant(layers[i].id, LoopSection::Normal, 1));
    }
    QList<int> degrees;
    for (const HarmonyBlock& block : song->harmonyTrack.blocks)
        degrees.append(block.events.first().degree);
    QCOMPARE(degrees, (QList<int>{1, 4, 5, 1}));
}

void TestSelfTest::accompanimentCheck_fixtures_data()
{
    QTest::addColumn<QList<FixtureLayer>>("layers");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("printed");

    // 37, 42 and 46 lie outside A minor, yet an unpitched layer is not held to the key or the
    // chords.
    const FixtureLayer offKeyDrums{"Bombo", false, {n(37, 0), n(42, 1), n(37, 2), n(46, 3.5)}};
    // All seven notes of the scale sound in each of the first two bars, so moving the pattern from
    // chord i to iv still yields the same set of pitch classes.
    const FixtureLayer sameOverIAndIV{"Arpegio", true, wholeScale(0.05) + wholeScale(2.05)};
    // The notes start at beat 4, after the two bars that are compared. Both sets are empty and
    // therefore equal, which is reported as not following the chords.
    const FixtureLayer lateStart{"Tardío", true, {n(60, 4), n(64, 5), n(67, 6)}, 4};
    const FixtureLayer silent{"Muda", true, {n(60, 0)}, 2, 2}; // no variation 1
    const FixtureLayer chromatic{"Cromática", true, {n(61, 0.05), n(60, 2.05)}};
    // The same C and G are written in both bars, so what sounds differs only if the chord
    // underneath moves them.
    const FixtureLayer following{"Bajo", true, {n(48, 0.05), n(55, 1), n(48, 2.05), n(55, 3)}};

    QTest::newRow("drums off the key pass") << QList<FixtureLayer>{offKeyDrums} << true << "";
    QTest::newRow("a bass that follows") << QList<FixtureLayer>{following} << true << "";
    QTest::newRow("same pitch classes over I and IV")
        << QList<FixtureLayer>{sameOverIAndIV} << false
        << "FALLO armonía: «Arpegio» toca lo mismo en el i que en el iv — no sigue los acordes\n";
    QTest::newRow("no notes in the first two bars")
        << QList<FixtureLayer>{lateStart} << false
        << "FALLO armonía: «Tardío» toca lo mismo en el i que en el iv — no sigue los acordes\n";
    QTest::newRow("a layer that never sounds")
        << QList<FixtureLayer>{silent} << false
        << "FALLO acompañamiento: «Muda» no sonó ninguna nota\n";
    // 61 is chromatic in the pattern: over chord i of A minor it lands on A# (70).
    QTest::newRow("a note outside the key")
        << QList<FixtureLayer>{chromatic} << false
        << "FALLO armonía: «Cromática» tocó una nota fuera de la tonalidad (70)\n";
    // The check goes on after a failure and reports in track order. The drums between the two
    // failing layers add no line.
    QTest::newRow("every failing track reported")
        << QList<FixtureLayer>{silent, offKeyDrums, sameOverIAndIV} << false
        << "FALLO acompañamiento: «Muda» no sonó ninguna nota\n"
           "FALLO armonía: «Arpegio» toca lo mismo en el i que en el iv — no sigue los acordes\n";
}

void TestSelfTest::accompanimentCheck_fixtures()
{
    QFETCH(QList<FixtureLayer>, layers);
    QFETCH(bool, ok);
    QFETCH(QString, printed);

    // Given the test song over a fixture rhythm (2/4, A minor, chords i iv v i).
    const QString loops = m_dir->path() + QStringLiteral("/loops");
    QVERIFY(writeFixtureRhythm(loops, QStringLiteral("prueba_ritmo"), layers));
    InstrumentLibrary instruments(m_dir->path() + QStringLiteral("/soundfonts"));
    instruments.loadBuiltinGmInstruments();
    LoopLibrary library(loops, &instruments);
    library.reload();
    const Rhythm* rhythm = library.findRhythm(QStringLiteral("prueba_ritmo"));
    QVERIFY(rhythm);
    const std::unique_ptr<Project> song = makeSelfTestSong(*rhythm, library);
    // A layer without variation 1 must still get a track, or the check would have nothing to
    // report as silent.
    QCOMPARE(song->tracks.size(), 1 + layers.size());

    // Starts as the opposite of the expected verdict, so a check that never sets it fails the last
    // comparison.
    bool passed = !ok;
    QCOMPARE(checkCaptured(*song, library, &passed), printed);
    QCOMPARE(passed, ok);
}

// Gives the test program a plain function to call, so the class can stay private to this source
// file.
int runSelfTestTests(int argc, char** argv)
{
    TestSelfTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_selftest.moc"
