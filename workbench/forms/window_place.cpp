#include "forms/window_place.h"

#include "forms/centring.h"
#include "forms/twips.h"

#include <QWidget>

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

} // namespace kestrava
