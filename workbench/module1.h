#pragma once

#include "tools/progress_form.h"

#include <functional>
#include <optional>

namespace kestrava {

class frmMain;
class frmProgress;

namespace Module1 {

// The one main window of the run: created by Main without being loaded,
// loaded and shown by the splash's "Continue".
extern frmMain* MainForm;

// Shows the splash, creates MainForm and ProgressForm, and returns; the window
// loop then runs with the splash as the only visible window.
void Main();

// Closes what the run still holds once the window loop has ended.
void EndRun();

} // namespace Module1

// The whole program: Main, the window loop, the end of the run. `commandLine`
// runs once the application exists, before Main, and a status it gives ends
// the run with it (the program answers its command line there, with Qt's own
// options already taken out); `started` runs once Main has returned (a test
// uses it to drive the windows).
int RunWorkbench(int& argc, char** argv, const std::function<void()>& started = {},
                 const std::function<std::optional<int>()>& commandLine = {});

} // namespace kestrava
