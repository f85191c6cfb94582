#pragma once

#include "command_interpreter.h"
#include "launcher_console.h"

namespace corvath {

inline constexpr const char* kRegularCommandLine = "Sundral.exe -mod Brimfell";
inline constexpr const char* kDedicatedWithRespawnerCommandLine =
    "Dizodiruvuvov.exe *Sundral.exe -mod Brimfell -dedicated";
inline constexpr const char* kDedicatedCommandLine = "Sundral.exe -mod Brimfell -dedicated";

// The launcher's status when its input ends before a choice was made: nothing
// was started, and a script feeding the menu should notice.
inline constexpr int kEndOfInputStatus = 1;

// Shows the menu until a choice is made, acts on it and gives the exit status.
int ShowLaunchMenu(LauncherConsole& console, CommandInterpreter& interpreter);

int LaunchRegular(CommandInterpreter& interpreter);
int LaunchDedicatedWithRespawner(CommandInterpreter& interpreter);
int LaunchDedicated(CommandInterpreter& interpreter);
void ClearScreen(CommandInterpreter& interpreter);

} // namespace corvath
