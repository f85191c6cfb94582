#pragma once

class QWidget;

namespace kestrava {

// Draws a top-level window completely before returning, also when it was only
// just shown and the window system has not yet exposed it. Only window-system
// events are handled meanwhile; user input waits.
void DrawNow(QWidget* window);

} // namespace kestrava
