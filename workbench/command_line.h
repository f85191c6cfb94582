#pragma once

#include <QStringList>

#include <optional>

namespace kestrava {

// True when Qt would have no display to open: neither DISPLAY nor
// WAYLAND_DISPLAY is set and no platform is named (QT_QPA_PLATFORM or
// "-platform"), so that Qt would only end the program with its own message.
bool DisplayMissing(int argc, char** argv);

// What the program says instead, on one line.
extern const char* const NoDisplayLine;

// Answers "--help" and "--version" on standard output and refuses every other
// option or argument with the usage on standard error. Gives the exit status
// when the run ends here, nothing when the windows are to come up.
std::optional<int> AnswerCommandLine(const QStringList& arguments);

} // namespace kestrava
