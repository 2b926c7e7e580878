/*
 * Loads rhythm packages and grooves from two folders under the root into flat lists in memory and
 * answers lookups on them. reload() drives the load: it announces itself, empties the lists,
 * parses the package files, then the groove files, writes a manifest and signals the end. Records
 * are tied by id alone: a layer names its rhythm, a variant its layer, a groove its rhythm.
 * parseContentPackage() is static and touches no member, so a package can be tested without
 * loading it. Files are taken in name order, which settles who wins when ids repeat.
 */
#include "zurel/content/looplibrary.h"

#include "common/jsonread.h"
#include "common/savefile.h"
#include "zurel/model/songenums.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The files of `dir` whose names end in `suffix` (any letter case), by file name compared
// by UTF-16 code units. Hidden files and folders are left out.
QStringList listFiles(const QString& dir, const QString& suffix)
{
    // A missing folder gives an empty list, so a fresh root simply loads nothing. Qt's own sorting
    // is off because the order is set below.
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files, QDir::NoSort);
    QStringList names;
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().endsWith(suffix, Qt::CaseInsensitive))
            names.append(entry.fileName());
    }
    // Comparing code units gives the same order on each machine, whatever its locale:
    // "B.groove.json" comes before "a.groove.json", as B is 66 and a is 97. Load order matters,
    // since it decides which of two equal ids is found.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    QStringList paths;
    for (const QString& name : names)
        paths.append(dir + QLatin1Char('/') + name);
    return paths;
}

// False for a file that cannot be opened, is not valid JSON or holds something other than an
// object at the top, such as an array; `out` is then left as it was.
bool readJsonObject(const QString& path, QJsonObject* out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return false;
    *out = doc.object();
    return true;
}

// Guesses a drum part from its texts. The prefix stops before the o, so it fits both "Percusión"
// and "Percusion"; the id may hold the word anywhere, as in "salsa-percusion-2".
bool startsPercussionLabel(const LoopLayer& layer)
{
    return layer.label.startsWith(QLatin1String("Percusi"), Qt::CaseInsensitive)
           || layer.id.contains(QLatin1String("percusion"), Qt::CaseInsensitive);
}

// The default for a layer that does not say whether it is pitched. A percussion instrument in the
// list settles it as false; any other category, or an instrument not found there, still leaves the
// label and id to decide. So a Bass layer labelled "Percusión" comes out unpitched.
bool derivedPitched(const LoopLayer& layer, const QList<Instrument>* instruments)
{
    if (instruments) {
        for (const Instrument& instrument : *instruments) {
            if (instrument.id == layer.instrumentId) {
                if (instrument.category == InstrumentCategory::Percussion)
                    return false;
                break;
            }
        }
    }
    return !startsPercussionLabel(layer);
}

Instrument readInstrument(const QJsonObject& o)
{
    Instrument instrument;
    instrument.id = jsonread::toString(o.value(QLatin1String("id")));
    instrument.name = jsonread::toString(o.value(QLatin1String("name")), instrument.id);
    instrument.category =
        instrumentCategoryFromString(jsonread::toString(o.value(QLatin1String("category"))));
    instrument.source =
        instrumentSourceFromString(jsonread::toString(o.value(QLatin1String("source"))));
    instrument.generalMidiProgram = jsonread::toInt(o.value(QLatin1String("generalMidiProgram")), 0);
    instrument.soundfontBankPath = jsonread::toString(o.value(QLatin1String("soundfontBankPath")));
    return instrument;
}

NoteEvent readNote(const QJsonObject& o)
{
    // A note with no fields becomes pitch 60 at beat 0 for a quarter of a beat at velocity 100.
    // Values are not clamped here.
    NoteEvent note;
    note.pitch = jsonread::toInt(o.value(QLatin1String("pitch")), 60);
    note.startBeat = jsonread::toNumber(o.value(QLatin1String("startBeat")), 0);
    note.durationBeats = jsonread::toNumber(o.value(QLatin1String("durationBeats")), 0.25);
    note.velocity = jsonread::toInt(o.value(QLatin1String("velocity")), 100);
    return note;
}


// The meter of a package's "rhythm", each part on its own defaulting to 4.
TimeSignature readRhythmMeter(const QJsonObject& rhythm)
{
    // Without a timeSignature object the meter is 4/4; with just a numerator of 3 it is 3/4.
    const QJsonObject ts = rhythm.value(QLatin1String("timeSignature")).toObject();
    TimeSignature meter;
    meter.numerator = jsonread::toInt(ts.value(QLatin1String("numerator")), 4);
    meter.denominator = jsonread::toInt(ts.value(QLatin1String("denominator")), 4);
    meter.isCompound = jsonread::toBool(ts.value(QLatin1String("isCompound")), false);
    return meter;
}

LoopVariant readVariant(const QJsonObject& o)
{
    LoopVariant variant;
    variant.layerId = jsonread::toString(o.value(QLatin1String("layerId")));
    variant.section = loopSectionFromString(jsonread::toString(o.value(QLatin1String("section"))));
    variant.variantIndex = jsonread::toInt(o.value(QLatin1String("variantIndex")), 1);
    variant.durationBars = jsonread::toInt(o.value(QLatin1String("durationBars")), 1);
    const QJsonArray notes = o.value(QLatin1String("notes")).toArray();
    for (const QJsonValue& n : notes)
        variant.notes.append(readNote(n.toObject()));
    return variant;
}

} // namespace

// Reads nothing yet: the lists stay empty until the first reload(). The instrument library is kept
// as a plain pointer and used at each reload, so it has to live as long as that goes on.
LoopLibrary::LoopLibrary(const QString& rootDir, InstrumentLibrary* instruments, QObject* parent)
    : QObject(parent)
    , m_rootDir(rootDir)
    , m_instruments(instruments)
{
}

QString LoopLibrary::installedDir() const
{
    return m_rootDir + QStringLiteral("/installed");
}

QString LoopLibrary::groovesDir() const
{
    return m_rootDir + QStringLiteral("/grooves");
}

void LoopLibrary::reload()
{
    // Sent before the first clear(), as clearing can free the records that pointers from the find
    // methods lead to. With a direct connection the slots have finished when emit returns.
    emit aboutToReload();
    m_styles.clear();
    m_rhythms.clear();
    m_layers.clear();
    m_variants.clear();
    m_grooves.clear();
    // The instrument library is not emptied with the lists: instruments registered by an earlier
    // load stay there, and a package read again overwrites its own.
    for (const QString& path : listFiles(installedDir(), QStringLiteral(".content.json")))
        loadContentFile(path);
    for (const QString& path : listFiles(groovesDir(), QStringLiteral(".groove.json")))
        loadGrooveFile(path);
    writeManifest();
    emit libraryChanged();
}

bool LoopLibrary::parseContentPackage(const QJsonObject& root, MusicalStyle* style,
                                      Rhythm* rhythm, QList<Instrument>* instruments,
                                      QList<LoopLayer>* layers, QList<LoopVariant>* variants,
                                      QString* error)
{
    const QJsonObject r = root.value(QLatin1String("rhythm")).toObject();
    const QString id = jsonread::toString(r.value(QLatin1String("id")));
    // A new check that can refuse a package belongs up here with these two, before the first write
    // to an output, or a refusal would leave the caller with half a package.
    if (id.isEmpty()) {
        if (error)
            *error = QStringLiteral("falta rhythm.id");
        return false;
    }
    // Every pattern of the rhythm lasts whole bars of its meter; a bar of no length plays
    // nothing and stays as the package gives it.
    const TimeSignature meter = readRhythmMeter(r);
    // The absolute value makes a short negative bar fail too. 1/256 gives 1 * 4 / 256 = 1/64 beat,
    // just long enough; 1/512 gives 1/128 and is refused. A numerator or denominator of 0 gives 0
    // and passes.
    const double bar = std::abs(rhythmBarBeats(meter));
    if (bar > 0 && bar < kShortestPatternBeats) {
        if (error)
            *error = tr("el compás %1/%2 es demasiado corto")
                         .arg(meter.numerator)
                         .arg(meter.denominator);
        return false;
    }

    if (style) {
        const QJsonObject s = root.value(QLatin1String("musicalStyle")).toObject();
        style->id = jsonread::toString(s.value(QLatin1String("id")));
        style->displayName = jsonread::toString(s.value(QLatin1String("displayName")), style->id);
    }

    if (rhythm) {
        rhythm->id = id;
        rhythm->displayName = jsonread::toString(r.value(QLatin1String("displayName")), id);
        rhythm->styleId = jsonread::toString(r.value(QLatin1String("styleId")));
        rhythm->timeSignature = meter;
        rhythm->referenceBpm = jsonread::toInt(r.value(QLatin1String("referenceBpm")), 120);
        // Written so that a huge referenceBpm cannot overflow the defaults.
        const qint64 bpm = rhythm->referenceBpm;
        // With referenceBpm 90 and no limits given, the range is 70 to 110. A limit in the package
        // is taken as it stands.
        rhythm->bpmMin = jsonread::toInt(r.value(QLatin1String("bpmMin")),
                                         int(std::max<qint64>(bpm - 20, INT_MIN)));
        rhythm->bpmMax = jsonread::toInt(r.value(QLatin1String("bpmMax")),
                                         int(std::min<qint64>(bpm + 20, INT_MAX)));
        rhythm->grooveTemplateId = jsonread::toString(r.value(QLatin1String("grooveTemplateId")), id);
    }

    // Instruments come before the layers because derivedPitched() searches this list; with a null
    // `instruments` it has just the label and id to go by, so the same package can give other
    // pitched flags.
    if (instruments) {
        const QJsonArray list = root.value(QLatin1String("instruments")).toArray();
        for (const QJsonValue& v : list)
            instruments->append(readInstrument(v.toObject()));
    }

    if (layers) {
        const QJsonArray list = root.value(QLatin1String("loopLayers")).toArray();
        for (const QJsonValue& v : list) {
            const QJsonObject o = v.toObject();
            LoopLayer layer;
            layer.id = jsonread::toString(o.value(QLatin1String("id")));
            layer.rhythmId = jsonread::toString(o.value(QLatin1String("rhythmId")));
            layer.label = jsonread::toString(o.value(QLatin1String("label")), layer.id);
            layer.instrumentId = jsonread::toString(o.value(QLatin1String("instrumentId")));
            // id, label and instrumentId have to be filled in by now, as derivedPitched() reads
            // them. A pitched value in the package wins over the derived one.
            layer.pitched = jsonread::toBool(o.value(QLatin1String("pitched")),
                                             derivedPitched(layer, instruments));
            layers->append(layer);
        }
    }

    if (variants) {
        const QJsonArray list = root.value(QLatin1String("loopVariants")).toArray();
        for (const QJsonValue& v : list)
            variants->append(readVariant(v.toObject()));
    }
    return true;
}

void LoopLibrary::loadContentFile(const QString& path)
{
    QJsonObject root;
    if (!readJsonObject(path, &root))
        return;
    // Parsed into locals first, so a file that is broken or refused adds nothing to the library
    // and the load goes on with the next.
    MusicalStyle style;
    Rhythm rhythm;
    QList<Instrument> instruments;
    QList<LoopLayer> layers;
    QList<LoopVariant> variants;
    if (!parseContentPackage(root, &style, &rhythm, &instruments, &layers, &variants))
        return;

    // The first package that brings a style id decides its display name.
    if (!style.id.isEmpty()) {
        const bool known = std::any_of(m_styles.cbegin(), m_styles.cend(),
                                       [&](const MusicalStyle& s) { return s.id == style.id; });
        if (!known)
            m_styles.append(style);
    }
    m_rhythms.append(rhythm);
    m_layers.append(layers);
    m_variants.append(variants);
    if (m_instruments) {
        for (const Instrument& instrument : std::as_const(instruments))
            m_instruments->registerInstrument(instrument);
    }
}

void LoopLibrary::loadGrooveFile(const QString& path)
{
    QJsonObject root;
    if (!readJsonObject(path, &root))
        return;
    GrooveTemplate groove;
    groove.rhythmId = jsonread::toString(root.value(QLatin1String("rhythmId")));
    if (groove.rhythmId.isEmpty())
        return;
    const QJsonArray offsets = root.value(QLatin1String("offsets")).toArray();
    for (const QJsonValue& v : offsets) {
        const QJsonObject o = v.toObject();
        GrooveOffset offset;
        offset.position = jsonread::toNumber(o.value(QLatin1String("position")), 0);
        offset.timingOffsetBeats = jsonread::toNumber(o.value(QLatin1String("timingOffsetBeats")), 0);
        offset.velocityOffset = jsonread::toInt(o.value(QLatin1String("velocityOffset")), 0);
        groove.offsets.append(offset);
    }
    // insert() replaces, so of two files for one rhythm the later by name wins, the reverse of the
    // lists, where the first match is found. A file without offsets still stores a groove, and
    // grooveForRhythm() then returns an empty one, not null.
    m_grooves.insert(groove.rhythmId, groove);
}

void LoopLibrary::writeManifest() const
{
    QJsonArray styles;
    for (const MusicalStyle& s : m_styles)
        styles.append(QJsonObject{{QStringLiteral("id"), s.id},
                                  {QStringLiteral("displayName"), s.displayName}});
    QJsonArray rhythms;
    for (const Rhythm& r : m_rhythms) {
        const QJsonObject ts{{QStringLiteral("numerator"), r.timeSignature.numerator},
                             {QStringLiteral("denominator"), r.timeSignature.denominator},
                             {QStringLiteral("isCompound"), r.timeSignature.isCompound}};
        rhythms.append(QJsonObject{{QStringLiteral("id"), r.id},
                                   {QStringLiteral("displayName"), r.displayName},
                                   {QStringLiteral("styleId"), r.styleId},
                                   {QStringLiteral("timeSignature"), ts},
                                   {QStringLiteral("referenceBpm"), r.referenceBpm},
                                   {QStringLiteral("bpmMin"), r.bpmMin},
                                   {QStringLiteral("bpmMax"), r.bpmMax},
                                   {QStringLiteral("grooveTemplateId"), r.grooveTemplateId}});
    }
    QJsonArray layers;
    for (const LoopLayer& l : m_layers)
        layers.append(QJsonObject{{QStringLiteral("id"), l.id},
                                  {QStringLiteral("rhythmId"), l.rhythmId},
                                  {QStringLiteral("label"), l.label},
                                  {QStringLiteral("instrumentId"), l.instrumentId},
                                  {QStringLiteral("pitched"), l.pitched}});
    QJsonArray variants;
    for (const LoopVariant& v : m_variants) {
        QJsonArray notes;
        for (const NoteEvent& n : v.notes)
            notes.append(QJsonObject{{QStringLiteral("pitch"), n.pitch},
                                     {QStringLiteral("startBeat"), n.startBeat},
                                     {QStringLiteral("durationBeats"), n.durationBeats},
                                     {QStringLiteral("velocity"), n.velocity}});
        variants.append(QJsonObject{{QStringLiteral("layerId"), v.layerId},
                                    {QStringLiteral("section"), loopSectionToString(v.section)},
                                    {QStringLiteral("variantIndex"), v.variantIndex},
                                    {QStringLiteral("durationBars"), v.durationBars},
                                    {QStringLiteral("notes"), notes}});
    }
    const QJsonObject manifest{{QStringLiteral("musicalStyles"), styles},
                               {QStringLiteral("rhythms"), rhythms},
                               {QStringLiteral("loopLayers"), layers},
                               {QStringLiteral("loopVariants"), variants}};
    // Nothing reads the manifest; a folder that cannot take it (a read-only install) is not
    // an error. Written only when it says something new, so a start writes nothing.
    const QString path = m_rootDir + QStringLiteral("/manifest.json");
    // The same content gives the same bytes, which the comparison below relies on: QJsonObject
    // keeps its keys sorted and the lists follow the file name order.
    const QByteArray bytes = QJsonDocument(manifest).toJson(QJsonDocument::Indented);
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.size() == bytes.size()
        && current.readAll() == bytes)
        return;
    // Windows can refuse to replace a file that is still open, so the handle goes before the save.
    current.close();
    orvane::saveFile(path, bytes, nullptr, m_rootDir);
}

const Rhythm* LoopLibrary::findRhythm(const QString& id) const
{
    // The first match wins: of two packages with one rhythm id this gives the one whose file name
    // sorts first, though layersForRhythm() collects the layers of both.
    for (const Rhythm& r : m_rhythms) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

const LoopLayer* LoopLibrary::findLayer(const QString& id) const
{
    for (const LoopLayer& l : m_layers) {
        if (l.id == id)
            return &l;
    }
    return nullptr;
}

const LoopVariant* LoopLibrary::findVariant(const QString& layerId, LoopSection section,
                                            int variantIndex) const
{
    // The three parts form the key. Nothing falls back to another section or index, so callers
    // must expect null.
    for (const LoopVariant& v : m_variants) {
        if (v.layerId == layerId && v.section == section && v.variantIndex == variantIndex)
            return &v;
    }
    return nullptr;
}

const GrooveTemplate* LoopLibrary::grooveForRhythm(const QString& rhythmId) const
{
    // constFind() adds no entry for an unknown id, as operator[] on a non-const map would. The key
    // is the rhythm's id, not its grooveTemplateId.
    const auto it = m_grooves.constFind(rhythmId);
    return it == m_grooves.constEnd() ? nullptr : &it.value();
}

QList<LoopLayer> LoopLibrary::layersForRhythm(const QString& rhythmId) const
{
    // Copies, so unlike the result of findLayer() they outlast a reload. They keep load order: by
    // file name, then as listed in the package.
    QList<LoopLayer> out;
    for (const LoopLayer& l : m_layers) {
        if (l.rhythmId == rhythmId)
            out.append(l);
    }
    return out;
}

QList<LoopVariant> LoopLibrary::variantsFor(const QString& layerId, LoopSection section) const
{
    QList<LoopVariant> out;
    for (const LoopVariant& v : m_variants) {
        if (v.layerId == layerId && v.section == section)
            out.append(v);
    }
    // std::sort is not stable, so variants with an equal variantIndex come in no fixed order. Gaps
    // in the numbering stay: a position in the result is not the variantIndex, which starts at 1.
    std::sort(out.begin(), out.end(), [](const LoopVariant& a, const LoopVariant& b) {
        return a.variantIndex < b.variantIndex;
    });
    return out;
}

QList<Rhythm> LoopLibrary::rhythmsForStyle(const QString& styleId) const
{
    // An empty styleId finds the rhythms whose package named no style.
    QList<Rhythm> out;
    for (const Rhythm& r : m_rhythms) {
        if (r.styleId == styleId)
            out.append(r);
    }
    return out;
}
