/*
 * Puts the values replaced while reading a song into words for the user, in Spanish before
 * translation. Two tables map JSON keys to words, one for records that are counted and one for
 * fields, and find searches either. summary wraps the lookups in two callbacks and hands them,
 * with the collected replacements, to jsonread::describe, whose text it returns.
 */
#include "songreadreport.h"

#include <algorithm>
#include <iterator>

namespace {

// A kind of record, by the key of its array in the file, and what one and several are called.
struct RecordWords
{
    // Compared with the key from the file and not shown, so it has to match the key written in
    // projectjson.cpp exactly.
    const char* name;
    // Source text for tr(), not yet translated. The plural is stored whole, since a form such as
    // "compases de acordes" cannot be made by adding a letter at the end.
    const char* singular;
    const char* plural;
};

// A key of the file and what it is called.
struct FieldWord
{
    const char* name;
    const char* label;
};

// QT_TRANSLATE_NOOP leaves the text as it is and marks it for the translation tools under the
// context SongReadReport; the lookup itself happens in summary. Without the mark the tools would
// not find these texts, because tr() receives them as variables.
const RecordWords kRecords[] = {
    {"tracks", QT_TRANSLATE_NOOP("SongReadReport", "pista"),
     QT_TRANSLATE_NOOP("SongReadReport", "pistas")},
    {"melodyBlocks", QT_TRANSLATE_NOOP("SongReadReport", "bloque de melodía"),
     QT_TRANSLATE_NOOP("SongReadReport", "bloques de melodía")},
    {"notes", QT_TRANSLATE_NOOP("SongReadReport", "nota"),
     QT_TRANSLATE_NOOP("SongReadReport", "notas")},
    {"loopBlocks", QT_TRANSLATE_NOOP("SongReadReport", "bloque de ritmo"),
     QT_TRANSLATE_NOOP("SongReadReport", "bloques de ritmo")},
    {"audioTracks", QT_TRANSLATE_NOOP("SongReadReport", "pista de voz"),
     QT_TRANSLATE_NOOP("SongReadReport", "pistas de voz")},
    {"clips", QT_TRANSLATE_NOOP("SongReadReport", "toma"),
     QT_TRANSLATE_NOOP("SongReadReport", "tomas")},
    {"blocks", QT_TRANSLATE_NOOP("SongReadReport", "compás de acordes"),
     QT_TRANSLATE_NOOP("SongReadReport", "compases de acordes")},
    {"events", QT_TRANSLATE_NOOP("SongReadReport", "acorde"),
     QT_TRANSLATE_NOOP("SongReadReport", "acordes")},
};

// Every key of the file means the same wherever it occurs; a nested object (the meter, a
// track's humanizer, a take's tuning) is named by its key.
const FieldWord kFields[] = {
    {"name", QT_TRANSLATE_NOOP("SongReadReport", "nombre")},
    {"bpm", QT_TRANSLATE_NOOP("SongReadReport", "tempo")},
    {"timeSignature", QT_TRANSLATE_NOOP("SongReadReport", "compás")},
    {"keySignature", QT_TRANSLATE_NOOP("SongReadReport", "tonalidad")},
    {"tracks", QT_TRANSLATE_NOOP("SongReadReport", "pistas")},
    {"audioTracks", QT_TRANSLATE_NOOP("SongReadReport", "pistas de voz")},
    {"harmonyTrack", QT_TRANSLATE_NOOP("SongReadReport", "pista de acordes")},
    {"collapsedGroups", QT_TRANSLATE_NOOP("SongReadReport", "grupos plegados")},
    {"instrumentId", QT_TRANSLATE_NOOP("SongReadReport", "instrumento")},
    {"volume", QT_TRANSLATE_NOOP("SongReadReport", "volumen")},
    {"muted", QT_TRANSLATE_NOOP("SongReadReport", "silencio")},
    {"solo", QT_TRANSLATE_NOOP("SongReadReport", "solo")},
    {"isAccompaniment", QT_TRANSLATE_NOOP("SongReadReport", "tipo")},
    {"layerId", QT_TRANSLATE_NOOP("SongReadReport", "capa")},
    {"humanize", QT_TRANSLATE_NOOP("SongReadReport", "humanizador")},
    {"melodyBlocks", QT_TRANSLATE_NOOP("SongReadReport", "bloques de melodía")},
    {"loopBlocks", QT_TRANSLATE_NOOP("SongReadReport", "bloques de ritmo")},
    {"startBeat", QT_TRANSLATE_NOOP("SongReadReport", "inicio")},
    {"durationBeats", QT_TRANSLATE_NOOP("SongReadReport", "duración")},
    {"notes", QT_TRANSLATE_NOOP("SongReadReport", "notas")},
    {"pitch", QT_TRANSLATE_NOOP("SongReadReport", "altura")},
    {"velocity", QT_TRANSLATE_NOOP("SongReadReport", "intensidad")},
    {"rhythmId", QT_TRANSLATE_NOOP("SongReadReport", "ritmo")},
    {"section", QT_TRANSLATE_NOOP("SongReadReport", "sección")},
    {"variantIndex", QT_TRANSLATE_NOOP("SongReadReport", "variación")},
    {"clips", QT_TRANSLATE_NOOP("SongReadReport", "tomas")},
    {"audioFilePath", QT_TRANSLATE_NOOP("SongReadReport", "archivo")},
    {"offsetBeats", QT_TRANSLATE_NOOP("SongReadReport", "inicio")},
    {"gain", QT_TRANSLATE_NOOP("SongReadReport", "ganancia")},
    {"fadeInSeconds", QT_TRANSLATE_NOOP("SongReadReport", "fundido de entrada")},
    {"fadeOutSeconds", QT_TRANSLATE_NOOP("SongReadReport", "fundido de salida")},
    {"tune", QT_TRANSLATE_NOOP("SongReadReport", "afinación")},
    {"barIndex", QT_TRANSLATE_NOOP("SongReadReport", "número")},
    {"events", QT_TRANSLATE_NOOP("SongReadReport", "acordes")},
    {"degree", QT_TRANSLATE_NOOP("SongReadReport", "grado")},
    {"extension", QT_TRANSLATE_NOOP("SongReadReport", "extensión")},
};

// Serves both tables because each row type has a member called name. The array is taken by
// reference so that its size is known; std::end does not work on a plain pointer. The result
// points into the table and is null for an unknown key.
template <typename Words, size_t N>
const Words* find(const Words (&table)[N], const QString& name)
{
    const auto found = std::find_if(std::begin(table), std::end(table), [&name](const Words& w) {
        // QLatin1String takes one byte as one character, so the keys must stay ASCII. The accented
        // labels go through tr() instead, which reads UTF-8.
        return name == QLatin1String(w.name);
    });
    return found == std::end(table) ? nullptr : found;
}

} // namespace

QString SongReadReport::summary() const
{
    jsonread::ReplacementWords words;
    words.records = [](const QString& kind, int count) {
        const RecordWords* record = find(kRecords, kind);
        if (!record)
            return QString();
        // A count of 1 takes the singular and any other the plural: "notes" gives "1 nota" or "3
        // notas" before translation.
        return QStringLiteral("%1 %2").arg(count).arg(
            tr(count == 1 ? record->singular : record->plural));
    };
    // The kind of record is ignored, since startBeat is "inicio" in a note and in a chord alike. A
    // key without a row gives an empty string.
    words.field = [](const QString&, const QString& key) {
        const FieldWord* field = find(kFields, key);
        return field ? tr(field->label) : QString();
    };
    return jsonread::describe(replacements, words);
}
