/*
 * Converts between twips and pixels using the primary screen's logical DPI, looked up again on
 * each call. Conversions to pixels round to the nearest pixel and clamp the result to an int
 * range. With no screen, the factor assumes 96 DPI and the screen sizes are 0.
 */
#include "forms/twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <limits>

namespace kestrava {
namespace {

constexpr double TwipsPerInch = 1440.0;

double TwipsPerPixel(double dpi)
{
    // A zero or negative DPI uses 15 twips per pixel; otherwise 96 DPI gives 1440 / 96 = 15 and
    // 120 DPI gives 12.
    return dpi > 0 ? TwipsPerInch / dpi : 15.0;
}

QScreen* Screen()
{
    return QGuiApplication::primaryScreen();
}

int ToPixels(double twips, double perPixel)
{
    // Halves round away from zero: 337.5 / 15 = 22.5 pixels becomes 23.
    const double pixels = std::round(twips / perPixel);
    // Stored settings can hold anything; keep the result a valid int.
    constexpr double limit = std::numeric_limits<int>::max() / 2;
    // NaN fails both tests and lands at the lower bound, not at 0.
    if (!(pixels > -limit))
        return static_cast<int>(-limit);
    if (!(pixels < limit))
        return static_cast<int>(limit);
    return static_cast<int>(pixels);
}

} // namespace

double TwipsPerPixelX()
{
    QScreen* screen = Screen();
    return TwipsPerPixel(screen ? screen->logicalDotsPerInchX() : 96.0);
}

double TwipsPerPixelY()
{
    QScreen* screen = Screen();
    return TwipsPerPixel(screen ? screen->logicalDotsPerInchY() : 96.0);
}

int TwipsToPixelsX(double twips) { return ToPixels(twips, TwipsPerPixelX()); }
int TwipsToPixelsY(double twips) { return ToPixels(twips, TwipsPerPixelY()); }
double PixelsToTwipsX(int pixels) { return pixels * TwipsPerPixelX(); }
double PixelsToTwipsY(int pixels) { return pixels * TwipsPerPixelY(); }

QRect TwipsToPixels(double left, double top, double width, double height)
{
    // Each value is rounded on its own, so the right edge can differ by one pixel from converting
    // left + width as a single value.
    return {TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height)};
}

QSize TwipsToPixels(double width, double height)
{
    return {TwipsToPixelsX(width), TwipsToPixelsY(height)};
}

double ScreenWidthTwips()
{
    QScreen* screen = Screen();
    // The screen geometry is in logical pixels and is multiplied by the same factor that the
    // conversions use.
    return screen ? PixelsToTwipsX(screen->geometry().width()) : 0.0;
}

double ScreenHeightTwips()
{
    QScreen* screen = Screen();
    return screen ? PixelsToTwipsY(screen->geometry().height()) : 0.0;
}

} // namespace kestrava
