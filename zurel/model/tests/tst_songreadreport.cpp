// What the song reader says it replaced: the list a pupil reads when a damaged song opens.
#include "filefields.h"
#include "songfixtures.h"

#include "zurel/model/project.h"
#include "zurel/model/songreadreport.h"

#include <QJsonArray>
#include <QTest>

using filefields::Field;
using filefields::FieldInfo;
using songfixtures::parse;

namespace {

// Loads into the caller's song when one is given, so a test can also look at what was read;
// otherwise into a scratch project that is dropped on return. Each call starts from a new report,
// so counts never carry over from one file to the next.
SongReadReport reportOf(const QByteArray& text, Project* song = nullptr)
{
    SongReadReport report;
    Project scratch;
    (song ? song : &scratch)->loadJson(parse(text), &report);
    return report;
}

// How the list names each field when it alone was replaced in the smallest file holding it.
QString named(Field field)
{
    // Fields the list treats as one thing share a case: any part of the meter gives "compás", any
    // humanizer field gives the same track entry. Phrases with "1" hold only because the file has
    // a single such item; the song's own fields and the chord track carry no count.
    switch (field) {
    case Field::Name: return QStringLiteral("nombre");
    case Field::Bpm: return QStringLiteral("tempo");
    case Field::Numerator:
    case Field::Denominator:
    case Field::IsCompound: return QStringLiteral("compás");
    case Field::Root:
    case Field::Mode: return QStringLiteral("tonalidad");
    case Field::TrackName: return QStringLiteral("nombre de 1 pista");
    case Field::TrackInstrument: return QStringLiteral("instrumento de 1 pista");
    case Field::TrackVolume: return QStringLiteral("volumen de 1 pista");
    case Field::TrackMuted: return QStringLiteral("silencio de 1 pista");
    case Field::TrackSolo: return QStringLiteral("solo de 1 pista");
    case Field::TrackIsAccompaniment: return QStringLiteral("tipo de 1 pista");
    case Field::TrackLayer: return QStringLiteral("capa de 1 pista");
    case Field::HumanizeEnabled:
    case Field::HumanizeIntensity:
    case Field::HumanizeSeed: return QStringLiteral("humanizador de 1 pista");
    case Field::MelodyStart: return QStringLiteral("inicio de 1 bloque de melodía");
    case Field::MelodyDuration: return QStringLiteral("duración de 1 bloque de melodía");
    case Field::NotePitch: return QStringLiteral("altura de 1 nota");
    case Field::NoteStart: return QStringLiteral("inicio de 1 nota");
    case Field::NoteDuration: return QStringLiteral("duración de 1 nota");
    case Field::NoteVelocity: return QStringLiteral("intensidad de 1 nota");
    case Field::LoopStart: return QStringLiteral("inicio de 1 bloque de ritmo");
    case Field::LoopDuration: return QStringLiteral("duración de 1 bloque de ritmo");
    case Field::LoopRhythm: return QStringLiteral("ritmo de 1 bloque de ritmo");
    case Field::LoopLayer: return QStringLiteral("capa de 1 bloque de ritmo");
    case Field::LoopSectionWord: return QStringLiteral("sección de 1 bloque de ritmo");
    case Field::LoopVariant: return QStringLiteral("variación de 1 bloque de ritmo");
    case Field::AudioName: return QStringLiteral("nombre de 1 pista de voz");
    case Field::AudioVolume: return QStringLiteral("volumen de 1 pista de voz");
    case Field::AudioMuted: return QStringLiteral("silencio de 1 pista de voz");
    case Field::AudioSolo: return QStringLiteral("solo de 1 pista de voz");
    case Field::ClipPath: return QStringLiteral("archivo de 1 toma");
    case Field::ClipOffset: return QStringLiteral("inicio de 1 toma");
    case Field::ClipDuration: return QStringLiteral("duración de 1 toma");
    case Field::ClipGain: return QStringLiteral("ganancia de 1 toma");
    case Field::ClipFadeIn: return QStringLiteral("fundido de entrada de 1 toma");
    case Field::ClipFadeOut: return QStringLiteral("fundido de salida de 1 toma");
    case Field::TuneEnabled:
    case Field::TuneIntensity: return QStringLiteral("afinación de 1 toma");
    // The same words appear when the whole harmonyTrack is not an object, so the text alone
    // doesn't tell these cases apart.
    case Field::HarmonyMuted:
    case Field::HarmonyVolume: return QStringLiteral("pista de acordes");
    case Field::BarIndex: return QStringLiteral("número de 1 compás de acordes");
    case Field::Degree: return QStringLiteral("grado de 1 acorde");
    case Field::Extension: return QStringLiteral("extensión de 1 acorde");
    case Field::EventStart: return QStringLiteral("inicio de 1 acorde");
    case Field::EventDuration: return QStringLiteral("duración de 1 acorde");
    }
    // Reached by a field with no case above. Empty means clean to the test, so such a field fails
    // its "other JSON type" row as soon as the report counts it as replaced.
    return QString();
}

// `count` notes in one block, each with `members` ("@" for its index).
QByteArray notes(int count, const QByteArray& members)
{
    // The braces are added here, so `members` is only what goes between them. With count 2,
    // `"pitch": 1@` becomes {"pitch": 10},{"pitch": 11}. The index is pasted as text, so it can
    // extend a number or sit inside a string. Each round replaces in a fresh copy, because
    // replace() works in place and would use up the "@".
    QByteArrayList list;
    for (int i = 0; i < count; ++i)
        list.append('{' + QByteArray(members).replace('@', QByteArray::number(i)) + '}');
    return R"({"tracks": [{"melodyBlocks": [{"notes": [)" + list.join(',') + "]}]}]}";
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name without the ending. The two names must stay matched. Q_OBJECT in a
// .cpp needs the .moc include at the end.
class TestSongReadReport : public QObject
{
    Q_OBJECT

private slots:
    void everyField_missingIsCleanAnotherTypeIsNamed_data();
    void everyField_missingIsCleanAnotherTypeIsNamed();
    void summary_data();
    void summary();
    void tracksLost_data();
    void tracksLost();
    void writtenSong_readsBackClean();
};

// Two rows per entry of fieldInfos(), so a field added there is tested with no change here, but it
// also needs its phrase in named().
void TestSongReadReport::everyField_missingIsCleanAnotherTypeIsNamed_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("summary"); // empty: clean
    for (const FieldInfo& info : filefields::fieldInfos()) {
        QTest::addRow("%s: missing", info.label) << filefields::fileWith(info.field, QByteArray())
                                                 << QString();
        QTest::addRow("%s: other JSON type %s", info.label, info.otherType)
            << filefields::fileWith(info.field, info.otherType) << named(info.field);
    }
}

void TestSongReadReport::everyField_missingIsCleanAnotherTypeIsNamed()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, summary);
    const SongReadReport report = reportOf(file);
    // Checked in both directions: a replacement without a text fails, and so does a text on a
    // clean report.
    QCOMPARE(report.isClean(), summary.isEmpty());
    QCOMPARE(report.summary(), summary);
    // One bad field inside a track must not pass for the loss of the tracks themselves.
    QVERIFY(!report.tracksLost);
}

// Texts are compared whole, so wording, plural, order and the ", " between entries are all fixed
// by these rows.
void TestSongReadReport::summary_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("summary"); // empty: clean

    // Given a file as a pupil may find it, then the list names what was replaced
    QTest::newRow("tempo, meter and a pitch as text")
        << QByteArray(R"({"bpm": "90", "timeSignature": {"numerator": "3"},
                          "tracks": [{"melodyBlocks": [{"notes": [{"pitch": "67"}]}]}]})")
        << "tempo, compás, altura de 1 nota";
    // The index lands inside the quotes, giving "60" up to "6249": every pitch is a text, whatever
    // its digits, so all 250 count.
    QTest::newRow("many notes, one field: counted")
        << notes(250, R"("pitch": "6@")") << "altura de 250 notas";
    // Pitch 200 is replaced in all three notes, while velocity runs 0, 1, 2 and 1 is accepted in
    // the clean row below. So the notes need not all have the same fields replaced for the names
    // to give way to a plain count, and that count is of notes, not of fields.
    QTest::newRow("notes with several fields: only counted")
        << notes(3, R"("pitch": 200, "velocity": @)") << "3 notas";
    // Pitches 10 to 19, 110 to 139: the twelve above 127 are held.
    QTest::newRow("some notes of many") << notes(40, R"("pitch": 1@)") << "altura de 12 notas";
    // Also fixes accepted edge values: pitch 127, velocity 1, volume 1 and a start before beat 0.
    QTest::newRow("in range, whole numbers written with a point: clean")
        << QByteArray(R"({"bpm": 100.0, "timeSignature": {"numerator": 6, "denominator": 8},
                          "tracks": [{"volume": 1, "melodyBlocks": [{"notes": [
                              {"pitch": 127, "velocity": 1, "startBeat": -3.5}]}]}]})")
        << "";
    QTest::newRow("held to the range: bpm 300") << QByteArray(R"({"bpm": 300})") << "tempo";
    QTest::newRow("held to the range: volume 1.5")
        << QByteArray(R"({"tracks": [{"volume": 1.5}]})") << "volumen de 1 pista";
    // The count runs across blocks: one chord in each of two blocks gives 2.
    QTest::newRow("held to the range: durations of two chords")
        << QByteArray(R"({"harmonyTrack": {"blocks": [{"events": [{"durationBeats": -1}]},
                                                      {"events": [{"durationBeats": 1e300}]}]}})")
        << "duración de 2 acordes";
    // Tempo must be a whole number: 97.5 is replaced, though 100.0 in the clean row above is not.
    QTest::newRow("bpm a fraction") << QByteArray(R"({"bpm": 97.5})") << "tempo";
    QTest::newRow("seed beyond 64 bits") << QByteArray(R"({"tracks": [{"humanize": {"seed": 1e30}}]})")
                                         << "humanizador de 1 pista";
    QTest::newRow("seed -1 is a seed") << QByteArray(R"({"tracks": [{"humanize": {"seed": -1}}]})")
                                       << "";
    // TimeSignature::isValid() needs both parts to be at least 1, and barLength() gives 4.0 beats
    // otherwise. The pupil therefore hears another meter than the file states, and the list has to
    // say so.
    QTest::newRow("a meter of 0/4 plays as 4/4")
        << QByteArray(R"({"timeSignature": {"numerator": 0, "denominator": 4}})") << "compás";
    QTest::newRow("a mode in lower case") << QByteArray(R"({"keySignature": {"mode": "minor"}})")
                                          << "tonalidad";
    // These words must be recognised as written. Treating the fallback value as proof of a
    // replacement would wrongly list all three.
    QTest::newRow("the fallback words as written")
        << QByteArray(R"({"keySignature": {"mode": "Major"},
                          "tracks": [{"loopBlocks": [{"section": "Normal"}]}],
                          "harmonyTrack": {"blocks": [{"events": [{"extension": "Triad"}]}]}})")
        << "";
    // No count here: a text holds no entries to number.
    QTest::newRow("tracks a text") << QByteArray(R"({"name": "Zamba", "tracks": "Melodía"})")
                                   << "pistas";
    QTest::newRow("a track that is not an object, beside a good one")
        << QByteArray(R"({"tracks": [5, {"name": "Bajo"}]})") << "1 pista";
    // Counts the tracks, not the blocks, since a value that is no list doesn't tell how many
    // blocks there were.
    QTest::newRow("blocks of two tracks not lists")
        << QByteArray(R"({"tracks": [{"melodyBlocks": 1}, {"melodyBlocks": {}}]})")
        << "bloques de melodía de 2 pistas";
    // Two bad fields of one humanizer still make one track, not two.
    QTest::newRow("a track's humanizer, by two of its fields")
        << QByteArray(R"({"tracks": [{"humanize": {"enabled": 1, "intensity": 3}}]})")
        << "humanizador de 1 pista";
    QTest::newRow("the chord track not an object") << QByteArray(R"({"harmonyTrack": []})")
                                                   << "pista de acordes";
    QTest::newRow("a folded group that is not a text")
        << QByteArray(R"({"collapsedGroups": ["acomp", 3]})") << "grupos plegados";
    // A bad field inside `tune` and a `tune` that is no object fall under the same entry, so the
    // two takes add up.
    QTest::newRow("a take's tuning")
        << QByteArray(R"({"audioTracks": [{"clips": [{"tune": {"intensity": 2}}, {"tune": 1}]}]})")
        << "afinación de 2 tomas";
    // Entries without a count come first, then the counted ones. The chord track is thus third
    // here although harmonyTrack stands last in this text, and its bar is named separately at the
    // end.
    QTest::newRow("every kind once, in the file's order")
        << QByteArray(R"({"name": 1, "keySignature": {"rootPitchClass": 12},
                          "tracks": [{"loopBlocks": [{"variantIndex": 1.5}]}],
                          "audioTracks": [{"solo": "no"}],
                          "harmonyTrack": {"volume": 2, "blocks": [{"barIndex": -1}]}})")
        << "nombre, tonalidad, pista de acordes, variación de 1 bloque de ritmo, "
           "solo de 1 pista de voz, número de 1 compás de acordes";
}

void TestSongReadReport::summary()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, summary);
    const SongReadReport report = reportOf(file);
    // The text is compared first, so a failing row shows both lists rather than just true against
    // false.
    QCOMPARE(report.summary(), summary);
    QCOMPARE(report.isClean(), summary.isEmpty());
}

// Tracks are lost when the key is there but yields no object: either its value is no list, or the
// list has entries and none is an object. An empty list or an absent key loses nothing.
void TestSongReadReport::tracksLost_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<int>("tracks"); // as read
    QTest::newRow("a text") << QByteArray(R"({"tracks": "Melodía"})") << true << 0;
    QTest::newRow("an object") << QByteArray(R"({"tracks": {"name": "Melodía"}})") << true << 0;
    // A null counts as a wrong value, unlike an absent key.
    QTest::newRow("null") << QByteArray(R"({"tracks": null})") << true << 0;
    // Entries that are not objects still take a place in song.tracks, hence 3 tracks although all
    // were lost.
    QTest::newRow("none an object") << QByteArray(R"({"tracks": [1, "dos", []]})") << true << 3;
    QTest::newRow("one an object") << QByteArray(R"({"tracks": [1, {}]})") << false << 2;
    QTest::newRow("an empty list") << QByteArray(R"({"tracks": []})") << false << 0;
    QTest::newRow("no tracks key") << QByteArray(R"({"name": "Vidala"})") << false << 0;
}

void TestSongReadReport::tracksLost()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, lost);
    QFETCH(int, tracks);
    Project song;
    const SongReadReport report = reportOf(file, &song);
    QCOMPARE(report.tracksLost, lost);
    QCOMPARE(song.tracks.size(), tracks);
    // Holds one way only: a report may list replacements with no tracks lost, as for [5, {"name":
    // "Bajo"}] above.
    if (lost)
        QVERIFY(!report.isClean());
}

// Guards against false alarms: if writer and reader disagree on a key, type or range, an undamaged
// song would open with a list of replacements.
void TestSongReadReport::writtenSong_readsBackClean()
{
    // Given songs as the editor writes them, every field set and every field at its default
    Project full;
    songfixtures::fillEveryField(full);
    for (const QJsonObject& written : {full.toJson(), Project().toJson()}) {
        // When they are read back, then nothing counts as replaced
        SongReadReport report;
        Project read;
        read.loadJson(written, &report);
        // Prints the list on failure, which names the field that did not survive.
        QVERIFY2(report.isClean(), qPrintable(report.summary()));
        QVERIFY(!report.tracksLost);
        // Catches what the report can't: a value dropped or altered on reading without being
        // counted as replaced.
        QCOMPARE(read.toJson(), written);
    }
}

// Returns qExec's result, which is 0 when every test passed. Unlike QTEST_MAIN, this defines no
// main() and creates no application object.
int runSongReadReportTests(int argc, char** argv)
{
    TestSongReadReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_songreadreport.moc"
