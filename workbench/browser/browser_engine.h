#pragma once

namespace kestrava {

// What Qt WebEngine needs before the application object exists: OpenGL
// contexts shared between the browser and the application's windows. Every
// program that shows a browser window calls it first thing in main.
void PrepareBrowserEngine();

} // namespace kestrava
