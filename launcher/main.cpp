#include "launch_menu.h"
#include "launcher_console.h"
#include "system_console.h"

#include <iostream>

int main()
{
    corvath::LauncherConsole console(std::cin, std::cout, corvath::ConsoleBoxCharacters());
#ifdef _WIN32
    corvath::SystemInterpreter interpreter;
#else
    corvath::SystemInterpreter interpreter(std::cout);
#endif
    const int status = corvath::ShowLaunchMenu(console, interpreter);
    console.Flush();
    return status;
}
