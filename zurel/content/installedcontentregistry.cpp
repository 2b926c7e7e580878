/*
 * Keeps a JSON record of the installed rhythms and, for each downloaded bank, how many of them use
 * it. registerRhythm() and unregisterRhythm() change the lists in memory, save() writes both lists
 * whole, and registryChanged() follows, so a listener finds the new state. load() has to run
 * before the first change, since a save from empty lists would replace what the file held. A bank
 * leaves the records when its count drops below 1, and its file may go with it.
 */
#include "zurel/content/installedcontentregistry.h"

#include "common/jsonread.h"
#include "common/links.h"
#include "common/pathsegment.h"
#include "common/savefile.h"
#include "zurel/content/contentpaths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

InstalledContentRegistry::InstalledContentRegistry(const QString& registryPath,
                                                   const QString& soundfontsDir, QObject* parent)
    : QObject(parent)
    , m_registryPath(registryPath)
    , m_soundfontsDir(soundfontsDir)
{
}

void InstalledContentRegistry::load()
{
    // Cleared before the file is opened, so a missing file means an empty registry, not stale
    // entries. A file that is not valid JSON gives an empty object and ends the same way, though
    // with the signal.
    m_installedRhythms.clear();
    m_instruments.clear();
    QFile file(m_registryPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray rhythms = root.value(QLatin1String("installedRhythms")).toArray();
    for (const QJsonValue& v : rhythms)
        m_installedRhythms.append(jsonread::toString(v));
    const QJsonArray instruments = root.value(QLatin1String("installedInstruments")).toArray();
    for (const QJsonValue& v : instruments) {
        const QJsonObject o = v.toObject();
        InstalledInstrumentRecord record;
        record.instrumentId = jsonread::toString(o.value(QLatin1String("instrumentId")));
        record.localFilePath = jsonread::toString(o.value(QLatin1String("localFilePath")));
        record.referenceCount = jsonread::toInt(o.value(QLatin1String("referenceCount")), 0);
        m_instruments.append(record);
    }
    emit registryChanged();
}

bool InstalledContentRegistry::save(QString* error) const
{
    QJsonArray instruments;
    for (const InstalledInstrumentRecord& r : m_instruments)
        instruments.append(QJsonObject{{QStringLiteral("instrumentId"), r.instrumentId},
                                       {QStringLiteral("localFilePath"), r.localFilePath},
                                       {QStringLiteral("referenceCount"), r.referenceCount}});
    const QJsonObject root{{QStringLiteral("installedRhythms"),
                            QJsonArray::fromStringList(m_installedRhythms)},
                           {QStringLiteral("installedInstruments"), instruments}};
    // The registry lies directly in the loops folder, its store's root.
    return orvane::saveFile(m_registryPath, QJsonDocument(root).toJson(QJsonDocument::Indented),
                            error, QFileInfo(m_registryPath).path());
}

bool InstalledContentRegistry::isRhythmInstalled(const QString& rhythmId) const
{
    return m_installedRhythms.contains(rhythmId);
}

bool InstalledContentRegistry::isInstrumentInstalled(const QString& instrumentId) const
{
    // Looks at the records alone; whether the bank file is still on disk is not checked.
    for (const InstalledInstrumentRecord& r : m_instruments) {
        if (r.instrumentId == instrumentId)
            return true;
    }
    return false;
}

void InstalledContentRegistry::registerRhythm(const QString& rhythmId,
                                              const QList<InstalledInstrumentRecord>& instruments)
{
    if (!m_installedRhythms.contains(rhythmId))
        m_installedRhythms.append(rhythmId);
    // A package may list one instrument twice; the uninstall counts it once, so must we.
    QSet<QString> seen;
    for (const InstalledInstrumentRecord& given : instruments) {
        if (seen.contains(given.instrumentId))
            continue;
        seen.insert(given.instrumentId);
        bool found = false;
        // A known bank gains one reference and keeps its stored path; the path given is used just
        // for a new record, and the given referenceCount is not read at all.
        for (InstalledInstrumentRecord& r : m_instruments) {
            if (r.instrumentId == given.instrumentId) {
                ++r.referenceCount;
                found = true;
                break;
            }
        }
        if (!found)
            m_instruments.append({given.instrumentId, given.localFilePath, 1});
    }
    save();
    emit registryChanged();
}

QList<QString> InstalledContentRegistry::unregisterRhythm(const QString& rhythmId,
                                                          const QList<QString>& instrumentIds)
{
    const qsizetype at = m_installedRhythms.indexOf(rhythmId);
    // An unknown rhythm must not lower a count, so the call ends before anything is changed, saved
    // or signalled.
    if (at < 0)
        return {};
    m_installedRhythms.removeAt(at);

    QList<QString> deleted;
    QList<InstalledInstrumentRecord> kept;
    // Each record is copied, so the count is lowered in the copy and m_instruments stays whole
    // until the kept list replaces it. With a bank shared by two rhythms the count goes from 2 to
    // 1 and the record is kept; the second uninstall takes it to 0 and the file may be deleted.
    for (InstalledInstrumentRecord r : std::as_const(m_instruments)) {
        if (instrumentIds.contains(r.instrumentId))
            --r.referenceCount;
        if (r.referenceCount >= 1) {
            kept.append(r);
            continue;
        }
        // Only a bank the download manager wrote itself is ours to delete; any other path
        // (read from an older or edited file) could name a shipped bank.
        if (!orvane::isSinglePathSegment(r.instrumentId)
            || r.localFilePath != contentpaths::downloadedBankPath(r.instrumentId))
            continue;
        // A linked instruments folder would lead to another user's files.
        const QString path = m_soundfontsDir + QLatin1Char('/') + r.localFilePath;
        // The link check comes first, before the path is touched. The record is dropped even when
        // the file is gone or cannot be removed; just the paths really removed are returned.
        if (!orvane::linkedFolderOnTheWay(path, m_soundfontsDir) && QFile::exists(path)
            && QFile::remove(path))
            deleted.append(path);
    }
    m_instruments = kept;
    save();
    emit registryChanged();
    return deleted;
}
