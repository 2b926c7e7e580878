#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

namespace testsupport {

// One answer of the loopback server. `stall` keeps the connection open and never answers,
// which is how a test reaches a client's time-out.
struct HttpReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    bool stall = false;

    static HttpReply json(const QByteArray& body, int status = 200);
    static HttpReply bytes(const QByteArray& body, const QByteArray& contentType,
                           int status = 200);
    static HttpReply notFound();
    static HttpReply stalled();
    static HttpReply redirect(const QUrl& to, int status = 302);
};

struct HttpRequestRecord
{
    QByteArray method;
    QString path;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The first header of that name, compared ignoring case.
    QByteArray header(const QByteArray& name) const;
};

// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, built on Qt HTTP Server.
// Routes match the request path exactly; a path with no route gets 404 unless a fallback
// handler is set. Every request is logged in arrival order.
class LoopbackHttpServer : public QAbstractHttpServer
{
public:
    using Handler = std::function<HttpReply(const HttpRequestRecord&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);

    // Listens; false when no port could be had.
    bool start();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" with no trailing slash.
    QUrl baseUrl() const;

    void route(const QString& path, const HttpReply& reply);
    void route(const QString& path, Handler handler);
    void removeRoute(const QString& path);
    void setFallback(Handler handler);

    QList<HttpRequestRecord> requests() const { return m_requests; }
    QStringList requestedPaths() const;
    void clearLog() { m_requests.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    quint16 m_port = 0;
    QHash<QString, Handler> m_routes;
    Handler m_fallback;
    QList<HttpRequestRecord> m_requests;
};

} // namespace testsupport
