/*
 * Wires the platform's console and system interpreter into the launch menu, flushes what the
 * console still holds, and exits with the menu's status.
 */
#include "launch_menu.h"
#include "launcher_console.h"
#include "system_console.h"

int main()
{
    std::ostream& output = corvath::ConsoleOutput();
    corvath::LauncherConsole console(corvath::ConsoleInput(), output, corvath::ConsoleBoxCharacters());
#ifdef _WIN32
    corvath::SystemInterpreter interpreter;
#else
    corvath::SystemInterpreter interpreter(output);
#endif
    const int status = corvath::ShowLaunchMenu(console, interpreter);
    console.Flush();
    return status;
}
