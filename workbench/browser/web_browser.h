#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWebEngineView>

#include <optional>

namespace kestrava {

// The hosted browser of a browser window, as the window uses it: requests
// return at once and the page loads afterwards; Busy tells whether a load is
// under way, LocationName what the current page is called, and
// DownloadComplete reports every finished load, successful or not.
//
// An operation that has nothing to do (Back without an earlier page, an empty
// address) is refused: it returns false and changes nothing.
class WebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);

    bool Navigate(const QString& address);
    bool GoBack();
    bool GoForward();
    bool GoHome();   // the settings' home page
    bool GoSearch(); // the settings' search page
    bool Refresh();
    void Stop();

    // From a request until its load has finished, and during any load the page
    // started itself.
    bool Busy() const;
    // The page's title, or its address when it has none.
    QString LocationName() const;

signals:
    void DownloadComplete();

private:
    void Requested();

    bool loading_ = false;
    // When the last request was made, until its load starts. A request that
    // starts no load (a jump within the page) ends with the address change,
    // or at the latest after a few seconds.
    std::optional<QElapsedTimer> requested_;
};

} // namespace kestrava
