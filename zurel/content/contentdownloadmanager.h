#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class ContentCatalog;
class InstalledContentRegistry;
class InstrumentLibrary;
class LoopLibrary;
class QNetworkReply;

// Installs one rhythm at a time from the content server (package, groove, missing custom
// banks) and uninstalls installed ones. Every install outcome arrives as a signal; busy is
// already false when installFailed or rhythmInstalled is seen. A failed install takes back
// the banks it added; a bank that was there before stays.
class ContentDownloadManager : public QObject
{
    Q_OBJECT

public:
    ContentDownloadManager(ContentCatalog* catalog, InstalledContentRegistry* registry,
                           LoopLibrary* loopLibrary, InstrumentLibrary* instrumentLibrary,
                           QObject* parent = nullptr);

    bool isBusy() const { return m_busy; }
    QString currentRhythmId() const { return m_currentRhythmId; }

    void installRhythm(const QString& rhythmId);
    // False, doing nothing, when the rhythm is not installed.
    bool uninstallRhythm(const QString& rhythmId);

signals:
    void progress(const QString& message);
    void rhythmInstalled(const QString& rhythmId);
    void installFailed(const QString& rhythmId, const QString& error);
    void rhythmUninstalled(const QString& rhythmId);

private:
    enum class Step { Content, Groove, Bank };

    void get(const QString& relativePath, Step step);
    void handleReply(QNetworkReply* reply, Step step);
    void checkPackage();
    void fetchNextInstrument();
    void finishInstall();
    void fail(const QString& error);
    // The checked save inside `storeRoot`; on failure the install fails with the reason.
    bool saveDownload(const QString& path, const QByteArray& bytes, const QString& storeRoot);
    QString soundfontsDir() const;

    ContentCatalog* m_catalog = nullptr;
    InstalledContentRegistry* m_registry = nullptr;
    LoopLibrary* m_loopLibrary = nullptr;
    InstrumentLibrary* m_instrumentLibrary = nullptr;

    bool m_busy = false;
    QString m_currentRhythmId;
    QByteArray m_contentBytes;
    QByteArray m_grooveBytes;
    QStringList m_pendingInstrumentIds;
    QString m_currentInstrumentId;
    QStringList m_addedBanks; // full paths of the banks this install created
};
