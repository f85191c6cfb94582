#pragma once

#include <QStringList>

class QWidget;

namespace kestrava {

// A design's face with the faces that stand in for it where it is missing:
// the classic dialog face "MS Sans Serif" is followed by faces of the same
// widths, so that texts measured in it stay whole; any other face stands alone.
QStringList DesignFaces(const char* face);

// The font that designed controls were measured in: the classic 8-point
// dialog font, for `form` and all that it holds.
void UseDesignFont(QWidget& form);

} // namespace kestrava
