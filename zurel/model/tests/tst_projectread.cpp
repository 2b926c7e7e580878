/*
 * Checks what a Project makes of JSON: which values it keeps, which it replaces with a default and
 * which it holds to the end of a range. The tests read small JSON texts or objects and look at
 * single fields or at what toJson writes back. The widest test is a table whose files and field
 * access come from filefields; its rows fix that a number is judged by type and wholeness first
 * and by range after that. Others cover larger units: elements of another type, the meter as a
 * whole, the order of records and a second read of a saved song.
 */
#include "filefields.h"
#include "songfixtures.h"

#include "zurel/model/project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <limits>

using filefields::Field;
using filefields::FieldInfo;
using songfixtures::fillEveryField;
using songfixtures::indented;
using songfixtures::meter;
using songfixtures::parse;
using songfixtures::read;
using songfixtures::verifyNewProjectExceptTracks;

// Qt Test calls the private slots in the order they are declared. A slot whose name ends in _data
// is not a test: it runs before the slot it is named after and fills that one's rows. Q_OBJECT
// stands in a .cpp file here, which is why the generated .moc file is included at the end; without
// it the class would not link.
class TestProjectRead : public QObject
{
    Q_OBJECT

private slots:
    void loadJson_emptyObject_givesNewProjectContent();
    void loadJson_intoFilledProject_replacesEverything();
    void fromJson_parent_ownsProjectWithFileContent();

    void loadJson_fieldValue_readsValueOrDefault_data();
    void loadJson_fieldValue_readsValueOrDefault();

    void loadJson_notFiniteInSnapshot_heldOrDefault();
    void save_numbersBeyondRange_writesWhatWasReadAndKeepsIt();

    void loadJson_meterBelowOne_readsAsFourFour_data();
    void loadJson_meterBelowOne_readsAsFourFour();

    void loadJson_seedBeyond32Bits_keepsLowBitsAndWritesUnsigned();

    void loadJson_nonObjectElement_givesOneRecordOfDefaults_data();
    void loadJson_nonObjectElement_givesOneRecordOfDefaults();
    void loadJson_numberAsTrack_givesDefaultTrack();
    void loadJson_collapsedGroupsWithNonString_givesEmptyString();
    void loadJson_fileOrder_keptUnsortedAndUnmerged();
};

// An object without keys must leave a fresh Project as it was. The fields are checked first, then
// the written form is compared with that of a second new Project, which catches a difference in
// any value toJson writes.
void TestProjectRead::loadJson_emptyObject_givesNewProjectContent()
{
    Project project;
    project.loadJson(QJsonObject());

    QVERIFY(project.tracks.isEmpty());
    verifyNewProjectExceptTracks(project);
    // A failed QTest check returns only from the function it stands in, here the helper, so the
    // test has to ask and stop by itself; otherwise it would run on after the failure.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(project.toJson(), Project().toJson());
}

// Guards against reading on top of old content. The project starts with a value in every field and
// the file names a single track, so a field that loadJson left alone because its key is absent
// would still show the old song.
void TestProjectRead::loadJson_intoFilledProject_replacesEverything()
{
    // given: a song holding something in every field, chords included
    Project project;
    fillEveryField(project);
    // The spy is made after the filling, so it counts only what loadJson emits.
    QSignalSpy changed(&project, &Project::changed);

    // when: a file with one track and nothing else is read into it
    project.loadJson(parse(R"({"tracks": [{"name": "Bajo"}]})"));

    // then: only the file's content is left, the rest at its defaults, and nothing is announced
    QCOMPARE(project.tracks.size(), 1);
    QCOMPARE(project.tracks[0].name, QStringLiteral("Bajo"));
    QVERIFY(project.tracks[0].melodyBlocks.isEmpty());
    verifyNewProjectExceptTracks(project);
    if (QTest::currentTestFailed())
        return;
    // The helper leaves the note tracks out. Comparing with the same text read into a new project
    // covers the rest of the "Bajo" track as well, such as its humanize settings.
    QCOMPARE(project.toJson(), read(R"({"tracks": [{"name": "Bajo"}]})")->toJson());
    QCOMPARE(changed.count(), 0);
}

void TestProjectRead::fromJson_parent_ownsProjectWithFileContent()
{
    QObject parent;
    // fromJson returns a bare pointer that belongs to the given parent, so the test has no delete:
    // the project goes when parent leaves the scope. The tempo 180 lies within 40 to 240 and reads
    // as it stands, while the absent key signature stays at its default.
    Project* project = Project::fromJson(parse(R"({"name": "Vals", "bpm": 180})"), &parent);

    QVERIFY(project);
    QCOMPARE(project->parent(), &parent);
    QCOMPARE(project->name, QStringLiteral("Vals"));
    QCOMPARE(project->bpm, 180);
    QCOMPARE(project->keySignature, KeySignature());
}

// Each row holds a file, the field to look at and the value expected there. The expected value
// must have the field's own type, 0.4f for a float or uint(1) for a seed, because the test
// compares types too. Enumerations are given as int, the form in which fieldValue returns them.
void TestProjectRead::loadJson_fieldValue_readsValueOrDefault_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Field>("field");
    QTest::addColumn<QVariant>("expected");

    // Each field gets two rows: one with its key left out, which is what an empty value means to
    // fileWith, and one with a JSON value of another type. Both expect the default, so a value of
    // the wrong type counts as absent and is not converted. A field added to fieldInfos is covered
    // without a change here.
    for (const FieldInfo& info : filefields::fieldInfos()) {
        QTest::addRow("%s: missing", info.label)
            << filefields::fileWith(info.field, QByteArray()) << info.field << info.defaultValue;
        QTest::addRow("%s: other JSON type %s", info.label, info.otherType)
            << filefields::fileWith(info.field, info.otherType) << info.field << info.defaultValue;
    }

    // The value is JSON text pasted into the file, so a word has to bring its own quotes, as in
    // "\"Minor\"", while a number stands bare.
    const auto row = [](const char* name, Field field, const QByteArray& value,
                        const QVariant& expected) {
        QTest::newRow(name) << filefields::fileWith(field, value) << field << expected;
    };
    // Takes the whole file as text, for cases in which the object around the field is itself
    // missing or of another type; fileWith builds that object and varies only the key inside it.
    const auto rawRow = [](const char* name, const QByteArray& file, Field field,
                           const QVariant& expected) {
        QTest::newRow(name) << file << field << expected;
    };

    rawRow("track without humanize: enabled", R"({"tracks": [{}]})", Field::HumanizeEnabled,
           true);
    rawRow("track without humanize: intensity", R"({"tracks": [{}]})",
           Field::HumanizeIntensity, 0.4f);
    rawRow("track without humanize: seed", R"({"tracks": [{}]})", Field::HumanizeSeed, uint(1));
    rawRow("humanize not an object: enabled", R"({"tracks": [{"humanize": false}]})",
           Field::HumanizeEnabled, true);
    rawRow("clip without tune: enabled", R"({"audioTracks": [{"clips": [{}]}]})",
           Field::TuneEnabled, false);
    rawRow("clip without tune: intensity", R"({"audioTracks": [{"clips": [{}]}]})",
           Field::TuneIntensity, 0.5f);
    // An object that is there but incomplete is read key by key: giving an intensity does not
    // switch the tuning on.
    rawRow("tune without enabled, with intensity",
           R"({"audioTracks": [{"clips": [{"tune": {"intensity": 0.9}}]}]})",
           Field::TuneEnabled, false);
    // The array [3, 4] is not understood as 3/4. The numerator reads as the default 4, not as 3.
    rawRow("meter not an object", R"({"timeSignature": [3, 4]})", Field::Numerator, 4);
    rawRow("key not an object", R"({"keySignature": "D"})", Field::Root, 0);
    rawRow("chord track not an object", R"({"harmonyTrack": true})", Field::HarmonyVolume,
           0.7f);

    row("bpm 97", Field::Bpm, "97", 97);
    // A whole-number field does not round: 97.5 gives the default 120, neither 97 nor 98. What
    // counts is the value and not its spelling, so 100.0 and 1e2 in the next rows are both taken
    // as 100.
    row("bpm 97.5 reads the default", Field::Bpm, "97.5", 120);
    row("bpm 100.0 is whole", Field::Bpm, "100.0", 100);
    row("bpm 1e2 is whole", Field::Bpm, "1e2", 100);
    row("bpm negative held to 40", Field::Bpm, "-5", 40);
    // Two rules meet at the edge of 32 bits. 2147483647 still fits an int, so it is a tempo out of
    // range and is held to 240. One more, 2147483648, does not fit and counts as unreadable, which
    // gives the default 120. Swapping the two steps would turn the second case into 240 as well.
    row("bpm INT_MAX held to 240", Field::Bpm, "2147483647", 240);
    row("bpm INT_MIN held to 40", Field::Bpm, "-2147483648", 40);
    row("bpm 2^31 beyond 32 bits", Field::Bpm, "2147483648", 120);
    row("bpm -2^31-1 beyond 32 bits", Field::Bpm, "-2147483649", 120);
    row("bpm 2^32 beyond 32 bits", Field::Bpm, "4294967296", 120);
    row("bpm 1e300", Field::Bpm, "1e300", 120);
    row("velocity 64.0 reads 64", Field::NoteVelocity, "64.0", 64);
    row("velocity 64.5 reads the default", Field::NoteVelocity, "64.5", 100);
    row("velocity 300 held to 127", Field::NoteVelocity, "300", 127);
    row("pitch beyond 32 bits", Field::NotePitch, "8589934652", 60);
    // A fraction again falls back to the default, here 1, and is not cut to 2.
    row("variantIndex fraction", Field::LoopVariant, "2.5", 1);
    row("variantIndex 3", Field::LoopVariant, "3", 3);
    row("barIndex beyond 32 bits", Field::BarIndex, "-4294967296", 0);
    row("barIndex 7", Field::BarIndex, "7", 7);
    row("degree 9 held to 7", Field::Degree, "9", 7);
    row("degree fraction", Field::Degree, "4.5", 1);
    row("rootPitchClass 14 held to 11", Field::Root, "14", 11);
    row("rootPitchClass INT_MIN held to 0", Field::Root, "-2147483648", 0);
    row("numerator 7", Field::Numerator, "7", 7);
    row("denominator fraction", Field::Denominator, "8.5", 4);
    row("note startBeat fraction", Field::NoteStart, "1.375", 1.375);
    // A note may start before beat 0, so -0.5 is kept. A loop block may not: its start of -1 is
    // held to 0 further down.
    row("note startBeat negative", Field::NoteStart, "-0.5", -0.5);
    row("clip gain whole number", Field::ClipGain, "2", 2.0f);
    row("track volume 0.25", Field::TrackVolume, "0.25", 0.25f);
    row("track name", Field::TrackName, "\"Guitarra\"", QStringLiteral("Guitarra"));
    row("song name with accents", Field::Name, "\"Canción\"", QStringLiteral("Canción"));
    row("isCompound true", Field::IsCompound, "true", true);
    row("humanize enabled false", Field::HumanizeEnabled, "false", false);

    // Numbers beyond their field's range read as the nearest end: what the editor shows.
    row("bpm 39 held to 40", Field::Bpm, "39", 40);
    row("bpm 241 held to 240", Field::Bpm, "241", 240);
    row("numerator 65 held to 64", Field::Numerator, "65", 64);
    // 1e9 is a whole number below 2147483647, so it passes as an int and is then held to 64. The
    // fraction 8.5 above fails that first step and reads as 4.
    row("denominator 1e9 held to 64", Field::Denominator, "1000000000", 64);
    row("rootPitchClass -1 held to 0", Field::Root, "-1", 0);
    // 1e39 is more than a float can hold, about 3.4e38 at most. The field must still end at 1, not
    // at an infinity and not at the default 0.8.
    row("track volume 1e39 held to 1", Field::TrackVolume, "1e39", 1.0f);
    row("track volume 1.5 held to 1", Field::TrackVolume, "1.5", 1.0f);
    row("track volume -0.5 held to 0", Field::TrackVolume, "-0.5", 0.0f);
    row("humanize intensity 2 held to 1", Field::HumanizeIntensity, "2", 1.0f);
    row("humanize intensity -1 held to 0", Field::HumanizeIntensity, "-1", 0.0f);
    // Positions and lengths in beats share the limit of 100000. A melody block's start may go as
    // far below zero, whereas a length stops at 0, as the row with -3 shows.
    row("melody startBeat 1e12 held to 100000", Field::MelodyStart, "1e12", 100000.0);
    row("melody startBeat -1e300 held to -100000", Field::MelodyStart, "-1e300", -100000.0);
    row("melody durationBeats 1e300 held to 100000", Field::MelodyDuration, "1e300", 100000.0);
    row("melody durationBeats -3 held to 0", Field::MelodyDuration, "-3", 0.0);
    row("note pitch 128 held to 127", Field::NotePitch, "128", 127);
    row("note pitch -1 held to 0", Field::NotePitch, "-1", 0);
    row("note startBeat 1e300 held to 100000", Field::NoteStart, "1e300", 100000.0);
    row("note durationBeats -1 held to 0", Field::NoteDuration, "-1", 0.0);
    row("note durationBeats 1e300 held to 100000", Field::NoteDuration, "1e300", 100000.0);
    // The lowest velocity is 1, not 0, so a note with velocity 0 in the file comes out as 1 and
    // one with 300 as 127.
    row("velocity 0 held to 1", Field::NoteVelocity, "0", 1);
    row("loop startBeat -1 held to 0", Field::LoopStart, "-1", 0.0);
    row("loop startBeat 1e12 held to 100000", Field::LoopStart, "1e12", 100000.0);
    row("loop durationBeats 1e9 held to 100000", Field::LoopDuration, "1e9", 100000.0);
    row("voice track volume 1e39 held to 1", Field::AudioVolume, "1e39", 1.0f);
    row("offsetBeats -1e300 held to -100000", Field::ClipOffset, "-1e300", -100000.0);
    row("clip durationBeats -2 held to 0", Field::ClipDuration, "-2", 0.0);
    // Gain is a factor that may exceed 1, up to 10, unlike the volumes, which end at 1. The fades
    // below are in seconds and end at 1800.
    row("gain 1e39 held to 10", Field::ClipGain, "1e39", 10.0f);
    row("gain -1 held to 0", Field::ClipGain, "-1", 0.0f);
    row("fadeInSeconds 1e39 held to 1800", Field::ClipFadeIn, "1e39", 1800.0f);
    row("fadeOutSeconds -1 held to 0", Field::ClipFadeOut, "-1", 0.0f);
    row("tune intensity 2 held to 1", Field::TuneIntensity, "2", 1.0f);
    row("tune intensity -0.5 held to 0", Field::TuneIntensity, "-0.5", 0.0f);
    row("chord track volume 1e39 held to 1", Field::HarmonyVolume, "1e39", 1.0f);
    row("barIndex -1 held to 0", Field::BarIndex, "-1", 0);
    // With 4 beats to a bar of 4/4, beat 100000 is where bar 25000 starts, counting from 0. The
    // limit of the index thus follows from the limit in beats; changing one means changing the
    // other.
    row("barIndex INT_MAX held to the bar at beat 100000", Field::BarIndex, "2147483647", 25000);
    row("degree 0 held to 1", Field::Degree, "0", 1);
    row("chord startBeat 1e300 held to 100000", Field::EventStart, "1e300", 100000.0);
    row("chord durationBeats -1 held to 0", Field::EventDuration, "-1", 0.0);

    // Words for enumerations must match exactly. A different case, a trailing space or a word that
    // belongs to another enumeration, such as "Final" for a mode, gives the default: Major for the
    // mode, Normal for the section and Triad for the extension.
    row("mode Minor", Field::Mode, "\"Minor\"", int(KeyMode::Minor));
    row("mode Dorian", Field::Mode, "\"Dorian\"", int(KeyMode::Dorian));
    row("mode Lydian", Field::Mode, "\"Lydian\"", int(KeyMode::Lydian));
    row("mode Major", Field::Mode, "\"Major\"", int(KeyMode::Major));
    row("mode minor in lower case", Field::Mode, "\"minor\"", int(KeyMode::Major));
    row("mode DORIAN in upper case", Field::Mode, "\"DORIAN\"", int(KeyMode::Major));
    row("mode with a space", Field::Mode, "\"Lydian \"", int(KeyMode::Major));
    row("mode word of another enumeration", Field::Mode, "\"Final\"", int(KeyMode::Major));
    row("section Intro", Field::LoopSectionWord, "\"Intro\"", int(LoopSection::Intro));
    row("section Intermedio", Field::LoopSectionWord, "\"Intermedio\"",
        int(LoopSection::Intermedio));
    row("section Final", Field::LoopSectionWord, "\"Final\"", int(LoopSection::Final));
    row("section intro in lower case", Field::LoopSectionWord, "\"intro\"",
        int(LoopSection::Normal));
    row("section FINAL in upper case", Field::LoopSectionWord, "\"FINAL\"",
        int(LoopSection::Normal));
    row("section word of another enumeration", Field::LoopSectionWord, "\"Seventh\"",
        int(LoopSection::Normal));
    row("section empty word", Field::LoopSectionWord, "\"\"", int(LoopSection::Normal));
    row("extension Seventh", Field::Extension, "\"Seventh\"", int(ChordExtension::Seventh));
    row("extension Ninth", Field::Extension, "\"Ninth\"", int(ChordExtension::Ninth));
    row("extension seventh in lower case", Field::Extension, "\"seventh\"",
        int(ChordExtension::Triad));
    row("extension NINTH in upper case", Field::Extension, "\"NINTH\"",
        int(ChordExtension::Triad));
    row("extension word of another enumeration", Field::Extension, "\"Minor\"",
        int(ChordExtension::Triad));

    // The seed is the exception among the whole numbers: it is not held to a range but keeps its
    // low 32 bits. So -1 becomes 4294967295, and 4294967297, which is 2^32 + 1, becomes 1. The
    // default 1 is left for values that are not whole, such as 0.5, or do not fit 64 bits, such as
    // 1e19.
    row("seed -1", Field::HumanizeSeed, "-1", uint(4294967295u));
    row("seed 4294967297", Field::HumanizeSeed, "4294967297", uint(1));
    row("seed 4294967296", Field::HumanizeSeed, "4294967296", uint(0));
    row("seed -4294967295", Field::HumanizeSeed, "-4294967295", uint(1));
    row("seed 4294967295", Field::HumanizeSeed, "4294967295", uint(4294967295u));
    row("seed 2^31", Field::HumanizeSeed, "2147483648", uint(2147483648u));
    row("seed fraction", Field::HumanizeSeed, "0.5", uint(1));
    row("seed 12.0 is whole", Field::HumanizeSeed, "12.0", uint(12));
    row("seed beyond 64 bits", Field::HumanizeSeed, "1e19", uint(1));
}

void TestProjectRead::loadJson_fieldValue_readsValueOrDefault()
{
    QFETCH(QByteArray, file);
    QFETCH(Field, field);
    QFETCH(QVariant, expected);

    const auto project = read(file);
    const QVariant actual = filefields::fieldValue(*project, field);

    // An invalid variant means the record itself is absent. Asking first gives a clear message in
    // place of a puzzling type mismatch below.
    QVERIFY2(actual.isValid(), "the record holding the field was not read");
    // QVariant compares numbers of different types by value, so an int 1 would equal a uint 1. The
    // type names are compared separately to catch a field read or returned in another type.
    QCOMPARE(QByteArray(actual.typeName()), QByteArray(expected.typeName()));
    QCOMPARE(actual, expected);
}

void TestProjectRead::loadJson_notFiniteInSnapshot_heldOrDefault()
{
    // given: an undo snapshot of a song holding infinities and NaN, which no file can hold
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The objects are built in memory and go to loadJson without passing through text. QJsonObject
    // keeps infinities and NaN as doubles, whereas JSON text has no way to write them.
    const QJsonObject note{{"startBeat", nan}, {"durationBeats", inf}};
    const QJsonObject block{{"startBeat", -inf}, {"notes", QJsonArray{note}}};
    const QJsonObject track{{"volume", inf},
                            {"humanize", QJsonObject{{"intensity", nan}}},
                            {"melodyBlocks", QJsonArray{block}}};
    const QJsonObject voice{{"volume", nan}, {"clips", QJsonArray{QJsonObject{{"gain", -inf}}}}};

    // when
    Project project;
    project.loadJson({{"tracks", QJsonArray{track}}, {"audioTracks", QJsonArray{voice}}});

    // then: an infinity reads as the nearer end, NaN as the default
    QCOMPARE(project.tracks[0].volume, 1.0f);
    // NaN compares false with both ends of a range, so a plain clamp would let it through. It
    // needs a check of its own, and the outcome is the field's default: 0.4 here, 0 for the note's
    // start and 0.8 for the voice track's volume.
    QCOMPARE(project.tracks[0].humanize.intensity, 0.4f);
    QCOMPARE(project.tracks[0].melodyBlocks[0].startBeat, -100000.0);
    QCOMPARE(project.tracks[0].melodyBlocks[0].notes[0].startBeat, 0.0);
    QCOMPARE(project.tracks[0].melodyBlocks[0].notes[0].durationBeats, 100000.0);
    QCOMPARE(project.audioTracks[0].volume, 0.8f);
    QCOMPARE(project.audioTracks[0].clips[0].gain, 0.0f);
}

void TestProjectRead::save_numbersBeyondRange_writesWhatWasReadAndKeepsIt()
{
    // given: a file whose numbers lie beyond their fields, some beyond a float's reach
    const QByteArray file = R"({"bpm": 1000, "timeSignature": {"numerator": 7, "denominator": 1e9},
        "tracks": [{"volume": 1e39, "humanize": {"intensity": 1e39},
                    "melodyBlocks": [{"startBeat": 1e300, "durationBeats": 1e300,
                                      "notes": [{"pitch": 1000, "velocity": -5}]}],
                    "loopBlocks": [{"startBeat": -4, "durationBeats": 1e9}]}],
        "audioTracks": [{"volume": -1e39, "clips": [{"gain": 1e39, "fadeInSeconds": 1e39,
                                                     "tune": {"intensity": 1e39}}]}],
        "harmonyTrack": {"volume": 1e39, "blocks": [{"barIndex": 1e9, "events": [{}]}]}})";

    // when: it is opened and saved, then the saved text opened again
    const auto first = read(file);
    // Qt writes a number that is not finite as null. The search for "null" in this text therefore
    // shows whether an infinity got past the reader into the saved file.
    const QByteArray saved = indented(first->toJson());
    const auto second = read(saved);

    // then: nothing is written as null, and the reopened song is the one that was shown
    QVERIFY2(!saved.contains("null"), saved.constData());
    QCOMPARE(first->tracks[0].volume, 1.0f);
    // A value held to the end of its range lies inside the range, so a second read must change
    // nothing: a bpm of 1000 is shown as 240, saved as 240 and read again as 240. Comparing the
    // text as well shows that saving once more gives the same bytes.
    QCOMPARE(second->toJson(), first->toJson());
    QCOMPARE(indented(second->toJson()), saved);
}

// A numerator or denominator below 1 is not held to 1. It discards the whole meter, the valid part
// and the compound flag included: 3/0 compound reads as plain 4/4. The end beat is the block's end
// at 5 taken up to the next bar line, which is 8 in bars of 4 beats and 6 in 6/8, where a bar has
// 3.
void TestProjectRead::loadJson_meterBelowOne_readsAsFourFour_data()
{
    QTest::addColumn<QByteArray>("meter");
    QTest::addColumn<TimeSignature>("expected");
    QTest::addColumn<double>("expectedEndBeat");

    // The song's one melody block ends at beat 5.
    QTest::newRow("denominator 0")
        << QByteArray(R"({"numerator": 3, "denominator": 0, "isCompound": true})")
        << meter(4, 4, false) << 8.0;
    QTest::newRow("numerator -3")
        << QByteArray(R"({"numerator": -3, "denominator": 8, "isCompound": true})")
        << meter(4, 4, false) << 8.0;
    QTest::newRow("both 0") << QByteArray(R"({"numerator": 0, "denominator": 0})")
                            << meter(4, 4, false) << 8.0;
    QTest::newRow("denominator -4") << QByteArray(R"({"numerator": 2, "denominator": -4})")
                                    << meter(4, 4, false) << 8.0;
    QTest::newRow("numerator INT_MIN")
        << QByteArray(R"({"numerator": -2147483648, "denominator": 4})") << meter(4, 4, false)
        << 8.0;
    QTest::newRow("1/1 is kept") << QByteArray(R"({"numerator": 1, "denominator": 1})")
                                 << meter(1, 1, false) << 8.0;
    QTest::newRow("6/8 compound is kept")
        << QByteArray(R"({"numerator": 6, "denominator": 8, "isCompound": true})")
        << meter(6, 8, true) << 6.0;
    // The order of the steps shows here. The numerator 0.5 is first replaced by its default 4, and
    // only then is the meter judged; 4/8 has no part below 1, so the denominator and the compound
    // flag stay.
    QTest::newRow("numerator fraction reads 4, then the meter is valid")
        << QByteArray(R"({"numerator": 0.5, "denominator": 8, "isCompound": true})")
        << meter(4, 8, true) << 6.0;
}

void TestProjectRead::loadJson_meterBelowOne_readsAsFourFour()
{
    // This local name hides the fixture function meter within the test; here it is the JSON text
    // of the meter.
    QFETCH(QByteArray, meter);
    QFETCH(TimeSignature, expected);
    QFETCH(double, expectedEndBeat);

    // The block has no startBeat and so begins at 0, which puts its end at beat 5.
    const auto project = read(R"({"timeSignature": )" + meter
                              + R"(, "tracks": [{"melodyBlocks": [{"durationBeats": 5}]}]})");

    QCOMPARE(project->timeSignature.numerator, expected.numerator);
    QCOMPARE(project->timeSignature.denominator, expected.denominator);
    QCOMPARE(project->timeSignature.isCompound, expected.isCompound);
    QCOMPARE(project->endBeat(), expectedEndBeat);
    // The end beat lies on a bar line, so the division leaves no remainder: 8 beats in bars of 4
    // are 2 bars.
    QCOMPARE(project->barCount(1), int(expectedEndBeat / project->timeSignature.barLength()));
}

// Follows a seed through reading and writing. The table above checks the value as read; this test
// adds the JSON number and the saved text, where a seed passed through a signed int would show up
// as -1.
void TestProjectRead::loadJson_seedBeyond32Bits_keepsLowBitsAndWritesUnsigned()
{
    const auto project = read(R"({"tracks": [{"humanize": {"seed": -1}},
                                             {"humanize": {"seed": 4294967297}}]})");
    QCOMPARE(project->tracks.size(), 2);
    QCOMPARE(project->tracks[0].humanize.seed, quint32(4294967295u));
    QCOMPARE(project->tracks[1].humanize.seed, quint32(1));

    const QJsonObject written = project->toJson();
    const QJsonValue seed =
        written["tracks"].toArray()[0].toObject()["humanize"].toObject()["seed"];
    QCOMPARE(seed.toInteger(), Q_INT64_C(4294967295));
    QCOMPARE(seed.toDouble(), 4294967295.0);
    // The digits must stand in full in the saved text, with no sign and no exponent.
    QVERIFY(indented(written).contains("\"seed\": 4294967295"));
    // The low bits that were read are what is written, so the file's 4294967297 comes back as 1.
    QCOMPARE(written["tracks"].toArray()[1].toObject()["humanize"].toObject()["seed"].toInteger(),
             Q_INT64_C(1));
}

// Each row pairs a file holding something of the wrong type with a file that must read the same.
// An element that is not an object keeps its place as a record of defaults instead of being
// dropped, so the elements after it do not move: track "B" stays the fourth.
void TestProjectRead::loadJson_nonObjectElement_givesOneRecordOfDefaults_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("sameAs");

    QTest::newRow("track is a number") << QByteArray(R"({"tracks": [5]})")
                                       << QByteArray(R"({"tracks": [{}]})");
    QTest::newRow("tracks of null, text and array")
        << QByteArray(R"({"tracks": [null, "x", [1], {"name": "B"}]})")
        << QByteArray(R"({"tracks": [{}, {}, {}, {"name": "B"}]})");
    QTest::newRow("melody block is text")
        << QByteArray(R"({"tracks": [{"melodyBlocks": ["a", {"startBeat": 2}]}]})")
        << QByteArray(R"({"tracks": [{"melodyBlocks": [{}, {"startBeat": 2}]}]})");
    QTest::newRow("note is a number")
        << QByteArray(R"({"tracks": [{"melodyBlocks": [{"notes": [5, {"pitch": 64}, null]}]}]})")
        << QByteArray(R"({"tracks": [{"melodyBlocks": [{"notes": [{}, {"pitch": 64}, {}]}]}]})");
    QTest::newRow("loop block is true")
        << QByteArray(R"({"tracks": [{"loopBlocks": [true]}]})")
        << QByteArray(R"({"tracks": [{"loopBlocks": [{}]}]})");
    QTest::newRow("voice track is a number") << QByteArray(R"({"audioTracks": [3, 4]})")
                                             << QByteArray(R"({"audioTracks": [{}, {}]})");
    QTest::newRow("clip is null") << QByteArray(R"({"audioTracks": [{"clips": [null]}]})")
                                  << QByteArray(R"({"audioTracks": [{"clips": [{}]}]})");
    QTest::newRow("chord block is a number")
        << QByteArray(R"({"harmonyTrack": {"blocks": [1, {"barIndex": 2}]}})")
        << QByteArray(R"({"harmonyTrack": {"blocks": [{}, {"barIndex": 2}]}})");
    QTest::newRow("chord event is text")
        << QByteArray(R"({"harmonyTrack": {"blocks": [{"barIndex": 2, "events": ["V"]}]}})")
        << QByteArray(R"({"harmonyTrack": {"blocks": [{"barIndex": 2, "events": [{}]}]}})");
    // Where the list itself is of another type there are no elements to stand in for, so it reads
    // as empty and not as one default record.
    QTest::newRow("tracks not an array") << QByteArray(R"({"tracks": {"name": "A"}})")
                                         << QByteArray("{}");
    QTest::newRow("notes not an array")
        << QByteArray(R"({"tracks": [{"melodyBlocks": [{"notes": "do re mi"}]}]})")
        << QByteArray(R"({"tracks": [{"melodyBlocks": [{}]}]})");
    QTest::newRow("events not an array")
        << QByteArray(R"({"harmonyTrack": {"blocks": [{"events": 5}]}})")
        << QByteArray(R"({"harmonyTrack": {"blocks": [{}]}})");
}

// Both files are compared by what toJson writes after reading, which covers nested records without
// naming their fields.
void TestProjectRead::loadJson_nonObjectElement_givesOneRecordOfDefaults()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, sameAs);

    QCOMPARE(read(file)->toJson(), read(sameAs)->toJson());
}

// States the defaults in figures. The table above only shows that [5] and [{}] read alike, which
// would also hold if both gave the same wrong values.
void TestProjectRead::loadJson_numberAsTrack_givesDefaultTrack()
{
    const auto project = read(R"({"tracks": [5]})");

    QCOMPARE(project->tracks.size(), 1);
    const Track& track = project->tracks[0];
    QVERIFY(track.name.isEmpty());
    QVERIFY(track.instrumentId.isEmpty());
    QCOMPARE(track.volume, 0.8f);
    QCOMPARE(track.muted, false);
    QCOMPARE(track.solo, false);
    QCOMPARE(track.isAccompaniment, false);
    QVERIFY(track.layerId.isEmpty());
    QCOMPARE(track.humanize.enabled, true);
    QCOMPARE(track.humanize.intensity, 0.4f);
    QCOMPARE(track.humanize.seed, quint32(1));
    QVERIFY(track.melodyBlocks.isEmpty());
    QVERIFY(track.loopBlocks.isEmpty());
}

// The list of group names follows the same rule as the records: an element that is not text leaves
// an empty string in its place, so three elements remain three. They are also written back as
// three strings, without the number or the null.
void TestProjectRead::loadJson_collapsedGroupsWithNonString_givesEmptyString()
{
    const auto project = read(R"({"collapsedGroups": [1, "acomp/percusion", null]})");

    QCOMPARE(project->collapsedGroups,
             QStringList({QString(), QStringLiteral("acomp/percusion"), QString()}));
    QCOMPARE(project->toJson()["collapsedGroups"].toArray(),
             QJsonArray({QString(), QStringLiteral("acomp/percusion"), QString()}));
    // Text where the list should be is not taken as a list of one name.
    QVERIFY(read(R"({"collapsedGroups": "acomp/percusion"})")->collapsedGroups.isEmpty());
}

// Reading must not tidy the song. Each part of the file is placed so that sorting, merging or
// resizing would change a value checked below.
void TestProjectRead::loadJson_fileOrder_keptUnsortedAndUnmerged()
{
    // given: a file with two chord blocks of one bar, blocks and notes out of order
    const QByteArray file = R"({
        "tracks": [
            {"name": "B", "melodyBlocks": [
                {"startBeat": 8, "durationBeats": 2, "notes": [
                    {"pitch": 67, "startBeat": 3.5, "durationBeats": 1.5},
                    {"pitch": 60, "startBeat": 0.5},
                    {"pitch": 64, "startBeat": 0.5}]},
                {"startBeat": 0}]},
            {"name": "A", "loopBlocks": [{"startBeat": 12}, {"startBeat": 4}]}],
        "harmonyTrack": {"blocks": [
            {"barIndex": 3, "events": [{"degree": 5, "startBeat": 2},
                                       {"degree": 4, "startBeat": 0}]},
            {"barIndex": 1, "events": [{"degree": 2}]},
            {"barIndex": 3, "events": [{"degree": 6}]}]}
    })";

    // when
    const auto project = read(file);

    // then: everything stands as in the file, and a block is not fitted to its notes
    QCOMPARE(project->tracks.size(), 2);
    QCOMPARE(project->tracks[0].name, QStringLiteral("B"));
    QCOMPARE(project->tracks[1].name, QStringLiteral("A"));
    const MelodyBlock& block = project->tracks[0].melodyBlocks[0];
    QCOMPARE(project->tracks[0].melodyBlocks.size(), 2);
    QCOMPARE(block.startBeat, 8.0);
    // The first note ends at beat 3.5 + 1.5 = 5, beyond the block's length of 2, and the length
    // still stays 2.
    QCOMPARE(block.durationBeats, 2.0);
    QCOMPARE(block.notes.size(), 3);
    // Sorting by start would put 67 last, since it starts at 3.5 and the other two at 0.5.
    QCOMPARE(block.notes[0].pitch, 67);
    QCOMPARE(block.notes[1].pitch, 60);
    QCOMPARE(block.notes[2].pitch, 64);
    QCOMPARE(project->tracks[1].loopBlocks[0].startBeat, 12.0);
    QCOMPARE(project->tracks[1].loopBlocks[1].startBeat, 4.0);

    const QList<HarmonyBlock>& chords = project->harmonyTrack.blocks;
    QCOMPARE(chords.size(), 3);
    // Bar 3 appears twice, around bar 1. Merged, there would be two blocks, with three chords in
    // bar 3; here the first keeps its two and the third its one.
    QCOMPARE(chords[0].barIndex, 3);
    QCOMPARE(chords[1].barIndex, 1);
    QCOMPARE(chords[2].barIndex, 3);
    QCOMPARE(chords[0].events.size(), 2);
    // Within a block the chords are not sorted either: degree 5 at beat 2 stays ahead of degree 4
    // at beat 0.
    QCOMPARE(chords[0].events[0].degree, 5);
    QCOMPARE(chords[0].events[1].degree, 4);
    QCOMPARE(chords[2].events[0].degree, 6);

    // and it is written back in the same order
    const QJsonArray written = project->toJson()["harmonyTrack"].toObject()["blocks"].toArray();
    QCOMPARE(written.size(), 3);
    QCOMPARE(written[0].toObject()["barIndex"].toInt(), 3);
    QCOMPARE(written[1].toObject()["barIndex"].toInt(), 1);
    QCOMPARE(written[2].toObject()["barIndex"].toInt(), 3);
}

// The entry point that main.cpp declares and lists. qExec runs the slots on this one object and
// returns the number of failed tests, so 0 means success.
int runProjectReadTests(int argc, char** argv)
{
    TestProjectRead test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectread.moc"
