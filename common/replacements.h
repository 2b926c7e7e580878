#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace jsonread {

// The values a read of a file replaced: there, but not taken as they stood. A `kind` names
// a kind of record by the key of its array in the file ("notes"; empty for the file's own
// object), a key one of its fields (empty: the whole record, an array element that is not
// an object), and `record` says which record of the read it was, so records are counted once.
class Replacements
{
public:
    // A number for one more record; the replacements of one record share it.
    int newRecord() { return ++m_lastRecord; }
    void add(const QString& kind, const QString& key, int record);

    bool isEmpty() const { return m_kinds.isEmpty(); }
    // In the order they were first met.
    QStringList kinds() const;
    QStringList keys(const QString& kind) const;
    // How many records of the kind had a replacement.
    int records(const QString& kind) const;
    bool contains(const QString& kind, const QString& key) const;

private:
    struct Kind
    {
        QString kind;
        QStringList keys;
        QSet<int> records;
    };
    const Kind* find(const QString& kind) const;

    QList<Kind> m_kinds;
    int m_lastRecord = 0;
};

// How an editor calls the parts of its file, for telling a user what a read replaced.
struct ReplacementWords
{
    // `count` records of a kind, "1 nota" or "3 notas"; the empty text for a kind that is no
    // list (the file's own object, whose fields are named one by one).
    std::function<QString(const QString& kind, int count)> records;
    // A field of a kind, "altura"; the empty text when the records are only counted.
    std::function<QString(const QString& kind, const QString& key)> field;
};

// A short list, "tempo, compás, altura de 1 nota": the file's own fields by name, then each
// kind of record counted, with the field when only one was replaced ("altura de 3 notas").
// Kinds come in the order the read met them; a text is never listed twice.
QString describe(const Replacements& replacements, const ReplacementWords& words);

} // namespace jsonread
