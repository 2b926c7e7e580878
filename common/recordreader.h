#pragma once

#include "common/jsonread.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace jsonread {

class Replacements;

// One object of a file read through the typed readers, noting in a sink every value that
// was there but not taken as it stood (see Replacements). Without a sink it reads exactly
// as the plain readers do, and costs about as much.
class RecordReader
{
public:
    // A record of `kind`: an element of an array, or the file's own object. An element that
    // is not an object reads as an empty one and is replaced whole.
    RecordReader(const QJsonValue& record, const QString& kind, Replacements* sink);

    bool has(const char* key) const;
    QJsonValue value(const char* key) const;

    int toInt(const char* key, int fallback) const;
    int toInt(const char* key, int fallback, Range<int> range) const;
    qint64 toInt64(const char* key, qint64 fallback) const;
    double toNumber(const char* key, double fallback) const;
    double toNumber(const char* key, double fallback, Range<double> range) const;
    float toFloat(const char* key, float fallback) const;
    float toFloat(const char* key, float fallback, Range<float> range) const;
    bool toBool(const char* key, bool fallback) const;
    QString toString(const char* key, const QString& fallback = QString()) const;

    // The object under `key` as a part of this record: what it replaces counts as `key`
    // replaced here. A value of another type reads as an empty object and is replaced.
    RecordReader object(const char* key) const;
    // An element of this record's array under `key` (an anchor of a path), read the same way.
    RecordReader part(const QJsonValue& element, const char* key) const;
    // The array under `key`; a value of another type reads as an empty array and is replaced.
    QJsonArray array(const char* key) const;
    // One record per element of the array under `key`, each read by `read` from a
    // RecordReader of the kind `key`.
    template <typename Record, typename Read>
    QList<Record> list(const char* key, const Read& read) const;

    // For a rule of the caller's own (a word it does not know, fields that cannot go
    // together): `key` was replaced when `replaced` holds.
    void noteIf(bool replaced, const char* key) const;

private:
    RecordReader(const QJsonValue& part, const RecordReader& owner, const QString& asKey);
    QString newKind(const char* key) const;
    QString partKey(const char* key) const;

    QJsonObject m_object;
    Replacements* m_sink = nullptr;
    QString m_kind;
    QString m_asKey; // a part of a record: every replacement counts as this key's
    int m_record = 0;
};

template <typename Record, typename Read>
QList<Record> RecordReader::list(const char* key, const Read& read) const
{
    const QJsonArray elements = array(key);
    const QString kind = newKind(key);
    QList<Record> records;
    records.reserve(elements.size());
    for (const QJsonValue& element : elements)
        records.append(read(RecordReader(element, kind, m_sink)));
    return records;
}

} // namespace jsonread
