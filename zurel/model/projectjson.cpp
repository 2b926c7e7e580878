// The JSON form of a song: project files and undo snapshots.
#include "project.h"

#include "fieldranges.h"

#include "common/jsonread.h"

#include <QJsonArray>

namespace {

using namespace jsonread;
using namespace fieldrange;

template <typename Record, typename Writer>
QJsonArray writeList(const QList<Record>& records, Writer write)
{
    QJsonArray array;
    for (const Record& record : records)
        array.append(write(record));
    return array;
}

// Every element gives one record, an element that is not an object one of defaults.
template <typename Record, typename Reader>
QList<Record> readList(const QJsonValue& value, Reader read)
{
    const QJsonArray array = value.toArray();
    QList<Record> records;
    records.reserve(array.size());
    for (const QJsonValue& element : array)
        records.append(read(element.toObject()));
    return records;
}

QJsonObject writeTimeSignature(const TimeSignature& meter)
{
    return {{"numerator", meter.numerator},
            {"denominator", meter.denominator},
            {"isCompound", meter.isCompound}};
}

TimeSignature readTimeSignature(const QJsonObject& o)
{
    const TimeSignature defaults;
    // A bar needs a positive length; a hand-edited 0 or negative meter plays as 4/4.
    const TimeSignature unchecked{toInt(o.value("numerator"), defaults.numerator),
                                  toInt(o.value("denominator"), defaults.denominator)};
    if (!unchecked.isValid())
        return defaults;
    TimeSignature meter;
    meter.numerator = toInt(o.value("numerator"), defaults.numerator, kMeterPart);
    meter.denominator = toInt(o.value("denominator"), defaults.denominator, kMeterPart);
    meter.isCompound = toBool(o.value("isCompound"), defaults.isCompound);
    return meter;
}

QJsonObject writeKeySignature(const KeySignature& key)
{
    return {{"rootPitchClass", key.rootPitchClass}, {"mode", keyModeToString(key.mode)}};
}

KeySignature readKeySignature(const QJsonObject& o)
{
    KeySignature key;
    key.rootPitchClass = toInt(o.value("rootPitchClass"), key.rootPitchClass, kPitchClass);
    key.mode = keyModeFromString(toString(o.value("mode")));
    return key;
}

QJsonObject writeNote(const NoteEvent& note)
{
    return {{"pitch", note.pitch},
            {"startBeat", note.startBeat},
            {"durationBeats", note.durationBeats},
            {"velocity", note.velocity}};
}

NoteEvent readNote(const QJsonObject& o)
{
    NoteEvent note;
    note.pitch = toInt(o.value("pitch"), note.pitch, kPitch);
    note.startBeat = toNumber(o.value("startBeat"), note.startBeat, kPositionBeats);
    note.durationBeats = toNumber(o.value("durationBeats"), note.durationBeats, kDurationBeats);
    note.velocity = toInt(o.value("velocity"), note.velocity, kVelocity);
    return note;
}

QJsonObject writeMelodyBlock(const MelodyBlock& block)
{
    return {{"startBeat", block.startBeat},
            {"durationBeats", block.durationBeats},
            {"notes", writeList(block.notes, writeNote)}};
}

MelodyBlock readMelodyBlock(const QJsonObject& o)
{
    MelodyBlock block;
    block.startBeat = toNumber(o.value("startBeat"), block.startBeat, kPositionBeats);
    block.durationBeats = toNumber(o.value("durationBeats"), block.durationBeats, kDurationBeats);
    block.notes = readList<NoteEvent>(o.value("notes"), readNote);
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

LoopBlock readLoopBlock(const QJsonObject& o)
{
    LoopBlock block;
    block.startBeat = toNumber(o.value("startBeat"), block.startBeat, kLoopStartBeats);
    block.durationBeats = toNumber(o.value("durationBeats"), block.durationBeats, kDurationBeats);
    block.rhythmId = toString(o.value("rhythmId"));
    block.layerId = toString(o.value("layerId"));
    block.section = loopSectionFromString(toString(o.value("section")));
    block.variantIndex = toInt(o.value("variantIndex"), block.variantIndex);
    return block;
}

QJsonObject writeHumanize(const HumanizeSettings& humanize)
{
    return {{"enabled", humanize.enabled},
            {"intensity", double(humanize.intensity)},
            {"seed", qint64(humanize.seed)}};
}

HumanizeSettings readHumanize(const QJsonObject& o)
{
    HumanizeSettings humanize;
    humanize.enabled = toBool(o.value("enabled"), humanize.enabled);
    humanize.intensity = toFloat(o.value("intensity"), humanize.intensity, kLevel);
    // Read as 64 bits, then cut to the low 32: -1 is 4294967295.
    humanize.seed = quint32(quint64(toInt64(o.value("seed"), humanize.seed)));
    return humanize;
}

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

Track readTrack(const QJsonObject& o)
{
    Track track;
    track.name = toString(o.value("name"));
    track.instrumentId = toString(o.value("instrumentId"));
    track.volume = toFloat(o.value("volume"), track.volume, kLevel);
    track.muted = toBool(o.value("muted"), track.muted);
    track.solo = toBool(o.value("solo"), track.solo);
    track.isAccompaniment = toBool(o.value("isAccompaniment"), track.isAccompaniment);
    track.layerId = toString(o.value("layerId"));
    track.humanize = readHumanize(o.value("humanize").toObject());
    track.melodyBlocks = readList<MelodyBlock>(o.value("melodyBlocks"), readMelodyBlock);
    track.loopBlocks = readList<LoopBlock>(o.value("loopBlocks"), readLoopBlock);
    return track;
}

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

AudioClip readClip(const QJsonObject& o)
{
    AudioClip clip;
    clip.audioFilePath = toString(o.value("audioFilePath"));
    clip.offsetBeats = toNumber(o.value("offsetBeats"), clip.offsetBeats, kPositionBeats);
    // A length of 0 or less plays the whole file: a negative one reads as 0.
    clip.durationBeats = toNumber(o.value("durationBeats"), clip.durationBeats, kDurationBeats);
    clip.gain = toFloat(o.value("gain"), clip.gain, kGain);
    clip.fadeInSeconds = toFloat(o.value("fadeInSeconds"), clip.fadeInSeconds, kFadeSeconds);
    clip.fadeOutSeconds = toFloat(o.value("fadeOutSeconds"), clip.fadeOutSeconds, kFadeSeconds);
    const QJsonObject tune = o.value("tune").toObject();
    clip.tune.enabled = toBool(tune.value("enabled"), clip.tune.enabled);
    clip.tune.intensity = toFloat(tune.value("intensity"), clip.tune.intensity, kLevel);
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

AudioTrack readAudioTrack(const QJsonObject& o)
{
    AudioTrack track;
    track.name = toString(o.value("name"));
    track.volume = toFloat(o.value("volume"), track.volume, kLevel);
    track.muted = toBool(o.value("muted"), track.muted);
    track.solo = toBool(o.value("solo"), track.solo);
    track.clips = readList<AudioClip>(o.value("clips"), readClip);
    return track;
}

QJsonObject writeChord(const HarmonyDegreeEvent& event)
{
    return {{"degree", event.degree},
            {"extension", chordExtensionToString(event.extension)},
            {"startBeat", event.startBeat},
            {"durationBeats", event.durationBeats}};
}

HarmonyDegreeEvent readChord(const QJsonObject& o)
{
    HarmonyDegreeEvent event;
    event.degree = toInt(o.value("degree"), event.degree, kDegree);
    event.extension = chordExtensionFromString(toString(o.value("extension")));
    event.startBeat = toNumber(o.value("startBeat"), event.startBeat, kPositionBeats);
    event.durationBeats = toNumber(o.value("durationBeats"), event.durationBeats, kDurationBeats);
    return event;
}

QJsonObject writeHarmonyBlock(const HarmonyBlock& block)
{
    return {{"barIndex", block.barIndex}, {"events", writeList(block.events, writeChord)}};
}

HarmonyBlock readHarmonyBlock(const QJsonObject& o, const Range<int>& bars)
{
    HarmonyBlock block;
    block.barIndex = toInt(o.value("barIndex"), block.barIndex, bars);
    block.events = readList<HarmonyDegreeEvent>(o.value("events"), readChord);
    return block;
}

QJsonObject writeHarmonyTrack(const HarmonyTrack& harmony)
{
    return {{"muted", harmony.muted},
            {"volume", double(harmony.volume)},
            {"blocks", writeList(harmony.blocks, writeHarmonyBlock)}};
}

// Bar indexes are held to the bars of the song's meter, read before.
HarmonyTrack readHarmonyTrack(const QJsonObject& o, const TimeSignature& meter)
{
    HarmonyTrack harmony;
    harmony.muted = toBool(o.value("muted"), harmony.muted);
    harmony.volume = toFloat(o.value("volume"), harmony.volume, kLevel);
    const Range<int> bars = barIndexes(meter.barLength());
    harmony.blocks = readList<HarmonyBlock>(o.value("blocks"), [&bars](const QJsonObject& b) {
        return readHarmonyBlock(b, bars);
    });
    return harmony;
}

} // namespace

QJsonObject Project::toJson() const
{
    QJsonObject root;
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

void Project::loadJson(const QJsonObject& object)
{
    collapsedGroups.clear();
    for (const QJsonValue& group : object.value("collapsedGroups").toArray())
        collapsedGroups.append(toString(group));

    name = toString(object.value("name"));
    bpm = toInt(object.value("bpm"), kDefaultBpm, kBpm);
    timeSignature = readTimeSignature(object.value("timeSignature").toObject());
    keySignature = readKeySignature(object.value("keySignature").toObject());
    tracks = readList<Track>(object.value("tracks"), readTrack);
    audioTracks = readList<AudioTrack>(object.value("audioTracks"), readAudioTrack);
    harmonyTrack = readHarmonyTrack(object.value("harmonyTrack").toObject(), timeSignature);
}
