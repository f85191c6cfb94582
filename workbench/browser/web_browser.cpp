#include "browser/web_browser.h"

#include "browser/web_pages.h"

#include <QUrl>
#include <QWebEngineHistory>

namespace kestrava {
namespace {

// Longer than a load ever takes to start, short enough that a request that
// started none does not leave the window "Working..." for long.
constexpr qint64 RequestStartLimitMs = 3000;

} // namespace

WebBrowser::WebBrowser(QWidget* parent) : QWebEngineView(parent)
{
    connect(this, &QWebEngineView::loadStarted, this, [this] {
        loading_ = true;
        requested_.reset();
    });
    // A request made while another page loads outlives that load's end: the
    // browser stays busy until the requested load has started and finished.
    connect(this, &QWebEngineView::loadFinished, this, [this] {
        loading_ = false;
        emit DownloadComplete();
    });
    connect(this, &QWebEngineView::urlChanged, this, [this] {
        if (!loading_)
            requested_.reset();
    });
}

void WebBrowser::Requested()
{
    requested_.emplace();
    requested_->start();
}

bool WebBrowser::Navigate(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return false;
    const QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid())
        return false;
    Requested();
    load(url);
    return true;
}

bool WebBrowser::GoBack()
{
    if (!history()->canGoBack())
        return false;
    Requested();
    back();
    return true;
}

bool WebBrowser::GoForward()
{
    if (!history()->canGoForward())
        return false;
    Requested();
    forward();
    return true;
}

bool WebBrowser::GoHome()
{
    return Navigate(HomePageAddress());
}

bool WebBrowser::GoSearch()
{
    return Navigate(SearchPageAddress());
}

bool WebBrowser::Refresh()
{
    if (url().isEmpty())
        return false;
    Requested();
    reload();
    return true;
}

void WebBrowser::Stop()
{
    requested_.reset();
    loading_ = false;
    stop();
}

bool WebBrowser::Busy() const
{
    return loading_ || (requested_ && requested_->elapsed() < RequestStartLimitMs);
}

QString WebBrowser::LocationName() const
{
    const QString name = title();
    return name.isEmpty() ? url().toString() : name;
}

} // namespace kestrava
