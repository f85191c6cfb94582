#pragma once

#include <string>
#include <string_view>

namespace kestrava {

// A member's name as vol-list shows it, on one line and without a control
// byte: each byte below 0x20, and 0x7F, as "\x" and two lower-case hex digits
// (a newline is "\x0a"); a "\" that is followed in the name by "x" and two hex
// digits as "\x5c", so that it cannot be read as such a byte. Any other "\"
// (the folder separator) stands for itself.
std::string ListedName(std::string_view name);

// vol-list VOL: one tab-separated line per directory entry, in index order.
int RunVolList(const std::string& VolPath);
// vol-read VOL INDEX OUT: writes the bytes of entry INDEX (from 0) to OUT.
int RunVolRead(const std::string& VolPath, const std::string& Index, const std::string& OutPath);

} // namespace kestrava
