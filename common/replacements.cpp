/*
 * Collects the values a read replaced, grouped by kind of record, and turns them into a short text
 * for a user. add() fills the groups during the read. describe() then walks them through kinds(),
 * keys() and records(), and takes its wording from the functions the caller passes in.
 */
#include "common/replacements.h"

#include <QCoreApplication>

#include <algorithm>

namespace jsonread {

void Replacements::add(const QString& kind, const QString& key, int record)
{
    auto entry = std::find_if(m_kinds.begin(), m_kinds.end(),
                              [&kind](const Kind& k) { return k.kind == kind; });
    if (entry == m_kinds.end())
        entry = m_kinds.insert(m_kinds.end(), Kind{kind, {}, {}});
    if (!entry->keys.contains(key))
        entry->keys.append(key);
    // A set, so a record with two replaced fields counts once: adding record 5 under two keys
    // leaves records() at 1.
    entry->records.insert(record);
}

const Replacements::Kind* Replacements::find(const QString& kind) const
{
    // The pointer returned leads into m_kinds, so it must not be kept across an add(), which may
    // move the entries.
    for (const Kind& entry : m_kinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

QStringList Replacements::kinds() const
{
    QStringList names;
    for (const Kind& entry : m_kinds)
        names.append(entry.kind);
    return names;
}

QStringList Replacements::keys(const QString& kind) const
{
    const Kind* entry = find(kind);
    return entry ? entry->keys : QStringList();
}

int Replacements::records(const QString& kind) const
{
    const Kind* entry = find(kind);
    return entry ? int(entry->records.size()) : 0;
}

bool Replacements::contains(const QString& kind, const QString& key) const
{
    const Kind* entry = find(kind);
    return entry && entry->keys.contains(key);
}

QString describe(const Replacements& replacements, const ReplacementWords& words)
{
    QStringList items;
    const auto add = [&items](const QString& item) {
        if (!item.isEmpty() && !items.contains(item))
            items.append(item);
    };
    for (const QString& kind : replacements.kinds()) {
        const QStringList keys = replacements.keys(kind);
        const QString records = words.records(kind, replacements.records(kind));
        if (records.isEmpty()) {
            for (const QString& key : keys)
                add(words.field(kind, key));
            continue;
        }
        // One key over three records gives "altura de 3 notas"; two keys give just "3 notas",
        // since no single field would be right.
        const QString field = keys.size() == 1 ? words.field(kind, keys.first()) : QString();
        add(field.isEmpty() ? records
                            : QCoreApplication::translate("orvane", "%1 de %2").arg(field, records));
    }
    return items.join(QCoreApplication::translate("orvane", ", "));
}

} // namespace jsonread
