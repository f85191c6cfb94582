#pragma once

#include "box_characters.h"

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace corvath {

enum class ReadOutcome {
    Number,     // `value` holds it
    OutOfRange, // digits that do not fit a 32-bit whole number; they are consumed
    NotANumber, // neither a sign nor a digit came first; the rest of the line is dropped
    EndOfInput,
};

struct NumberRead {
    ReadOutcome outcome = ReadOutcome::EndOfInput;
    int value = 0;
};

// The launcher's console: text written is collected and reaches the output
// stream only before each read and when flushed at the end.
class LauncherConsole {
public:
    LauncherConsole(std::istream& in, std::ostream& out, const BoxCharacters& box);

    void Write(std::string_view text);
    void WriteLine(std::string_view text);
    void Flush();

    // Writes out the pending text, then reads a decimal whole number: white space
    // (line ends included) is skipped, then an optional sign and digits are read.
    // The first character that cannot continue the number and the rest of its
    // line stay unread for the next read.
    NumberRead ReadWholeNumber();

    // Before a chosen command starts, which shares the input: the rest of the
    // choice's line goes with the choice, as a terminal hands the launcher the
    // whole line, and whatever follows it is left for the command. Nothing is
    // read at the end of the input.
    void HandOverInput();

    const BoxCharacters& Box() const { return box_; }

private:
    void DropRestOfLine();

    std::istream& in_;
    std::ostream& out_;
    const BoxCharacters& box_;
    std::string pending_;
};

} // namespace corvath
