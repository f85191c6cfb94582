#pragma once

#include "command_interpreter.h"

#include <sstream>
#include <string>
#include <vector>

namespace corvath::testing {

inline constexpr const char* kClearMark = "<cleared>";

// Records every command line and clearing, in order. A clearing also leaves a
// mark in the console transcript, so that a test sees which output reached the
// console before the screen was cleared and which after.
class RecordingInterpreter final : public CommandInterpreter {
public:
    RecordingInterpreter(std::ostringstream& console, int status) : console_(console), status_(status) {}

    int Run(const std::string& commandLine) override
    {
        events.push_back(commandLine);
        consoleAtRun = console_.str();
        return status_;
    }

    void ClearConsole() override
    {
        events.push_back(kClearMark);
        console_ << kClearMark;
    }

    std::vector<std::string> events;
    std::string consoleAtRun;

private:
    std::ostringstream& console_;
    int status_;
};

} // namespace corvath::testing
