#pragma once

#include <string>

namespace corvath {

// The operating system's command interpreter, as the launcher uses it.
class CommandInterpreter {
public:
    virtual ~CommandInterpreter() = default;

    // Runs the command line, waits until the interpreter ends and gives its exit
    // status, or -1 when the interpreter cannot be started.
    virtual int Run(const std::string& commandLine) = 0;

    // Clears the console. It must not write out the launcher's pending output:
    // whatever is still buffered appears on the cleared screen.
    virtual void ClearConsole() = 0;
};

} // namespace corvath
