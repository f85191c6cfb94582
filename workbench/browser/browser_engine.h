#pragma once

#include <QString>

namespace kestrava {

// What Qt WebEngine needs before the application object exists: OpenGL
// contexts shared between the browser and the application's windows. Every
// program that shows a browser window calls it first thing in main.
void PrepareBrowserEngine();

// Why the browser cannot start in this process, or an empty text when it can.
// Chromium's sandbox does not run for root, and rather than start without it
// the browser would end the whole program; the sandbox stays on unless the
// user turned it off outside the program.
QString BrowserEngineRefusal();

} // namespace kestrava
