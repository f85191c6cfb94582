#pragma once

// A small web server on 127.0.0.1 for the browser tests and the benchmark:
// a few titled pages with links, one without a title, and one that answers
// slowly. It never reaches out of the machine, answers on the thread that owns
// it, and finishes every slow answer by itself after a while.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace kestrava::testing {

class LocalWebServer : public QObject {
    Q_OBJECT
public:
    // The slow page sends its head and title at once and the rest of the page
    // only when released, or after `slowLimitMs`.
    explicit LocalWebServer(int slowLimitMs = 30000);

    bool IsListening() const { return server_.isListening(); }
    // "http://127.0.0.1:<port><path>"
    QString Address(const QString& path) const;

    // The requests so far for `path` (the part of the request target before
    // any '?' or '#'), and for every path together.
    int Requests(const QString& path) const { return requests_.value(path); }
    int AllRequests() const { return allRequests_; }
    // Slow answers whose connection is still open.
    int OpenSlowAnswers() const;
    void ReleaseSlowAnswers();

    // The pages, by path: "/one" ("Page One", links to "/two" and "/slow"),
    // "/two" ("Page Two", a link back), "/untitled", "/home" ("Home Page"),
    // "/search" ("Search Page"), "/slow" ("Slow Page"); anything else is
    // "Not Found".

private:
    void Answer(QTcpSocket* socket, const QByteArray& request);
    void FinishSlow(QTcpSocket* socket);

    QTcpServer server_;
    int slowLimitMs_;
    QHash<QString, int> requests_;
    int allRequests_ = 0;
    QList<QPointer<QTcpSocket>> slow_;
};

} // namespace kestrava::testing
