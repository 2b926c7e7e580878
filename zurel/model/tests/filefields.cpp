/*
 * Builds small JSON files around one field and reads the same field back out of a Project, with
 * the Field enumerator as the link between the two. The table in fieldInfos supplies the key and
 * the default, recordTemplate supplies the nesting around the key, and fieldValue follows the same
 * nesting through the first element of each list. A new field therefore needs a table row, a
 * template case and a fieldValue case. Enum members appear as int in both the table and
 * fieldValue, so the two can be compared directly.
 */
#include "filefields.h"

#include "zurel/model/project.h"

namespace filefields {

namespace {

// Scans the table for the row of a field. The reference points into the static list of fieldInfos,
// so it stays valid after the call.
const FieldInfo& infoOf(Field field)
{
    for (const FieldInfo& info : fieldInfos()) {
        if (info.field == field)
            return info;
    }
    // Holds only while each enumerator has a row in the table; reaching this point for a field
    // without one is undefined behaviour.
    Q_UNREACHABLE();
}

// The member of a record, or an invalid variant when the record is missing.
template <typename Record, typename Value>
QVariant valueOf(const Record* record, Value Record::*member)
{
    // The variant takes the type of the member itself, which is why the literal types in the table
    // matter, such as 0.8f for a volume and uint(1) for the seed. An invalid variant keeps a
    // missing record apart from a record whose field holds its default.
    return record ? QVariant::fromValue(record->*member) : QVariant();
}

// The smallest file that holds the field's record; "@" stands for the record's members.
QByteArray recordTemplate(Field field)
{
    // Fields of one record share a template, and each template has a single @, the spot that
    // fileWith fills. There is no default label, so a compiler with switch warnings on can point
    // out an enumerator that was left out.
    switch (field) {
    case Field::Name:
    case Field::Bpm:
        return "{@}";
    case Field::Numerator:
    case Field::Denominator:
    case Field::IsCompound:
        // The outer parentheses belong to the raw string syntax and not to the text, which here is
        // {"timeSignature": {@}}.
        return R"({"timeSignature": {@}})";
    case Field::Root:
    case Field::Mode:
        return R"({"keySignature": {@}})";
    case Field::TrackName:
    case Field::TrackInstrument:
    case Field::TrackVolume:
    case Field::TrackMuted:
    case Field::TrackSolo:
    case Field::TrackIsAccompaniment:
    case Field::TrackLayer:
        return R"({"tracks": [{@}]})";
    case Field::HumanizeEnabled:
    case Field::HumanizeIntensity:
    case Field::HumanizeSeed:
        return R"({"tracks": [{"humanize": {@}}]})";
    case Field::MelodyStart:
    case Field::MelodyDuration:
        return R"({"tracks": [{"melodyBlocks": [{@}]}]})";
    case Field::NotePitch:
    case Field::NoteStart:
    case Field::NoteDuration:
    case Field::NoteVelocity:
        // Each list on the path gets exactly one element, the one fieldValue later picks with
        // first().
        return R"({"tracks": [{"melodyBlocks": [{"notes": [{@}]}]}]})";
    case Field::LoopStart:
    case Field::LoopDuration:
    case Field::LoopRhythm:
    case Field::LoopLayer:
    case Field::LoopSectionWord:
    case Field::LoopVariant:
        return R"({"tracks": [{"loopBlocks": [{@}]}]})";
    case Field::AudioName:
    case Field::AudioVolume:
    case Field::AudioMuted:
    case Field::AudioSolo:
        return R"({"audioTracks": [{@}]})";
    case Field::ClipPath:
    case Field::ClipOffset:
    case Field::ClipDuration:
    case Field::ClipGain:
    case Field::ClipFadeIn:
    case Field::ClipFadeOut:
        return R"({"audioTracks": [{"clips": [{@}]}]})";
    case Field::TuneEnabled:
    case Field::TuneIntensity:
        return R"({"audioTracks": [{"clips": [{"tune": {@}}]}]})";
    case Field::HarmonyMuted:
    case Field::HarmonyVolume:
        return R"({"harmonyTrack": {@}})";
    case Field::BarIndex:
        return R"({"harmonyTrack": {"blocks": [{@}]}})";
    case Field::Degree:
    case Field::Extension:
    case Field::EventStart:
    case Field::EventDuration:
        return R"({"harmonyTrack": {"blocks": [{"events": [{@}]}]}})";
    }
    Q_UNREACHABLE();
}

} // namespace

const QList<FieldInfo>& fieldInfos()
{
    // Built on the first call and shared from then on. Labels separate fields whose keys coincide:
    // startBeat is the key in melody, note, loop and chord records. The last column is JSON source
    // text, so the escaped quotes around 100 make it a JSON string. Many of these values would
    // show up if they were converted instead of replaced by the default: the bpm string would give
    // 100 against 120, and the number 0 for the section would be Intro against Normal.
    static const QList<FieldInfo> infos = {
        {Field::Name, "song name", "name", QString(), "5"},
        {Field::Bpm, "bpm", "bpm", 120, "\"100\""},
        {Field::Numerator, "numerator", "numerator", 4, "\"3\""},
        {Field::Denominator, "denominator", "denominator", 4, "[8]"},
        {Field::IsCompound, "isCompound", "isCompound", false, "\"true\""},
        {Field::Root, "rootPitchClass", "rootPitchClass", 0, "\"9\""},
        {Field::Mode, "mode", "mode", int(KeyMode::Major), "1"},
        {Field::TrackName, "track name", "name", QString(), "true"},
        {Field::TrackInstrument, "instrumentId", "instrumentId", QString(), "{}"},
        {Field::TrackVolume, "track volume", "volume", 0.8f, "\"0.5\""},
        {Field::TrackMuted, "track muted", "muted", false, "1"},
        {Field::TrackSolo, "track solo", "solo", false, "\"true\""},
        {Field::TrackIsAccompaniment, "isAccompaniment", "isAccompaniment", false, "1"},
        {Field::TrackLayer, "track layerId", "layerId", QString(), "null"},
        {Field::HumanizeEnabled, "humanize enabled", "enabled", true, "0"},
        {Field::HumanizeIntensity, "humanize intensity", "intensity", 0.4f, "true"},
        {Field::HumanizeSeed, "seed", "seed", uint(1), "\"7\""},
        {Field::MelodyStart, "melody startBeat", "startBeat", 0.0, "\"2\""},
        {Field::MelodyDuration, "melody durationBeats", "durationBeats", 4.0, "true"},
        {Field::NotePitch, "note pitch", "pitch", 60, "\"64\""},
        {Field::NoteStart, "note startBeat", "startBeat", 0.0, "[1]"},
        {Field::NoteDuration, "note durationBeats", "durationBeats", 1.0, "null"},
        {Field::NoteVelocity, "note velocity", "velocity", 100, "false"},
        {Field::LoopStart, "loop startBeat", "startBeat", 0.0, "\"4\""},
        {Field::LoopDuration, "loop durationBeats", "durationBeats", 0.0, "{}"},
        {Field::LoopRhythm, "rhythmId", "rhythmId", QString(), "12"},
        {Field::LoopLayer, "loop layerId", "layerId", QString(), "[\"bajo\"]"},
        {Field::LoopSectionWord, "section", "section", int(LoopSection::Normal), "0"},
        {Field::LoopVariant, "variantIndex", "variantIndex", 1, "\"2\""},
        {Field::AudioName, "voice track name", "name", QString(), "1"},
        {Field::AudioVolume, "voice track volume", "volume", 0.8f, "\"1\""},
        {Field::AudioMuted, "voice track muted", "muted", false, "\"yes\""},
        {Field::AudioSolo, "voice track solo", "solo", false, "1"},
        {Field::ClipPath, "audioFilePath", "audioFilePath", QString(), "false"},
        {Field::ClipOffset, "offsetBeats", "offsetBeats", 0.0, "\"9\""},
        {Field::ClipDuration, "clip durationBeats", "durationBeats", 0.0, "true"},
        {Field::ClipGain, "gain", "gain", 1.0f, "\"0.5\""},
        {Field::ClipFadeIn, "fadeInSeconds", "fadeInSeconds", 0.0f, "[0.5]"},
        {Field::ClipFadeOut, "fadeOutSeconds", "fadeOutSeconds", 0.0f, "null"},
        {Field::TuneEnabled, "tune enabled", "enabled", false, "1"},
        {Field::TuneIntensity, "tune intensity", "intensity", 0.5f, "\"0.9\""},
        {Field::HarmonyMuted, "chord track muted", "muted", false, "\"true\""},
        {Field::HarmonyVolume, "chord track volume", "volume", 0.7f, "false"},
        {Field::BarIndex, "barIndex", "barIndex", 0, "\"2\""},
        {Field::Degree, "degree", "degree", 1, "\"5\""},
        {Field::Extension, "extension", "extension", int(ChordExtension::Triad), "1"},
        {Field::EventStart, "chord startBeat", "startBeat", 0.0, "\"1\""},
        {Field::EventDuration, "chord durationBeats", "durationBeats", 1.0, "{}"},
    };
    return infos;
}

QByteArray fileWith(Field field, const QByteArray& valueText)
{
    QByteArray members;
    if (!valueText.isEmpty())
        members = '"' + QByteArray(infoOf(field).key) + "\": " + valueText;
    // Inserted text is not searched again, so an @ inside valueText stays as it is.
    return recordTemplate(field).replace('@', members);
}

// Resolves the records on the way down first, then picks the field's member. A pointer is null
// when its parent is null or the parent's list is empty, so one empty list makes the fields below
// it invalid and leaves the others readable. The pointers refer into p, while the returned variant
// holds its own copy.
QVariant fieldValue(const Project& p, Field field)
{
    const Track* track = p.tracks.isEmpty() ? nullptr : &p.tracks.first();
    // A plain member of the track and not a list, so it is missing only when the track is.
    const HumanizeSettings* humanize = track ? &track->humanize : nullptr;
    const MelodyBlock* melody =
        track && !track->melodyBlocks.isEmpty() ? &track->melodyBlocks.first() : nullptr;
    // The null test must come before the list is touched. A melody block without notes gives a
    // valid block and a null note, so MelodyStart can be read while NotePitch is invalid.
    const NoteEvent* note = melody && !melody->notes.isEmpty() ? &melody->notes.first() : nullptr;
    const LoopBlock* loop =
        track && !track->loopBlocks.isEmpty() ? &track->loopBlocks.first() : nullptr;
    const AudioTrack* voice = p.audioTracks.isEmpty() ? nullptr : &p.audioTracks.first();
    const AudioClip* clip = voice && !voice->clips.isEmpty() ? &voice->clips.first() : nullptr;
    const VoiceTuneSettings* tune = clip ? &clip->tune : nullptr;
    // The harmony track is part of the project itself, so the search starts at its blocks, and its
    // muted and volume fields are read below without a null check.
    const HarmonyBlock* block =
        p.harmonyTrack.blocks.isEmpty() ? nullptr : &p.harmonyTrack.blocks.first();
    const HarmonyDegreeEvent* event =
        block && !block->events.isEmpty() ? &block->events.first() : nullptr;

    switch (field) {
    case Field::Name: return p.name;
    case Field::Bpm: return p.bpm;
    case Field::Numerator: return p.timeSignature.numerator;
    case Field::Denominator: return p.timeSignature.denominator;
    case Field::IsCompound: return p.timeSignature.isCompound;
    case Field::Root: return p.keySignature.rootPitchClass;
    case Field::Mode: return int(p.keySignature.mode);
    case Field::TrackName: return valueOf(track, &Track::name);
    case Field::TrackInstrument: return valueOf(track, &Track::instrumentId);
    case Field::TrackVolume: return valueOf(track, &Track::volume);
    case Field::TrackMuted: return valueOf(track, &Track::muted);
    case Field::TrackSolo: return valueOf(track, &Track::solo);
    case Field::TrackIsAccompaniment: return valueOf(track, &Track::isAccompaniment);
    case Field::TrackLayer: return valueOf(track, &Track::layerId);
    case Field::HumanizeEnabled: return valueOf(humanize, &HumanizeSettings::enabled);
    case Field::HumanizeIntensity: return valueOf(humanize, &HumanizeSettings::intensity);
    case Field::HumanizeSeed: return valueOf(humanize, &HumanizeSettings::seed);
    case Field::MelodyStart: return valueOf(melody, &MelodyBlock::startBeat);
    case Field::MelodyDuration: return valueOf(melody, &MelodyBlock::durationBeats);
    case Field::NotePitch: return valueOf(note, &NoteEvent::pitch);
    case Field::NoteStart: return valueOf(note, &NoteEvent::startBeat);
    case Field::NoteDuration: return valueOf(note, &NoteEvent::durationBeats);
    case Field::NoteVelocity: return valueOf(note, &NoteEvent::velocity);
    case Field::LoopStart: return valueOf(loop, &LoopBlock::startBeat);
    case Field::LoopDuration: return valueOf(loop, &LoopBlock::durationBeats);
    case Field::LoopRhythm: return valueOf(loop, &LoopBlock::rhythmId);
    case Field::LoopLayer: return valueOf(loop, &LoopBlock::layerId);
    // Written out because valueOf would wrap the enum type itself; the int matches the table's
    // int(LoopSection::Normal), which is 2.
    case Field::LoopSectionWord: return loop ? QVariant(int(loop->section)) : QVariant();
    case Field::LoopVariant: return valueOf(loop, &LoopBlock::variantIndex);
    case Field::AudioName: return valueOf(voice, &AudioTrack::name);
    case Field::AudioVolume: return valueOf(voice, &AudioTrack::volume);
    case Field::AudioMuted: return valueOf(voice, &AudioTrack::muted);
    case Field::AudioSolo: return valueOf(voice, &AudioTrack::solo);
    case Field::ClipPath: return valueOf(clip, &AudioClip::audioFilePath);
    case Field::ClipOffset: return valueOf(clip, &AudioClip::offsetBeats);
    case Field::ClipDuration: return valueOf(clip, &AudioClip::durationBeats);
    case Field::ClipGain: return valueOf(clip, &AudioClip::gain);
    case Field::ClipFadeIn: return valueOf(clip, &AudioClip::fadeInSeconds);
    case Field::ClipFadeOut: return valueOf(clip, &AudioClip::fadeOutSeconds);
    case Field::TuneEnabled: return valueOf(tune, &VoiceTuneSettings::enabled);
    case Field::TuneIntensity: return valueOf(tune, &VoiceTuneSettings::intensity);
    case Field::HarmonyMuted: return p.harmonyTrack.muted;
    case Field::HarmonyVolume: return p.harmonyTrack.volume;
    case Field::BarIndex: return valueOf(block, &HarmonyBlock::barIndex);
    case Field::Degree: return valueOf(event, &HarmonyDegreeEvent::degree);
    case Field::Extension: return event ? QVariant(int(event->extension)) : QVariant();
    case Field::EventStart: return valueOf(event, &HarmonyDegreeEvent::startBeat);
    case Field::EventDuration: return valueOf(event, &HarmonyDegreeEvent::durationBeats);
    }
    // Not reached for a declared enumerator, since each has a case above that returns.
    return QVariant();
}

} // namespace filefields
