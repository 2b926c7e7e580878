/*
 * Reads the fields of a JSON record with defaults and reports to an optional sink what was
 * replaced. The typed readers pass through readNoting, which runs the matching jsonread function
 * and hands its verdict to noteIf. Readers for nested parts share the owner's sink, kind and
 * record number, so their reports count for the same record. Without a sink the values read are
 * the same and nothing is noted.
 */
#include "common/recordreader.h"

#include "common/replacements.h"

namespace jsonread {

// A record that is not an object becomes an empty one, so its fields read as their defaults.
// Missing keys are no refusal, so this is noted once, with an empty key. The sink is held by
// pointer and must outlive the reader and its parts.
RecordReader::RecordReader(const QJsonValue& record, const QString& kind, Replacements* sink)
    : m_object(record.toObject()), m_sink(sink)
{
    if (!m_sink)
        return;
    m_kind = kind;
    m_record = m_sink->newRecord();
    if (!record.isObject())
        m_sink->add(m_kind, QString(), m_record);
}

RecordReader::RecordReader(const QJsonValue& part, const RecordReader& owner, const QString& asKey)
    : m_object(part.toObject()), m_sink(owner.m_sink), m_kind(owner.m_kind), m_asKey(asKey),
      m_record(owner.m_record)
{
}

bool RecordReader::has(const char* key) const
{
    return m_object.contains(QLatin1String(key));
}

QJsonValue RecordReader::value(const char* key) const
{
    return m_object.value(QLatin1String(key));
}

// Inside a part, `m_asKey` replaces the key: a bad "x" within the field "pos" is noted as "pos".
void RecordReader::noteIf(bool replaced, const char* key) const
{
    if (replaced && m_sink)
        m_sink->add(m_kind, m_asKey.isEmpty() ? QString::fromLatin1(key) : m_asKey, m_record);
}

QString RecordReader::newKind(const char* key) const
{
    return m_sink ? QString::fromLatin1(key) : QString();
}

// A part of a part counts as the key of the record's own field.
QString RecordReader::partKey(const char* key) const
{
    // Empty without a sink, where no report would use it. Otherwise an inner part hands on the
    // outer field's key, so depth does not change the name reported.
    if (!m_sink)
        return QString();
    return m_asKey.isEmpty() ? QString::fromLatin1(key) : m_asKey;
}

namespace {

// Runs a plain reader on the value under `key` and notes what it replaced.
template <typename Read>
auto readNoting(const RecordReader& reader, const char* key, const Read& read)
{
    bool replaced = false;
    // `read` sets the flag through the pointer, so noteIf has to come after it.
    const auto result = read(reader.value(key), &replaced);
    reader.noteIf(replaced, key);
    return result;
}

} // namespace

int RecordReader::toInt(const char* key, int fallback) const
{
    return readNoting(
        *this, key, [&](const QJsonValue& v, bool* r) { return jsonread::toInt(v, fallback, r); });
}

int RecordReader::toInt(const char* key, int fallback, Range<int> range) const
{
    return readNoting(*this, key, [&](const QJsonValue& v, bool* r) {
        return jsonread::toInt(v, fallback, range, r);
    });
}

qint64 RecordReader::toInt64(const char* key, qint64 fallback) const
{
    return readNoting(*this, key, [&](const QJsonValue& v, bool* r) {
        return jsonread::toInt64(v, fallback, r);
    });
}

double RecordReader::toNumber(const char* key, double fallback) const
{
    return readNoting(*this, key, [&](const QJsonValue& v, bool* r) {
        return jsonread::toNumber(v, fallback, r);
    });
}

double RecordReader::toNumber(const char* key, double fallback, Range<double> range) const
{
    return readNoting(*this, key, [&](const QJsonValue& v, bool* r) {
        return jsonread::toNumber(v, fallback, range, r);
    });
}

float RecordReader::toFloat(const char* key, float fallback) const
{
    return readNoting(*this, key, [&](const QJsonValue& v, bool* r) {
        return jsonread::toFloat(v, fallback, r);
    });
}

float RecordReader::toFloat(const char* key, float fallback, Range<float> range) const
{
    return readNoting(*this, key, [&](const QJsonValue& v, bool* r) {
        return jsonread::toFloat(v, fallback, range, r);
    });
}

bool RecordReader::toBool(const char* key, bool fallback) const
{
    return readNoting(
        *this, key, [&](const QJsonValue& v, bool* r) { return jsonread::toBool(v, fallback, r); });
}

QString RecordReader::toString(const char* key, const QString& fallback) const
{
    return readNoting(*this, key, [&](const QJsonValue& v, bool* r) {
        return jsonread::toString(v, fallback, r);
    });
}

// A missing key gives an empty reader without a note; a value of another type gives the same
// reader and is noted.
RecordReader RecordReader::object(const char* key) const
{
    const QJsonValue found = value(key);
    noteIf(!found.isUndefined() && !found.isObject(), key);
    return RecordReader(found, *this, partKey(key));
}

RecordReader RecordReader::part(const QJsonValue& element, const char* key) const
{
    // Unlike object(), this notes an undefined element too.
    noteIf(!element.isObject(), key);
    return RecordReader(element, *this, partKey(key));
}

// A missing or wrong value gives an empty array, so a loop over it does nothing. The elements are
// not checked here; part() does that for those that should be objects.
QJsonArray RecordReader::array(const char* key) const
{
    const QJsonValue found = value(key);
    noteIf(!found.isUndefined() && !found.isArray(), key);
    return found.toArray();
}

} // namespace jsonread
