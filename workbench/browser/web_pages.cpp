/*
 * Reads the configured community pages, home page and search page from the WebPages settings
 * group, with a built-in default for each key. Read opens a settings object on each call, so every
 * lookup sees the store as it is now.
 */
#include "browser/web_pages.h"

#include "forms/placement.h"

#include <QSettings>

#include <algorithm>
#include <memory>

namespace kestrava {
namespace {

constexpr auto Section = "WebPages";

struct DefaultPage {
    const char* Caption;
    const char* Address;
};

// Indexed by entry minus one; entry 1's address also serves as the home page's default.
const DefaultPage Defaults[WebPageCount] = {
    {"Sundral Home", "https://www.sundral.example/"},
    {"Sundral Forums", "https://forums.sundral.example/"},
    {"Brimfell Mod", "https://brimfell.sundral.example/"},
    {"Skin Gallery", "https://skins.sundral.example/"},
    {"Map Archive", "https://maps.sundral.example/"},
    {"Sundral Wiki", "https://wiki.sundral.example/"},
};

constexpr auto DefaultSearchPage = "https://wiki.sundral.example/Special:Search";

QString Read(const QString& key, const char* fallback)
{
    std::unique_ptr<QSettings> settings(OpenSettings());
    settings->beginGroup(Section);
    const QVariant value = settings->value(key);
    // Only an absent key falls back, untrimmed; a key that is present but empty stays empty.
    if (!value.isValid())
        return QString::fromUtf8(fallback);
    // A hand-edited caption with a comma in it reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).trimmed();
    return value.toString().trimmed();
}

const DefaultPage& DefaultOf(int entry)
{
    // Out-of-range entries take the nearest end, so entry 0 gives the first default and entry 9
    // the sixth, while the settings key keeps the given number.
    return Defaults[std::clamp(entry, 1, WebPageCount) - 1];
}

} // namespace

QString WebPageCaptionKey(int entry)
{
    return QStringLiteral("Page%1Caption").arg(entry);
}

QString WebPageAddressKey(int entry)
{
    return QStringLiteral("Page%1Address").arg(entry);
}

WebPage ReadWebPage(int entry)
{
    const DefaultPage& fallback = DefaultOf(entry);
    return {Read(WebPageCaptionKey(entry), fallback.Caption), Read(WebPageAddressKey(entry), fallback.Address)};
}

QString HomePageAddress()
{
    return Read(QStringLiteral("HomePage"), Defaults[0].Address);
}

QString SearchPageAddress()
{
    return Read(QStringLiteral("SearchPage"), DefaultSearchPage);
}

} // namespace kestrava
