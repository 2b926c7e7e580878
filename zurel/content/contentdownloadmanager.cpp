/*
 * Installs a rhythm as a chain of single requests: the content package, its groove, then each
 * instrument bank still needed, every finished reply starting the next step. Package and groove
 * stay in memory until the banks are on disk, while banks are saved as they arrive. Once an
 * install is running, its failures go through fail(), which removes the banks it added and frees
 * the manager. m_busy admits one install at a time, because the ids, bytes and lists of the
 * current one are shared members. Uninstalling needs no requests and finishes within the call.
 */
#include "zurel/content/contentdownloadmanager.h"

#include "common/jsonread.h"
#include "common/links.h"
#include "common/pathsegment.h"
#include "common/savefile.h"
#include "zurel/content/contentcatalog.h"
#include "zurel/content/contentpaths.h"
#include "zurel/content/installedcontentregistry.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The ids of a package's custom-bank instruments, each once, in package order.
QStringList customInstrumentIds(const QList<Instrument>& instruments)
{
    QStringList ids;
    for (const Instrument& instrument : instruments) {
        if (instrument.source == InstrumentSource::CustomRecordedBank
            && !ids.contains(instrument.id))
            ids.append(instrument.id);
    }
    return ids;
}

} // namespace

ContentDownloadManager::ContentDownloadManager(ContentCatalog* catalog,
                                               InstalledContentRegistry* registry,
                                               LoopLibrary* loopLibrary,
                                               InstrumentLibrary* instrumentLibrary,
                                               QObject* parent)
    : QObject(parent)
    , m_catalog(catalog)
    , m_registry(registry)
    , m_loopLibrary(loopLibrary)
    , m_instrumentLibrary(instrumentLibrary)
{
    Q_ASSERT(catalog && registry && loopLibrary && instrumentLibrary);
}

QString ContentDownloadManager::soundfontsDir() const
{
    return m_instrumentLibrary->soundfontsDir();
}

void ContentDownloadManager::installRhythm(const QString& rhythmId)
{
    // The refusal names the requested id and leaves the running install's state alone, which is
    // why it does not go through fail().
    if (m_busy) {
        emit installFailed(rhythmId, tr("Ya hay una descarga en curso."));
        return;
    }
    // The id becomes part of request paths and file names, so one with a folder separator in it
    // must stop here, before any use.
    if (!orvane::isSinglePathSegment(rhythmId)) {
        emit installFailed(rhythmId, tr("Paquete inválido: %1").arg(rhythmId));
        return;
    }
    // An installed rhythm counts as success without a request; fetching it again takes an
    // uninstall first.
    if (m_registry->isRhythmInstalled(rhythmId)) {
        emit rhythmInstalled(rhythmId);
        return;
    }
    m_busy = true;
    m_currentRhythmId = rhythmId;
    m_contentBytes.clear();
    m_grooveBytes.clear();
    m_pendingInstrumentIds.clear();
    m_addedBanks.clear();
    emit progress(tr("Descargando %1...").arg(rhythmId));
    get(QStringLiteral("content/%1.content.json").arg(rhythmId), Step::Content);
}

void ContentDownloadManager::get(const QString& relativePath, Step step)
{
    QNetworkReply* reply =
        m_catalog->networkManager()->get(QNetworkRequest(m_catalog->urlFor(relativePath)));
    // The step travels with the reply, so handleReply() knows what the bytes are without a state
    // member.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, step] { handleReply(reply, step); });
}

void ContentDownloadManager::handleReply(QNetworkReply* reply, Step step)
{
    reply->deleteLater();
    // With no install running there is nothing these bytes could belong to.
    if (!m_busy)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        fail(ContentCatalog::replyErrorText(reply));
        return;
    }
    switch (step) {
    case Step::Content:
        // Only held for now: checkPackage() looks at the package once the groove has come too, so
        // nothing is written for a pair that does not match.
        m_contentBytes = reply->readAll();
        get(QStringLiteral("grooves/%1.groove.json").arg(m_currentRhythmId), Step::Groove);
        return;
    case Step::Groove:
        m_grooveBytes = reply->readAll();
        checkPackage();
        return;
    case Step::Bank: {
        const QString folder = soundfontsDir() + QStringLiteral("/instruments");
        const QString path = folder + QLatin1Char('/') + m_currentInstrumentId
                             + QStringLiteral(".sf2");
        // Any entry counts, a link included: only what this install creates is taken back.
        const QFileInfo before(path);
        // Must be read before the save, after which the file is there in either case. exists()
        // follows links and is false for a dangling one, hence the second test.
        const bool existed = before.exists() || before.isSymLink();
        if (!QDir().mkpath(folder)) {
            fail(tr("No pude guardar %1: no se pudo crear su carpeta").arg(path));
            return;
        }
        // saveDownload() has already ended the install through fail(), so a plain return is
        // enough.
        if (!saveDownload(path, reply->readAll(), soundfontsDir()))
            return;
        // If a third download fails after one bank was overwritten and one created, only the
        // created one is removed.
        if (!existed)
            m_addedBanks.append(path);
        fetchNextInstrument();
        return;
    }
    }
}

// Checks both documents before the first file is written, then works out which banks to fetch. A
// failure here therefore leaves nothing on disk to undo.
void ContentDownloadManager::checkPackage()
{
    const QJsonDocument content = QJsonDocument::fromJson(m_contentBytes);
    if (!content.isObject()) {
        fail(tr("Paquete inválido: %1").arg(QString()));
        return;
    }
    Rhythm rhythm;
    QList<Instrument> instruments;
    QString error;
    if (!LoopLibrary::parseContentPackage(content.object(), nullptr, &rhythm, &instruments,
                                          nullptr, nullptr, &error)) {
        fail(tr("Paquete inválido: %1").arg(error));
        return;
    }
    // A package or groove for another rhythm would replace that rhythm's content.
    if (rhythm.id != m_currentRhythmId) {
        fail(tr("Paquete inválido: %1")
                 .arg(tr("rhythm.id es «%1», se pidió «%2»").arg(rhythm.id, m_currentRhythmId)));
        return;
    }
    const QJsonDocument groove = QJsonDocument::fromJson(m_grooveBytes);
    const QString grooveRhythm =
        jsonread::toString(groove.object().value(QLatin1String("rhythmId")));
    if (!groove.isObject() || grooveRhythm != m_currentRhythmId) {
        fail(tr("Paquete inválido: %1")
                 .arg(tr("el groove es de «%1», se pidió «%2»").arg(grooveRhythm, m_currentRhythmId)));
        return;
    }

    // Queues each needed bank once. If a package lists custom instruments a, b and a again, and b
    // is already available, the queue holds just a. An id that is not a plain name is skipped
    // without failing the install.
    for (const Instrument& instrument : std::as_const(instruments)) {
        if (instrument.source == InstrumentSource::CustomRecordedBank
            && !m_instrumentLibrary->customBankAvailable(instrument)
            && orvane::isSinglePathSegment(instrument.id)
            && !m_pendingInstrumentIds.contains(instrument.id))
            m_pendingInstrumentIds.append(instrument.id);
    }
    fetchNextInstrument();
}

// Works as the loop over the queue: it takes one id, and the Bank step calls it again after
// saving. An empty queue, be it at the start or after the last bank, leads to finishInstall().
void ContentDownloadManager::fetchNextInstrument()
{
    if (m_pendingInstrumentIds.isEmpty()) {
        finishInstall();
        return;
    }
    // Kept in a member because the Bank step builds the file name from it when the reply arrives.
    m_currentInstrumentId = m_pendingInstrumentIds.takeFirst();
    emit progress(tr("Descargando instrumento %1...").arg(m_currentInstrumentId));
    get(QStringLiteral("instruments/%1.sf2").arg(m_currentInstrumentId), Step::Bank);
}

void ContentDownloadManager::finishInstall()
{
    QDir().mkpath(m_loopLibrary->installedDir());
    QDir().mkpath(m_loopLibrary->groovesDir());
    const QString contentPath =
        m_loopLibrary->installedDir() + QLatin1Char('/') + m_currentRhythmId
        + QStringLiteral(".content.json");
    const QString groovePath = m_loopLibrary->groovesDir() + QLatin1Char('/')
                               + m_currentRhythmId + QStringLiteral(".groove.json");

    // The groove goes first: a package left without it would count as installed and its
    // groove would never be fetched again.
    const bool grooveExisted = QFile::exists(groovePath);
    const QString root = m_loopLibrary->rootDir();
    if (!saveDownload(groovePath, m_grooveBytes, root))
        return;
    // The content file is written last, after the banks and the groove, so its presence means the
    // other parts were saved before it.
    if (!saveDownload(contentPath, m_contentBytes, root)) {
        // A groove file created just now is taken back; one that was there before the install
        // stays.
        if (!grooveExisted)
            QFile::remove(groovePath);
        return;
    }

    // These bytes already passed checkPackage(), so the parser's result is not tested again.
    QList<Instrument> instruments;
    LoopLibrary::parseContentPackage(QJsonDocument::fromJson(m_contentBytes).object(), nullptr,
                                     nullptr, &instruments, nullptr, nullptr);
    // Only banks this manager writes are recorded, at the path it writes them to, so the
    // registry can never be led to delete any other file.
    QList<InstalledInstrumentRecord> records;
    // The ids come from the package and not from this run's downloads, so a bank that was already
    // available is recorded for this rhythm too.
    for (const QString& id : customInstrumentIds(instruments)) {
        if (orvane::isSinglePathSegment(id))
            records.append({id, contentpaths::downloadedBankPath(id), 0});
    }
    m_registry->registerRhythm(m_currentRhythmId, records);
    m_loopLibrary->reload();

    // Dropped before the signal, so a slot that starts the next install from rhythmInstalled() is
    // not turned away as busy.
    m_busy = false;
    m_contentBytes.clear();
    m_grooveBytes.clear();
    // The banks now belong to a registered rhythm, so they leave the list of files that fail()
    // would delete.
    m_addedBanks.clear();
    emit rhythmInstalled(m_currentRhythmId);
}

// On failure this ends the whole install through fail() before returning false. Callers must stop
// there and not report a second time.
bool ContentDownloadManager::saveDownload(const QString& path, const QByteArray& bytes,
                                          const QString& storeRoot)
{
    QString reason;
    if (orvane::saveFile(path, bytes, &reason, storeRoot))
        return true;
    // A refused link is told as the save words it, whole; any other reason follows the path.
    const bool refusedLink = !orvane::checkSaveTarget(path, storeRoot);
    fail(refusedLink ? reason : tr("No pude guardar %1: %2").arg(path, reason));
    return false;
}

// Ends the running install: it removes the banks created so far, resets the state and then tells
// listeners. m_currentRhythmId is kept because the signal needs it.
void ContentDownloadManager::fail(const QString& error)
{
    // No rhythm records these banks, so no uninstall would ever free them.
    for (const QString& path : std::as_const(m_addedBanks))
        QFile::remove(path);
    m_addedBanks.clear();
    m_busy = false;
    m_contentBytes.clear();
    m_grooveBytes.clear();
    m_pendingInstrumentIds.clear();
    emit installFailed(m_currentRhythmId, error);
}

// Returns false, with no signal, for an id that is not a plain name or not installed.
bool ContentDownloadManager::uninstallRhythm(const QString& rhythmId)
{
    if (!orvane::isSinglePathSegment(rhythmId) || !m_registry->isRhythmInstalled(rhythmId))
        return false;
    const QString contentPath = m_loopLibrary->installedDir() + QLatin1Char('/') + rhythmId
                                + QStringLiteral(".content.json");
    const QString groovePath = m_loopLibrary->groovesDir() + QLatin1Char('/') + rhythmId
                               + QStringLiteral(".groove.json");
    // Through a linked folder another user's files would go: such a file counts as gone.
    const QString root = m_loopLibrary->rootDir();
    const bool contentReachable = !orvane::linkedFolderOnTheWay(contentPath, root);
    // Read before the package is deleted, since the package tells which instruments the rhythm
    // used. If it cannot be reached or opened, the list stays empty.
    QStringList instrumentIds;
    QFile file(contentPath);
    if (contentReachable && file.open(QIODevice::ReadOnly)) {
        QList<Instrument> instruments;
        LoopLibrary::parseContentPackage(QJsonDocument::fromJson(file.readAll()).object(),
                                         nullptr, nullptr, &instruments, nullptr, nullptr);
        instrumentIds = customInstrumentIds(instruments);
        // Closed before the removal below, because Windows refuses to delete a file that this
        // handle keeps open.
        file.close();
    }
    if (contentReachable)
        QFile::remove(contentPath);
    if (!orvane::linkedFolderOnTheWay(groovePath, root))
        QFile::remove(groovePath);
    // Runs whether or not the files above were removed, so a package already missing from disk
    // does not keep the rhythm registered.
    m_registry->unregisterRhythm(rhythmId, instrumentIds);
    m_loopLibrary->reload();
    emit rhythmUninstalled(rhythmId);
    return true;
}
