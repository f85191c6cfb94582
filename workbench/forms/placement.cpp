/*
 * Keeps the main window's frame, in twips, as locale-formatted text under a Settings group in the
 * user's native settings store. Each read or write opens its own store. Every key that is missing
 * or unreadable falls back to its Placement default. Each write ends with sync.
 */
#include "forms/placement.h"

#include <QLocale>
#include <QSettings>

#include <cmath>
#include <memory>

namespace kestrava {
namespace {

constexpr auto Section = "Settings";
constexpr auto KeyLeft = "MainLeft";
constexpr auto KeyTop = "MainTop";
constexpr auto KeyWidth = "MainWidth";
constexpr auto KeyHeight = "MainHeight";

QLocale NumberLocale()
{
    QLocale locale;
    // Group separators are neither written nor accepted, so 1234.5 is stored as 1234.5 and a
    // grouped thousand never reads as a decimal.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

float Read(QSettings& settings, const char* key, float fallback)
{
    const QVariant value = settings.value(key);
    // A missing key keeps the default instead of parsing an empty string.
    if (!value.isValid())
        return fallback;
    return ReadPlacementValue(value.toString(), fallback);
}

} // namespace

QSettings* OpenSettings()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestrava"),
                         QStringLiteral("Kestrava"));
}

float ReadPlacementValue(const QString& text, float fallback)
{
    bool ok = false;
    float value = NumberLocale().toFloat(text.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toFloat(text.trimmed(), &ok); // written under another decimal separator
    // Text that reads under neither locale, or that is infinite or NaN, gives the fallback.
    if (!ok || !std::isfinite(value))
        return fallback;
    return value;
}

QString PlacementText(float value)
{
    // Seven significant digits in 'g' form keep a float's precision; e.g. 6500 stays "6500" and
    // 1234.567 keeps every digit.
    return NumberLocale().toString(static_cast<double>(value), 'g', 7);
}

Placement ReadPlacement()
{
    // unique_ptr deletes the store on return; the caller gets the store from OpenSettings and owns
    // it.
    std::unique_ptr<QSettings> settings(OpenSettings());
    settings->beginGroup(Section);
    Placement placement;
    // Each field passes its own default as the fallback, so one bad key leaves the other keys read
    // as stored.
    placement.Left = Read(*settings, KeyLeft, placement.Left);
    placement.Top = Read(*settings, KeyTop, placement.Top);
    placement.Width = Read(*settings, KeyWidth, placement.Width);
    placement.Height = Read(*settings, KeyHeight, placement.Height);
    return placement;
}

void WritePlacement(const Placement& placement)
{
    std::unique_ptr<QSettings> settings(OpenSettings());
    settings->beginGroup(Section);
    settings->setValue(KeyLeft, PlacementText(placement.Left));
    settings->setValue(KeyTop, PlacementText(placement.Top));
    settings->setValue(KeyWidth, PlacementText(placement.Width));
    settings->setValue(KeyHeight, PlacementText(placement.Height));
    settings->endGroup();
    // sync writes the values to the store now rather than when the store is next flushed.
    settings->sync();
}

} // namespace kestrava
