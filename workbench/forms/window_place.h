#pragma once

#include <QList>
#include <QRect>

class QWidget;

namespace kestrava {

// A window's outer place and size in twips, read from and written to the window.
double LeftTwips(const QWidget* window);
double TopTwips(const QWidget* window);
double WidthTwips(const QWidget* window);
double HeightTwips(const QWidget* window);

// Left and Top by the centring rule, on the screen's width and height.
void CentreOnScreen(QWidget* window);

// Where a window's outer frame `outer` is put back so that the user can reach
// it, after screens or their scaling changed: unchanged when it lies inside
// one screen's available area; otherwise moved the least distance, and shrunk
// where it must be, into the available area of the screen it overlaps most
// (the first of `available`, the primary screen, when it overlaps none). Pixels.
QRect FitIntoScreens(const QRect& outer, const QList<QRect>& available);
// The same on the screens of the run.
QRect FitIntoScreens(const QRect& outer);

} // namespace kestrava
