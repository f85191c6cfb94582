#pragma once

namespace kestrava {

// Where a window of extent `window` starts so that it sits in the middle of a
// screen of extent `screen` (both in twips, one axis): the difference rounded
// to the nearest whole number (a half to the even neighbour), then halved with
// the quotient truncated toward zero.
int CentredPosition(double screen, double window);

} // namespace kestrava
