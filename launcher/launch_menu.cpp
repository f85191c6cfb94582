/*
 * Shows a boxed menu, reads a choice through the console and either runs one of three fixed
 * command lines through the interpreter or ends; any other input writes an error, clears the
 * screen and shows the menu again. The console holds written text until its next read, so the
 * error line survives the clearing and heads the fresh screen. A valid choice first hands the rest
 * of its line over, so the started command reads only what follows it. End of input stops the loop
 * with kEndOfInputStatus.
 */
#include "launch_menu.h"

#include <string>

namespace corvath {

namespace {

constexpr std::string_view kWelcomeText = "Welcome to the corvath v1.11a";

void WriteMenuScreen(LauncherConsole& console)
{
    const BoxCharacters& box = console.Box();
    std::string rule;
    // One horizontal piece per character of the welcome text makes the top and bottom rules as
    // wide as the middle line, even when a piece is several bytes, as in UTF-8.
    for (std::size_t i = 0; i < kWelcomeText.size(); ++i)
        rule.append(box.horizontal);

    console.WriteLine(std::string(box.topLeft) + rule + std::string(box.topRight));
    console.WriteLine(std::string(box.vertical) + std::string(kWelcomeText) + std::string(box.vertical));
    console.WriteLine(std::string(box.bottomLeft) + rule + std::string(box.bottomRight));
    console.WriteLine("");
    console.WriteLine("Please select the menu item of your choice.");
    console.WriteLine("");
    console.WriteLine("1. Brimfell (Regular)");
    console.WriteLine("2. Brimfell (Dedicated w/ Dizodiruvuvov)");
    console.WriteLine("3. Brimfell (Dedicated w/o Dizodiruvuvov)");
    console.WriteLine("4. Exit");
    console.WriteLine("");
    console.Write("Your Choice: ");
}

} // namespace

int ShowLaunchMenu(LauncherConsole& console, CommandInterpreter& interpreter)
{
    for (;;) {
        WriteMenuScreen(console);
        const NumberRead choice = console.ReadWholeNumber();
        if (choice.outcome == ReadOutcome::EndOfInput) {
            // Ends the prompt's line, so that whatever the console shows next starts on its own.
            console.WriteLine("");
            return kEndOfInputStatus;
        }
        if (choice.outcome == ReadOutcome::Number) {
            // Only choices 1 to 4 drop the rest of their line; any other number leaves it unread
            // for the next read.
            if (choice.value >= 1 && choice.value <= 4)
                console.HandOverInput(); // the launcher reads no more
            // Numbers outside 1 to 4, and the OutOfRange and NotANumber outcomes, fall through to
            // the error message.
            switch (choice.value) {
            case 1:
                return LaunchRegular(interpreter);
            case 2:
                return LaunchDedicatedWithRespawner(interpreter);
            case 3:
                return LaunchDedicated(interpreter);
            case 4:
                return 0;
            default:
                break;
            }
        }
        // Still buffered while the screen is cleared, so it heads the fresh screen.
        console.WriteLine("Incorrect Menu Choice. Try again.");
        ClearScreen(interpreter);
    }
}

int LaunchRegular(CommandInterpreter& interpreter)
{
    // The interpreter's exit status becomes the launcher's, or -1 when it could not be started.
    return interpreter.Run(kRegularCommandLine);
}

int LaunchDedicatedWithRespawner(CommandInterpreter& interpreter)
{
    return interpreter.Run(kDedicatedWithRespawnerCommandLine);
}

int LaunchDedicated(CommandInterpreter& interpreter)
{
    return interpreter.Run(kDedicatedCommandLine);
}

void ClearScreen(CommandInterpreter& interpreter)
{
    interpreter.ClearConsole();
}

} // namespace corvath
