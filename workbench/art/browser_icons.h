#pragma once

#include <QImage>
#include <QList>

namespace kestrava {

// The browser window's six toolbar images, in button order: Back (an arrow
// pointing left), Forward (an arrow pointing right), Stop (a red disc with a
// white cross), Refresh (a page with two green arrows in a circle), Home (a
// house) and Search (a globe with a magnifying glass). Each is 24 x 24 pixels,
// painted by our own code; light grey (192, 192, 192) is the image list's
// transparent colour, so no image shows that colour.
QList<QImage> BrowserButtonImages();

} // namespace kestrava
