// The JSON form of a song: project files and undo snapshots.
#include "project.h"

#include "fieldranges.h"
#include "songreadreport.h"

#include "common/jsonread.h"
#include "common/recordreader.h"

#include <QJsonArray>

#include <algorithm>

namespace {

using namespace fieldrange;
using jsonread::RecordReader;

// Calls the writer on each record in turn, so the array keeps the order of the tracks, blocks and
// notes. An empty list gives an empty array, not a missing key.
template <typename Record, typename Writer>
QJsonArray writeList(const QList<Record>& records, Writer write)
{
    QJsonArray array;
    for (const Record& record : records)
        array.append(write(record));
    return array;
}

// An enumeration word: a word the reader does not know reads as the fallback, which the
// writer would write back as another word, so it counts as replaced.
template <typename Enum>
Enum readWord(const RecordReader& o, const char* key, Enum (*fromWord)(const QString&),
              QString (*toWord)(Enum))
{
    const QString word = o.toString(key);
    const Enum value = fromWord(word);
    // The value is turned back into a word and compared with the one read, so no list of known
    // words is needed here. An absent key is not counted, as the file held nothing to replace.
    o.noteIf(o.has(key) && toWord(value) != word, key);
    return value;
}

QJsonObject writeTimeSignature(const TimeSignature& meter)
{
    return {{"numerator", meter.numerator},
            {"denominator", meter.denominator},
            {"isCompound", meter.isCompound}};
}

// Judges the meter as a pair before taking its parts one by one: 0/8 gives the whole default
// meter, not a default numerator over 8. The file's isCompound is dropped with it.
TimeSignature readTimeSignature(const RecordReader& o)
{
    const TimeSignature defaults;
    // A bar needs a positive length; a hand-edited 0 or negative meter plays as 4/4.
    const TimeSignature unchecked{o.toInt("numerator", defaults.numerator),
                                  o.toInt("denominator", defaults.denominator)};
    // Noted under numerator, whichever part made the meter invalid.
    o.noteIf(!unchecked.isValid(), "numerator");
    if (!unchecked.isValid())
        return defaults;
    TimeSignature meter;
    // Read again, this time with kMeterPart, which the first pass left out so that validity was
    // judged on the file's own numbers.
    meter.numerator = o.toInt("numerator", defaults.numerator, kMeterPart);
    meter.denominator = o.toInt("denominator", defaults.denominator, kMeterPart);
    meter.isCompound = o.toBool("isCompound", defaults.isCompound);
    return meter;
}

QJsonObject writeKeySignature(const KeySignature& key)
{
    return {{"rootPitchClass", key.rootPitchClass}, {"mode", keyModeToString(key.mode)}};
}

// The struct's own initial values serve as the defaults for numbers and switches, here and in the
// readers below. Changing one in a model header therefore also changes what a file without that
// key reads as.
KeySignature readKeySignature(const RecordReader& o)
{
    KeySignature key;
    key.rootPitchClass = o.toInt("rootPitchClass", key.rootPitchClass, kPitchClass);
    key.mode = readWord(o, "mode", keyModeFromString, keyModeToString);
    return key;
}

QJsonObject writeNote(const NoteEvent& note)
{
    return {{"pitch", note.pitch},
            {"startBeat", note.startBeat},
            {"durationBeats", note.durationBeats},
            {"velocity", note.velocity}};
}

// An object holding nothing but a pitch of 64 reads as that pitch at beat 0, one beat long, with
// velocity 100.
NoteEvent readNote(const RecordReader& o)
{
    NoteEvent note;
    note.pitch = o.toInt("pitch", note.pitch, kPitch);
    note.startBeat = o.toNumber("startBeat", note.startBeat, kPositionBeats);
    note.durationBeats = o.toNumber("durationBeats", note.durationBeats, kDurationBeats);
    note.velocity = o.toInt("velocity", note.velocity, kVelocity);
    return note;
}

QJsonObject writeMelodyBlock(const MelodyBlock& block)
{
    return {{"startBeat", block.startBeat},
            {"durationBeats", block.durationBeats},
            {"notes", writeList(block.notes, writeNote)}};
}

// Note starts are relative to the block and are read without adding its start: a note at 1 in a
// block at 8 falls on song beat 9. sortNotes is not called here, so the notes are not reordered by
// this function.
MelodyBlock readMelodyBlock(const RecordReader& o)
{
    MelodyBlock block;
    block.startBeat = o.toNumber("startBeat", block.startBeat, kPositionBeats);
    block.durationBeats = o.toNumber("durationBeats", block.durationBeats, kDurationBeats);
    block.notes = o.list<NoteEvent>("notes", readNote);
    return block;
}

QJsonObject writeLoopBlock(const LoopBlock& block)
{
    return {{"startBeat", block.startBeat},
            {"durationBeats", block.durationBeats},
            {"rhythmId", block.rhythmId},
            {"layerId", block.layerId},
            {"section", loopSectionToString(block.section)},
            {"variantIndex", block.variantIndex}};
}

LoopBlock readLoopBlock(const RecordReader& o)
{
    LoopBlock block;
    // The start of a loop is checked against a range of its own, kLoopStartBeats, while notes,
    // melody blocks, clips and chords share kPositionBeats.
    block.startBeat = o.toNumber("startBeat", block.startBeat, kLoopStartBeats);
    block.durationBeats = o.toNumber("durationBeats", block.durationBeats, kDurationBeats);
    block.rhythmId = o.toString("rhythmId");
    block.layerId = o.toString("layerId");
    block.section = readWord(o, "section", loopSectionFromString, loopSectionToString);
    // No range is given: the numbering belongs to the loop content, which is not looked up here.
    block.variantIndex = o.toInt("variantIndex", block.variantIndex);
    return block;
}

// The seed goes out as qint64 because QJsonValue has no unsigned form and a seed up to 4294967295
// may not fit an int. Intensity widens from float to double without loss: 0.4f is stored as
// 0.4000000059604645 and narrows back to the same float.
QJsonObject writeHumanize(const HumanizeSettings& humanize)
{
    return {{"enabled", humanize.enabled},
            {"intensity", double(humanize.intensity)},
            {"seed", qint64(humanize.seed)}};
}

HumanizeSettings readHumanize(const RecordReader& o)
{
    HumanizeSettings humanize;
    humanize.enabled = o.toBool("enabled", humanize.enabled);
    humanize.intensity = o.toFloat("intensity", humanize.intensity, kLevel);
    // Read as 64 bits, then cut to the low 32: -1 is 4294967295.
    humanize.seed = quint32(quint64(o.toInt64("seed", humanize.seed)));
    return humanize;
}

// Each key written here is read back in readTrack. A new field needs a line in both, or it is lost
// on saving and also on undo, which uses the same form.
QJsonObject writeTrack(const Track& track)
{
    return {{"name", track.name},
            {"instrumentId", track.instrumentId},
            {"volume", double(track.volume)},
            {"muted", track.muted},
            {"solo", track.solo},
            {"isAccompaniment", track.isAccompaniment},
            {"layerId", track.layerId},
            {"humanize", writeHumanize(track.humanize)},
            {"melodyBlocks", writeList(track.melodyBlocks, writeMelodyBlock)},
            {"loopBlocks", writeList(track.loopBlocks, writeLoopBlock)}};
}

Track readTrack(const RecordReader& o)
{
    Track track;
    track.name = o.toString("name");
    track.instrumentId = o.toString("instrumentId");
    track.volume = o.toFloat("volume", track.volume, kLevel);
    track.muted = o.toBool("muted", track.muted);
    track.solo = o.toBool("solo", track.solo);
    track.isAccompaniment = o.toBool("isAccompaniment", track.isAccompaniment);
    track.layerId = o.toString("layerId");
    track.humanize = readHumanize(o.object("humanize"));
    track.melodyBlocks = o.list<MelodyBlock>("melodyBlocks", readMelodyBlock);
    track.loopBlocks = o.list<LoopBlock>("loopBlocks", readLoopBlock);
    return track;
}

// The recording itself is not stored, just its path, so the song still needs the audio file after
// loading.
QJsonObject writeClip(const AudioClip& clip)
{
    return {{"audioFilePath", clip.audioFilePath},
            {"offsetBeats", clip.offsetBeats},
            {"durationBeats", clip.durationBeats},
            {"gain", double(clip.gain)},
            {"fadeInSeconds", double(clip.fadeInSeconds)},
            {"fadeOutSeconds", double(clip.fadeOutSeconds)},
            {"tune",
             QJsonObject{{"enabled", clip.tune.enabled},
                         {"intensity", double(clip.tune.intensity)}}}};
}

AudioClip readClip(const RecordReader& o)
{
    AudioClip clip;
    clip.audioFilePath = o.toString("audioFilePath");
    clip.offsetBeats = o.toNumber("offsetBeats", clip.offsetBeats, kPositionBeats);
    // A length of 0 or less plays the whole file: a negative one reads as 0.
    clip.durationBeats = o.toNumber("durationBeats", clip.durationBeats, kDurationBeats);
    clip.gain = o.toFloat("gain", clip.gain, kGain);
    clip.fadeInSeconds = o.toFloat("fadeInSeconds", clip.fadeInSeconds, kFadeSeconds);
    clip.fadeOutSeconds = o.toFloat("fadeOutSeconds", clip.fadeOutSeconds, kFadeSeconds);
    const RecordReader tune = o.object("tune");
    clip.tune.enabled = tune.toBool("enabled", clip.tune.enabled);
    clip.tune.intensity = tune.toFloat("intensity", clip.tune.intensity, kLevel);
    return clip;
}

QJsonObject writeAudioTrack(const AudioTrack& track)
{
    return {{"name", track.name},
            {"volume", double(track.volume)},
            {"muted", track.muted},
            {"solo", track.solo},
            {"clips", writeList(track.clips, writeClip)}};
}

AudioTrack readAudioTrack(const RecordReader& o)
{
    AudioTrack track;
    track.name = o.toString("name");
    track.volume = o.toFloat("volume", track.volume, kLevel);
    track.muted = o.toBool("muted", track.muted);
    track.solo = o.toBool("solo", track.solo);
    track.clips = o.list<AudioClip>("clips", readClip);
    return track;
}

QJsonObject writeChord(const HarmonyDegreeEvent& event)
{
    return {{"degree", event.degree},
            {"extension", chordExtensionToString(event.extension)},
            {"startBeat", event.startBeat},
            {"durationBeats", event.durationBeats}};
}

HarmonyDegreeEvent readChord(const RecordReader& o)
{
    HarmonyDegreeEvent event;
    event.degree = o.toInt("degree", event.degree, kDegree);
    event.extension = readWord(o, "extension", chordExtensionFromString, chordExtensionToString);
    event.startBeat = o.toNumber("startBeat", event.startBeat, kPositionBeats);
    event.durationBeats = o.toNumber("durationBeats", event.durationBeats, kDurationBeats);
    return event;
}

QJsonObject writeHarmonyBlock(const HarmonyBlock& block)
{
    return {{"barIndex", block.barIndex}, {"events", writeList(block.events, writeChord)}};
}

// The caller passes the range because the allowed indexes depend on the meter, which the block's
// own object does not hold.
HarmonyBlock readHarmonyBlock(const RecordReader& o, const Range<int>& bars)
{
    HarmonyBlock block;
    block.barIndex = o.toInt("barIndex", block.barIndex, bars);
    block.events = o.list<HarmonyDegreeEvent>("events", readChord);
    return block;
}

QJsonObject writeHarmonyTrack(const HarmonyTrack& harmony)
{
    return {{"muted", harmony.muted},
            {"volume", double(harmony.volume)},
            {"blocks", writeList(harmony.blocks, writeHarmonyBlock)}};
}

// Bar indexes are held to the bars of the song's meter, read before.
HarmonyTrack readHarmonyTrack(const RecordReader& o, const TimeSignature& meter)
{
    HarmonyTrack harmony;
    harmony.muted = o.toBool("muted", harmony.muted);
    harmony.volume = o.toFloat("volume", harmony.volume, kLevel);
    // barIndex counts bars while the positions elsewhere are in beats, so its range is worked out
    // from the beats in one bar.
    const Range<int> bars = barIndexes(meter.barLength());
    // A lambda, since list hands its reader a single argument and readHarmonyBlock needs the range
    // as well.
    harmony.blocks = o.list<HarmonyBlock>("blocks", [&bars](const RecordReader& b) {
        return readHarmonyBlock(b, bars);
    });
    // The blocks are not sorted here. blockForBar compares the indexes one by one and does not
    // depend on their order, and ensureBlockForBar sorts when it adds a block.
    return harmony;
}

// The file held tracks and none could be read: "tracks" of another type, or only elements
// that are not objects.
bool tracksLost(const QJsonValue& tracks)
{
    // A missing key is let in because toArray() makes it an empty array, so a song without
    // "tracks" has lost nothing. [] gives false, [1, "x"] gives true, and [{}, 3] gives false, as
    // one object is enough.
    if (tracks.isUndefined() || tracks.isArray()) {
        const QJsonArray array = tracks.toArray();
        return !array.isEmpty()
               && std::none_of(array.begin(), array.end(),
                               [](const QJsonValue& track) { return track.isObject(); });
    }
    // Null, a string or a lone object under "tracks" ends up here.
    return true;
}

} // namespace

QJsonObject Project::toJson() const
{
    QJsonObject root;
    // loadJson reads neither formatVersion nor app, so their values do not alter how it loads a
    // song.
    root.insert("formatVersion", 1);
    root.insert("app", QStringLiteral("zurel"));
    root.insert("name", name);
    root.insert("bpm", bpm);
    root.insert("timeSignature", writeTimeSignature(timeSignature));
    root.insert("keySignature", writeKeySignature(keySignature));
    root.insert("tracks", writeList(tracks, writeTrack));
    root.insert("audioTracks", writeList(audioTracks, writeAudioTrack));
    root.insert("harmonyTrack", writeHarmonyTrack(harmonyTrack));
    root.insert("collapsedGroups", QJsonArray::fromStringList(collapsedGroups));
    return root;
}

// Assigns each stored field whether or not its key is present, so nothing of the previous song
// stays behind.
void Project::loadJson(const QJsonObject& object, SongReadReport* report)
{
    const RecordReader song(object, QString(), report ? &report->replacements : nullptr);
    name = song.toString("name");
    bpm = song.toInt("bpm", kDefaultBpm, kBpm);
    timeSignature = readTimeSignature(song.object("timeSignature"));
    keySignature = readKeySignature(song.object("keySignature"));
    tracks = song.list<Track>("tracks", readTrack);
    audioTracks = song.list<AudioTrack>("audioTracks", readAudioTrack);
    // Has to follow the reading of timeSignature: with the previous meter still in place, the bar
    // indexes would be checked against the wrong bar length.
    harmonyTrack = readHarmonyTrack(song.object("harmonyTrack"), timeSignature);

    // The loop below appends, so the previous names have to go first.
    collapsedGroups.clear();
    for (const QJsonValue& group : song.array("collapsedGroups")) {
        // Starts as false for each element, so that one replacement cannot mark the next. A
        // replaced element still takes its place in the list.
        bool replaced = false;
        collapsedGroups.append(jsonread::toString(group, QString(), &replaced));
        song.noteIf(replaced, "collapsedGroups");
    }
    // Looks at the raw JSON, because after reading, an empty track list is the same for a song
    // that had no tracks and for one whose tracks could not be read.
    if (report)
        report->tracksLost = tracksLost(object.value(QLatin1String("tracks")));
}
