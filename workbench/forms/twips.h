#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;

namespace kestrava {

// Designed places and sizes are in twips (1/1440 inch); windows live in pixels.
// The factor comes from the screen's logical DPI: 15 twips per pixel at 96 DPI.
double TwipsPerPixelX();
double TwipsPerPixelY();

int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
double PixelsToTwipsX(int pixels);
double PixelsToTwipsY(int pixels);

// A designed rectangle (left, top, width, height in twips) in pixels.
QRect TwipsToPixels(double left, double top, double width, double height);
QSize TwipsToPixels(double width, double height);

// The primary screen's width and height in twips.
double ScreenWidthTwips();
double ScreenHeightTwips();

} // namespace kestrava
