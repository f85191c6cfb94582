#pragma once

#include <QString>

namespace kestrava {

// The community pages of the WebPages menu and the browser's home and search
// pages are configuration values: section "WebPages" of the settings store,
// keys "Page1Caption", "Page1Address" to "Page6Caption", "Page6Address",
// "HomePage" and "SearchPage". A key that is absent takes its default; nothing
// is ever written here by the program.
inline constexpr int WebPageCount = 6;

struct WebPage {
    QString Caption;
    QString Address;
};

// Entry 1 to 6, in menu order.
WebPage ReadWebPage(int entry);
// Default: the first entry's default address.
QString HomePageAddress();
// Default: the wiki's search page.
QString SearchPageAddress();

// The settings keys of entry 1 to 6.
QString WebPageCaptionKey(int entry);
QString WebPageAddressKey(int entry);

} // namespace kestrava
