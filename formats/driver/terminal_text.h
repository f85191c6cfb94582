#pragma once

#include <streambuf>
#include <string>
#include <string_view>

namespace kestrava {

// A text as the driver prints it, where names and paths come from volumes and
// command lines: on one line, and with no byte that a terminal would take as
// a control. Each control byte (below 0x20, 0x7F), each C1 control (U+0080 to
// U+009F, "\xc2\x80" to "\xc2\x9f" in UTF-8) and each byte 0x80 to 0x9F that is
// not part of a valid UTF-8 character is shown as "\x" and two lower-case hex
// digits (a newline as "\x0a"); a "\" that "x" and two hex digits follow is
// shown as "\x5c", so that every shown text stands for one text. Any other "\"
// (the folder separator of member names) stands for itself, and the other
// bytes of valid UTF-8 characters (é, ś, €) are left as they are.
std::string TerminalText(std::string_view text);

// The driver's standard output: written through a buffer of its own, so that
// a write that fails (a full disk, a closed reader) is known with its reason.
class StandardOutput : public std::streambuf {
public:
    StandardOutput();
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // 0, or the errno value of the first write that failed; what came after it is dropped.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    char buffer_[64 * 1024];
    int error_ = 0;
};

} // namespace kestrava
