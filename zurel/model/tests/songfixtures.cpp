/*
 * Supplies songs and JSON helpers for the model's tests. Small builders fill one record each and
 * nest into one another, notes into melody blocks and chords into bars; fillEveryField combines
 * them with longer private versions into a whole song. The text helpers lead from JSON text to an
 * object and on to a project, and from an object back to text. verifyNewProjectExceptTracks
 * compares with literal values, so a changed default has to be changed there too.
 */
#include "songfixtures.h"

#include "zurel/model/project.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTest>

namespace songfixtures {

namespace {

LoopBlock loop(double start, double duration, const QString& rhythm, const QString& layer,
               LoopSection section, int variant)
{
    // The qualified name is needed: inside this unnamed namespace a plain loop finds only the
    // six-argument version, which hides the public one. The same holds for clip below.
    LoopBlock block = songfixtures::loop(start, duration);
    block.rhythmId = rhythm;
    block.layerId = layer;
    block.section = section;
    block.variantIndex = variant;
    return block;
}

AudioClip clip(const QString& path, double offset, double duration, float gain, float fadeIn,
               float fadeOut, bool tuned, float tuneIntensity)
{
    AudioClip c = songfixtures::clip(offset, duration);
    c.audioFilePath = path;
    c.gain = gain;
    c.fadeInSeconds = fadeIn;
    c.fadeOutSeconds = fadeOut;
    c.tune.enabled = tuned;
    c.tune.intensity = tuneIntensity;
    return c;
}

// A note track whose flags are all set, so only its blocks are left at their defaults.
Track flaggedTrack(const QString& name, const QString& instrument, float volume,
                   const QString& layer, const HumanizeSettings& humanize)
{
    Track track;
    track.name = name;
    track.instrumentId = instrument;
    track.volume = volume;
    track.muted = true;
    track.solo = true;
    track.isAccompaniment = true;
    track.layerId = layer;
    track.humanize = humanize;
    return track;
}

} // namespace

// The start comes before the pitch, unlike the order of the assignments below. Numbers convert
// silently between int and double, so swapped arguments would still compile.
NoteEvent note(double start, int pitch, double duration, int velocity)
{
    NoteEvent n;
    n.pitch = pitch;
    n.startBeat = start;
    n.durationBeats = duration;
    n.velocity = velocity;
    return n;
}

MelodyBlock melody(double start, double duration, const QList<NoteEvent>& notes)
{
    MelodyBlock block;
    block.startBeat = start;
    block.durationBeats = duration;
    block.notes = notes;
    return block;
}

LoopBlock loop(double start, double duration)
{
    LoopBlock block;
    block.startBeat = start;
    block.durationBeats = duration;
    return block;
}

AudioClip clip(double offset, double duration)
{
    AudioClip c;
    c.offsetBeats = offset;
    c.durationBeats = duration;
    return c;
}

HarmonyDegreeEvent chord(int degree, double start, double duration, ChordExtension extension)
{
    HarmonyDegreeEvent event;
    event.degree = degree;
    event.extension = extension;
    event.startBeat = start;
    event.durationBeats = duration;
    return event;
}

HarmonyBlock bar(int barIndex, const QList<HarmonyDegreeEvent>& events)
{
    HarmonyBlock block;
    block.barIndex = barIndex;
    block.events = events;
    return block;
}

TimeSignature meter(int numerator, int denominator, bool compound)
{
    TimeSignature signature;
    signature.numerator = numerator;
    signature.denominator = denominator;
    signature.isCompound = compound;
    return signature;
}

HumanizeSettings settings(float intensity, quint32 seed, bool enabled)
{
    HumanizeSettings s;
    s.enabled = enabled;
    s.intensity = intensity;
    s.seed = seed;
    return s;
}

QJsonObject parse(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // A failure only warns and the function goes on. An array such as [1] parses without error but
    // still lands here, and document.object() then returns an empty object, as it does for broken
    // text.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qWarning("test file does not parse: %s (%s)", text.constData(),
                 qPrintable(error.errorString()));
    return document.object();
}

std::unique_ptr<Project> read(const QByteArray& text)
{
    // The result is wrapped at once, so the caller owns the project.
    return std::unique_ptr<Project>(Project::fromJson(parse(text)));
}

QByteArray indented(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

void fillEveryField(Project& p)
{
    p.name = QStringLiteral("Canción de cuna ñ");
    p.bpm = 97;
    p.timeSignature = meter(6, 8, true);
    p.keySignature.rootPitchClass = 9;
    p.keySignature.mode = KeyMode::Dorian;

    // The seed 4000000000 is above 2147483647, the largest signed 32-bit value, so passing it
    // through an int would change it.
    Track lead = flaggedTrack(QStringLiteral("Melodía"), QStringLiteral("piano_suave"), 0.65f,
                              QStringLiteral("melodia"), settings(0.25f, 4000000000u, false));
    // Blocks and notes are deliberately out of time order, 8.5 before 0.1 and 1.1 before 0.25, so
    // sorting them on the way would show. Starts such as 1.1 have no exact binary form, which
    // makes lost precision show as well.
    lead.melodyBlocks = {
        melody(8.5, 6, {note(1.1, 67, 2.75, 127), note(0.25, 64, 0.5, 90)}),
        melody(0.1, 3.3, {note(3.0, 0, 0.1, 1)}),
    };
    lead.loopBlocks = {loop(16, 8, QStringLiteral("bolero_1"), QStringLiteral("bajo"),
                            LoopSection::Intro, 2)};

    Track drums = flaggedTrack(QStringLiteral("Percusión"), QStringLiteral("kit_estandar"), 0.3f,
                               QStringLiteral("percusion"), settings(0.9f, 7, false));
    // A negative start, so clamping to zero would be noticed.
    drums.melodyBlocks = {melody(-2, 1.5, {note(0.75, 36, 0.2, 64)})};
    drums.loopBlocks = {
        loop(4.5, 12.25, QStringLiteral("cumbia"), QStringLiteral("percusion"),
             LoopSection::Intermedio, 3),
        loop(0.5, 2, QStringLiteral("cumbia"), QStringLiteral("percusion"), LoopSection::Final,
             4),
    };

    // Built without flaggedTrack so that muted, isAccompaniment and layerId keep their defaults.
    // The seed is one above the signed 32-bit maximum, the melody block has no notes, and there
    // are no loop blocks.
    Track bass;
    bass.name = QStringLiteral("Bajo");
    bass.instrumentId = QStringLiteral("bajo_electrico");
    bass.volume = 1.0f;
    bass.solo = true;
    bass.humanize = settings(0.55f, 2147483648u);
    bass.melodyBlocks = {melody(3, 5, {})};

    // Assigning the list replaces the tracks the project already had.
    p.tracks = {lead, drums, bass};

    AudioTrack voice;
    voice.name = QStringLiteral("Voz 1");
    voice.volume = 0.55f;
    voice.muted = true;
    voice.solo = true;
    voice.clips = {
        clip(QStringLiteral("toma_001.wav"), 2.5, 7.75, 0.6f, 0.125f, 1.5f, true, 0.85f),
        clip(QStringLiteral("/datos/otra toma.wav"), 12, 4, 1.25f, 0.3f, 0.05f, true, 0.1f),
    };
    AudioTrack choir;
    choir.name = QStringLiteral("Coro");
    choir.volume = 0.2f;
    choir.muted = true;
    // Only the path, the offset of 1 and the fade-out of 2.25 differ from the clip defaults in the
    // table of filefields.
    choir.clips = {clip(QStringLiteral("coro.wav"), 1, 0, 1.0f, 0, 2.25f, false, 0.5f)};
    p.audioTracks = {voice, choir};

    p.harmonyTrack.muted = true;
    p.harmonyTrack.volume = 0.45f;
    // Bar 3 stands before bar 1, so the list order and barIndex disagree and neither can stand in
    // for the other.
    p.harmonyTrack.blocks = {
        bar(3, {chord(5, 0, 2, ChordExtension::Seventh), chord(2, 2, 1, ChordExtension::Ninth)}),
        bar(1, {chord(6, 0.5, 1.5, ChordExtension::Ninth)}),
    };

    p.collapsedGroups = {QStringLiteral("acomp/percusion"), QStringLiteral("acomp/instrumental"),
                         QString()};
}

void verifyNewProjectExceptTracks(const Project& project)
{
    // A failed check returns from this function only, so the checks after it are skipped while the
    // caller carries on.
    QVERIFY(project.name.isEmpty());
    QCOMPARE(project.bpm, 120);
    QCOMPARE(project.timeSignature.numerator, 4);
    QCOMPARE(project.timeSignature.denominator, 4);
    QCOMPARE(project.timeSignature.isCompound, false);
    // Compares the whole value after its parts, which ties the default constructor to the 4/4
    // literals above.
    QCOMPARE(project.timeSignature, TimeSignature());
    QCOMPARE(project.keySignature.rootPitchClass, 0);
    QCOMPARE(project.keySignature.mode, KeyMode::Major);
    QCOMPARE(project.keySignature, KeySignature());
    QVERIFY(project.audioTracks.isEmpty());
    QCOMPARE(project.harmonyTrack.muted, false);
    // QCOMPARE compares floats with a small tolerance, not bit by bit.
    QCOMPARE(project.harmonyTrack.volume, 0.7f);
    QVERIFY(project.harmonyTrack.blocks.isEmpty());
    QVERIFY(project.collapsedGroups.isEmpty());
}

} // namespace songfixtures
