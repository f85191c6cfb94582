#pragma once

#include "box_characters.h"
#include "command_interpreter.h"

#include <istream>
#include <ostream>
#include <string>

namespace corvath {

// The box characters in the encoding of this platform's console.
const BoxCharacters& ConsoleBoxCharacters();

// Where the launcher's text goes: standard output, in the console's encoding.
std::ostream& ConsoleOutput();

// Where the launcher reads the choice: standard input, taken from a pipe or a
// file no further than each read needs, so that what the launcher leaves
// unread is there for the command it starts (a terminal or console hands
// over a line at a time by itself).
std::istream& ConsoleInput();

#ifdef _WIN32

// What "COMSPEC" names, run with "/c" and the command line; "cmd.exe" from the
// search path when that variable is missing or names no program. Clearing runs "cls".
class SystemInterpreter final : public CommandInterpreter {
public:
    int Run(const std::string& commandLine) override;
    void ClearConsole() override;
};

#else

// /bin/sh -c with the command line; as on Windows, the program that the line
// names is looked for in the current folder first, then along the search path.
// Clearing writes the terminal's clear sequence straight to `console`, past the
// launcher's buffer, and only when `consoleFd` is a terminal that understands it.
class SystemInterpreter final : public CommandInterpreter {
public:
    explicit SystemInterpreter(std::ostream& console, int consoleFd = 1, std::string shell = "/bin/sh");

    int Run(const std::string& commandLine) override;
    void ClearConsole() override;

private:
    std::ostream& console_;
    int consoleFd_;
    std::string shell_;
};

#endif

} // namespace corvath
