/*
 * Turns a window's outer frame into twips and back, centres it on the screen, and pulls saved
 * bounds back onto the screens that exist now. The twips helpers all read the frame geometry, so
 * title bar and borders count in every size. The first FitIntoScreens does the fitting on any list
 * of areas. The second builds that list from the live screens, primary first, so the primary wins
 * when the bounds overlap no screen.
 */
#include "forms/window_place.h"

#include "forms/centring.h"
#include "forms/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kestrava {

double LeftTwips(const QWidget* window) { return PixelsToTwipsX(window->frameGeometry().left()); }
double TopTwips(const QWidget* window) { return PixelsToTwipsY(window->frameGeometry().top()); }
double WidthTwips(const QWidget* window) { return PixelsToTwipsX(window->frameGeometry().width()); }
double HeightTwips(const QWidget* window) { return PixelsToTwipsY(window->frameGeometry().height()); }

void CentreOnScreen(QWidget* window)
{
    const int left = CentredPosition(ScreenWidthTwips(), WidthTwips(window));
    const int top = CentredPosition(ScreenHeightTwips(), HeightTwips(window));
    window->move(TwipsToPixelsX(left), TwipsToPixelsY(top));
}

QRect FitIntoScreens(const QRect& outer, const QList<QRect>& available)
{
    // An empty list leaves nothing to fit into, so the bounds come back as they were.
    if (available.isEmpty() || std::any_of(available.begin(), available.end(),
                                           [&outer](const QRect& area) { return area.contains(outer); }))
        return outer;
    // The overlap is counted in qint64, so large screens cannot overflow the product. A screen the
    // frame does not touch scores zero.
    auto overlap = [&outer](const QRect& area) {
        const QRect common = area.intersected(outer);
        return qint64(common.width()) * common.height();
    };
    // max_element keeps the first of equal scores. With no overlap at all, that is the first area.
    const QRect area = *std::max_element(available.begin(), available.end(), [&](const QRect& a, const QRect& b) {
        return overlap(a) < overlap(b);
    });
    QRect fitted(outer.topLeft(), outer.size().boundedTo(area.size()));
    // right() is left + width - 1, so the upper bound puts the right edge on the area's last
    // column. With an area 0 to 1919 and a frame at 1800 that is 400 wide, the frame moves to
    // 1520.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
    return fitted;
}

QRect FitIntoScreens(const QRect& outer)
{
    QList<QRect> available;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        available.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            available.append(screen->availableGeometry());
    }
    return FitIntoScreens(outer, available);
}

} // namespace kestrava
