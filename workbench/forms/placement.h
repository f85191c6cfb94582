#pragma once

#include <QRectF>
#include <QString>

class QSettings;

namespace kestrava {

// The main window's outer frame in twips, as the settings keep it.
struct Placement {
    float Left = 1000;
    float Top = 1000;
    float Width = 6500;
    float Height = 6500;
};

// The one settings store of the program: application "Kestrava".
QSettings* OpenSettings();

// A stored value as the number it holds, or `fallback` when the text does not
// read as a finite number.
float ReadPlacementValue(const QString& text, float fallback);
// A value as stored: decimal text, no leading blank, at most seven significant
// digits, the user's decimal separator.
QString PlacementText(float value);

Placement ReadPlacement();
void WritePlacement(const Placement& placement);

} // namespace kestrava
