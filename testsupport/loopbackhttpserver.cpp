/*
 * Answers HTTP requests on the local machine from a table of handlers keyed by path, and keeps a
 * log that tests can inspect. A fixed reply is stored as a handler that returns it, so
 * handleRequest has one way to get an answer: record the request, pick the route, the fallback or
 * a 404, then write the reply out. start() has to succeed before baseUrl() is useful, because the
 * port is known only then.
 */
#include "loopbackhttpserver.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

namespace testsupport {

HttpReply HttpReply::json(const QByteArray& body, int status)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

HttpReply HttpReply::bytes(const QByteArray& body, const QByteArray& contentType, int status)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

HttpReply HttpReply::notFound()
{
    return bytes("not found", "text/plain", 404);
}

HttpReply HttpReply::stalled()
{
    HttpReply reply;
    reply.stall = true;
    return reply;
}

HttpReply HttpReply::redirect(const QUrl& to, int status)
{
    HttpReply reply = bytes(QByteArray(), "text/plain", status);
    reply.headers.append({"Location", to.toEncoded()});
    return reply;
}

// A header that is absent and one that is present but empty both give an empty result.
QByteArray HttpRequestRecord::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QAbstractHttpServer(parent)
{
}

bool LoopbackHttpServer::start()
{
    // Port 0 lets the system pick a free one, so servers running side by side do not clash. listen
    // returns 0 on failure.
    m_port = listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void LoopbackHttpServer::route(const QString& path, const HttpReply& reply)
{
    // The reply is captured by value, so later changes by the caller have no effect. Inserting a
    // path again replaces its route.
    m_routes.insert(path, [reply](const HttpRequestRecord&) { return reply; });
}

void LoopbackHttpServer::route(const QString& path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

void LoopbackHttpServer::removeRoute(const QString& path)
{
    m_routes.remove(path);
}

void LoopbackHttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

QStringList LoopbackHttpServer::requestedPaths() const
{
    QStringList paths;
    for (const auto& r : m_requests)
        paths.append(r.path);
    return paths;
}

static QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

bool LoopbackHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    HttpRequestRecord record;
    record.method = methodName(request.method());
    // The query is left out: "/a?x=1" is logged and matched as "/a".
    record.path = request.url().path();
    record.body = request.body();
    record.headers = request.headers();
    // Logged before the answer is chosen, so unmatched and stalled requests show up too.
    m_requests.append(record);

    HttpReply reply;
    if (const auto it = m_routes.constFind(record.path); it != m_routes.constEnd())
        reply = it.value()(record);
    else if (m_fallback)
        reply = m_fallback(record);
    else
        reply = HttpReply::notFound();

    // Returning true claims the request, which keeps Qt from answering it through missingHandler.
    if (reply.stall)
        return true; // the socket stays open with no answer

    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    // Taken from the body in bytes, so the client knows where the answer ends on an open
    // connection.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    for (const auto& h : reply.headers)
        responder.writeHeader(h.first, h.second);
    responder.writeBody(reply.body);
    return true;
}

void LoopbackHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace testsupport
