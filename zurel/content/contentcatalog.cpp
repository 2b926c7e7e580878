/*
 * Fetches catalog.json from the content server and turns it into a list of entries that can be
 * looked up by rhythm id. refresh() sends the request and returns at once; handleReply() later
 * parses the answer, replaces the list and emits the outcome. An unusable base address is reported
 * by signal before refresh() returns. The network manager and urlFor() also serve the rhythm
 * downloads, so both use the same base address and time-out.
 */
#include "zurel/content/contentcatalog.h"

#include "common/failurereason.h"
#include "common/jsonread.h"
#include "common/pathsegment.h"
#include "zurel/content/contentpaths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cmath>
#include <limits>

namespace {

// The JSON number cut toward zero; NaN and values beyond 64 bits read as 0.
qint64 truncatedBytes(const QJsonValue& value)
{
    const double number = jsonread::toNumber(value, 0);
    const double cut = std::trunc(number);
    // The bounds sit just inside the 64-bit limit of about 9.223e18, because casting a double out
    // of range is undefined. For example 1536.9 gives 1536, while 1e19 gives 0.
    if (!std::isfinite(cut) || cut < -9.2e18 || cut > 9.2e18)
        return 0;
    return qint64(cut);
}

CatalogEntry readEntry(const QJsonObject& o)
{
    CatalogEntry entry;
    entry.rhythmId = jsonread::toString(o.value(QLatin1String("rhythmId")));
    // A missing display name falls back to the id, so rhythmId must be read first.
    entry.displayName = jsonread::toString(o.value(QLatin1String("displayName")), entry.rhythmId);
    entry.styleId = jsonread::toString(o.value(QLatin1String("styleId")));
    entry.styleDisplayName =
        jsonread::toString(o.value(QLatin1String("styleDisplayName")), entry.styleId);
    entry.estimatedDownloadBytes = truncatedBytes(o.value(QLatin1String("estimatedDownloadBytes")));
    const QJsonArray ids = o.value(QLatin1String("instrumentIds")).toArray();
    for (const QJsonValue& v : ids)
        entry.instrumentIds.append(jsonread::toString(v));
    return entry;
}

} // namespace

ContentCatalog::ContentCatalog(const QUrl& baseUrl, QObject* parent)
    : QObject(parent)
    , m_baseUrl(baseUrl)
    , m_network(new QNetworkAccessManager(this))
{
    m_network->setTransferTimeout(kTransferTimeoutMs);
}

void ContentCatalog::setTransferTimeout(int msecs)
{
    m_network->setTransferTimeout(msecs);
}

int ContentCatalog::transferTimeout() const
{
    return m_network->transferTimeout();
}

QUrl ContentCatalog::urlFor(const QString& relativePath) const
{
    QUrl url = m_baseUrl;
    // The path is decoded, joined and set as decoded text, so QUrl escapes it once. A base path of
    // /my%20store gives /my%20store/catalog.json, and a percent sign in relativePath becomes %25
    // instead of starting an escape.
    url.setPath(m_baseUrl.path(QUrl::FullyDecoded) + QLatin1Char('/') + relativePath,
                QUrl::DecodedMode);
    return url;
}

QString ContentCatalog::replyErrorText(QNetworkReply* reply)
{
    // Nothing else aborts our replies, so a cancel here is the transfer time-out.
    if (reply->error() == QNetworkReply::OperationCanceledError
        || reply->error() == QNetworkReply::TimeoutError)
        return tr("El servidor de contenido no respondió a tiempo.");
    return orvane::FailureReason::ofReply(*reply);
}

void ContentCatalog::refresh()
{
    if (m_baseUrl.isEmpty() || !m_baseUrl.isValid()) {
        emit catalogFailed(tr("No hay una URL de catálogo configurada."));
        return;
    }
    QNetworkReply* reply =
        m_network->get(QNetworkRequest(urlFor(QStringLiteral("catalog.json"))));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleReply(reply); });
}

void ContentCatalog::handleReply(QNetworkReply* reply)
{
    // Deletion waits for the event loop, so the reply stays readable for the rest of this handler.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emit catalogFailed(replyErrorText(reply));
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    if (!doc.isObject()) {
        emit catalogFailed(tr("catalog.json inválido."));
        return;
    }
    // Cleared only once the answer has parsed as an object, so a failed refresh keeps the previous
    // list. An object without a rhythms array loads as an empty catalog.
    m_entries.clear();
    const QJsonArray rhythms = doc.object().value(QLatin1String("rhythms")).toArray();
    for (const QJsonValue& v : rhythms) {
        CatalogEntry entry = readEntry(v.toObject());
        // The id becomes a file name at install; one that is not a plain name is left out.
        if (orvane::isSinglePathSegment(entry.rhythmId))
            m_entries.append(entry);
    }
    emit catalogLoaded();
}

// The pointer goes into m_entries and dangles after the next successful refresh. With duplicate
// ids the first entry wins.
const CatalogEntry* ContentCatalog::findEntry(const QString& rhythmId) const
{
    for (const CatalogEntry& entry : m_entries) {
        if (entry.rhythmId == rhythmId)
            return &entry;
    }
    return nullptr;
}
