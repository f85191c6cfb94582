/*
 * Serves a fixed set of HTML pages over plain HTTP on a local port chosen at start. Each
 * connection collects bytes until the request head is complete, then Answer reads the path, counts
 * it, and writes a whole page and closes. For "/slow", Answer instead writes the head and the
 * first part of the body and keeps the socket in slow_. FinishSlow sends the rest when
 * ReleaseSlowAnswers runs or the timer fires.
 */
#include "local_web_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace kestrava::testing {
namespace {

// The slow page: its head at once, the rest on release.
const QByteArray SlowHead = "<html><head><title>Slow Page</title></head><body><p>Loading";
const QByteArray SlowRest = " done.</p></body></html>";

QByteArray Page(const QByteArray& title, const QByteArray& body)
{
    // An empty title leaves out the title element entirely, which is what "/untitled" relies on.
    const QByteArray head = title.isEmpty() ? QByteArray() : "<title>" + title + "</title>";
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head + "</head><body>" + body + "</body></html>";
}

QByteArray PageFor(const QString& path, int* status)
{
    *status = 200;
    if (path == QLatin1String("/one"))
        return Page("Page One", "<h1>One</h1><p><a id=\"two\" href=\"/two\">Page two</a></p>"
                                "<p><a id=\"slow\" href=\"/slow\">A slow page</a></p>");
    if (path == QLatin1String("/two"))
        return Page("Page Two", "<h1>Two</h1><p><a id=\"one\" href=\"/one\">Back to page one</a></p>");
    if (path == QLatin1String("/untitled"))
        return Page("", "<p>A page without a title.</p>");
    // Qt's marker of a modified window, twice, and an access key's "&".
    if (path == QLatin1String("/marked"))
        return Page("Notes [*] &amp; [*][*] drafts", "<p>A title with markers.</p>");
    if (path == QLatin1String("/home"))
        return Page("Home Page", "<h1>Home</h1>");
    if (path == QLatin1String("/search"))
        return Page("Search Page", "<h1>Search</h1><form><input name=\"q\"></form>");
    *status = 404;
    return Page("Not Found", "<p>No such page.</p>");
}

QByteArray Head(int status, qsizetype length)
{
    // Any status other than 200 is labelled "404 Not Found".
    return "HTTP/1.1 " + QByteArray(status == 200 ? "200 OK" : "404 Not Found") +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close"
           "\r\nContent-Length: " +
           QByteArray::number(length) + "\r\n\r\n";
}

} // namespace

LocalWebServer::LocalWebServer(int slowLimitMs) : slowLimitMs_(slowLimitMs)
{
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // Sockets delete themselves once closed, so the QPointers in slow_ become null.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // One request per connection: answer once its head is complete.
                if (socket->property("answered").toBool())
                    return;
                // The head may arrive over several readyRead signals, so the bytes build up in a
                // socket property.
                QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                if (request.contains("\r\n\r\n")) {
                    // This is set before answering, so any bytes that arrive later are ignored.
                    socket->setProperty("answered", true);
                    Answer(socket, request);
                }
            });
        }
    });
    // Port 0 lets the system pick a free port, which Address reads back.
    server_.listen(QHostAddress::LocalHost, 0);
}

QString LocalWebServer::Address(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

int LocalWebServer::OpenSlowAnswers() const
{
    int open = 0;
    for (const QPointer<QTcpSocket>& socket : slow_)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}

void LocalWebServer::ReleaseSlowAnswers()
{
    for (const QPointer<QTcpSocket>& socket : std::as_const(slow_))
        if (socket)
            FinishSlow(socket);
    slow_.clear();
}

void LocalWebServer::Answer(QTcpSocket* socket, const QByteArray& request)
{
    // "GET /one HTTP/1.1" splits into three words, and word 1 is "/one". If the line is malformed,
    // value() gives an empty path, which leads to the 404 page.
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    QString path = QString::fromLatin1(line.value(1));
    // When '?' or '#' is absent, indexOf gives -1 and left(-1) keeps the whole string. For
    // example, "/one?x=1#top" becomes "/one".
    path = path.left(path.indexOf(QLatin1Char('?'))).left(path.indexOf(QLatin1Char('#')));
    ++requests_[path];
    ++allRequests_;

    if (path == QLatin1String("/slow")) {
        // The Content-Length covers both halves, so the client keeps waiting for SlowRest.
        socket->write(Head(200, SlowHead.size() + SlowRest.size()) + SlowHead);
        slow_.append(socket);
        // With the socket as context, the timer is dropped if the socket is deleted. A second
        // FinishSlow does nothing once the socket is closed.
        QTimer::singleShot(slowLimitMs_, socket, [this, socket] { FinishSlow(socket); });
        return;
    }
    int status = 200;
    const QByteArray body = PageFor(path, &status);
    socket->write(Head(status, body.size()) + body);
    socket->disconnectFromHost();
}

void LocalWebServer::FinishSlow(QTcpSocket* socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    socket->write(SlowRest);
    socket->disconnectFromHost();
}

} // namespace kestrava::testing
