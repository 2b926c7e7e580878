#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

struct CatalogEntry
{
    QString rhythmId;
    QString displayName;
    QString styleId;
    QString styleDisplayName;
    qint64 estimatedDownloadBytes = 0;
    QStringList instrumentIds;
};

// The content server's list of downloadable rhythms ("catalog.json").
class ContentCatalog : public QObject
{
    Q_OBJECT

public:
    // A server that accepts a request and then sends nothing for this long fails it.
    static constexpr int kTransferTimeoutMs = 30000;

    ContentCatalog(const QUrl& baseUrl, QObject* parent = nullptr);

    QUrl baseUrl() const { return m_baseUrl; }

    // Every request sent after the call uses the new limit (milliseconds).
    void setTransferTimeout(int msecs);
    int transferTimeout() const;

    // Each call sends a new request; ends in catalogLoaded() or catalogFailed().
    void refresh();

    const QList<CatalogEntry>& entries() const { return m_entries; }
    const CatalogEntry* findEntry(const QString& rhythmId) const;

    // The base address with `relativePath` appended to its decoded path.
    QUrl urlFor(const QString& relativePath) const;
    // Shared with the download manager, which sends its requests through it.
    QNetworkAccessManager* networkManager() const { return m_network; }

    // The failure text of a finished reply, in Spanish (FailureReason), ours for a time-out.
    static QString replyErrorText(QNetworkReply* reply);

signals:
    void catalogLoaded();
    void catalogFailed(const QString& error);

private:
    void handleReply(QNetworkReply* reply);

    QUrl m_baseUrl;
    QNetworkAccessManager* m_network = nullptr;
    QList<CatalogEntry> m_entries;
};
