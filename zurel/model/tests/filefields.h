#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QVariant>

class Project;

// The fields of the project file, one by one, for the reader's tables: the smallest file
// that holds a field, and the field as a read project holds it.
namespace filefields {

// One field of the file, for the reader's table of defaults.
enum class Field {
    Name, Bpm, Numerator, Denominator, IsCompound, Root, Mode,
    TrackName, TrackInstrument, TrackVolume, TrackMuted, TrackSolo, TrackIsAccompaniment,
    TrackLayer, HumanizeEnabled, HumanizeIntensity, HumanizeSeed,
    MelodyStart, MelodyDuration, NotePitch, NoteStart, NoteDuration, NoteVelocity,
    LoopStart, LoopDuration, LoopRhythm, LoopLayer, LoopSectionWord, LoopVariant,
    AudioName, AudioVolume, AudioMuted, AudioSolo,
    ClipPath, ClipOffset, ClipDuration, ClipGain, ClipFadeIn, ClipFadeOut,
    TuneEnabled, TuneIntensity,
    HarmonyMuted, HarmonyVolume, BarIndex, Degree, Extension, EventStart, EventDuration,
};

struct FieldInfo
{
    Field field;
    const char* label;
    const char* key;
    QVariant defaultValue;
    const char* otherType; // a JSON value of another type than the field's
};

// Every field with its default as the reader takes it.
const QList<FieldInfo>& fieldInfos();

// A file holding the field's record with the key set to valueText, or without the key
// when valueText is empty.
QByteArray fileWith(Field field, const QByteArray& valueText);

// The field as read, or an invalid variant when its record is missing.
QVariant fieldValue(const Project& p, Field field);

} // namespace filefields

Q_DECLARE_METATYPE(filefields::Field)
