#pragma once

class QWidget;

namespace kestrava {

// A window's outer place and size in twips, read from and written to the window.
double LeftTwips(const QWidget* window);
double TopTwips(const QWidget* window);
double WidthTwips(const QWidget* window);
double HeightTwips(const QWidget* window);

// Left and Top by the centring rule, on the screen's width and height.
void CentreOnScreen(QWidget* window);

} // namespace kestrava
