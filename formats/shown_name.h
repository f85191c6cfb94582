#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrava {

// A name, or a text that holds names, as the whole product shows it: valid
// UTF-8 on one line, and no two texts alike. Each byte that is not part of a
// valid UTF-8 character (a name in a code page, an overlong form, an encoded
// surrogate) is shown as "\x" and two upper-case hex digits ("\xFF"); so is
// each control: the bytes below 0x20 and 0x7F ("\x0A" for a newline) and the
// C1 controls U+0080 to U+009F, each of their two bytes ("\xC2\x9B"). A "\"
// that "x" and two hex digits follow is shown as "\x5C", so that no name
// reads as another's escape. Every other "\" (the separator of member names)
// and every other character (é, ś, €, U+00A0, U+FEFF) stands for itself.
std::string ShownName(std::string_view bytes);

// The length of the valid UTF-8 character of two to four bytes that starts
// `bytes` at `at`, with its code point in `code`; 0 when none does there.
// Overlong forms, surrogates and code points past U+10FFFF are no valid UTF-8.
int ValidUtf8Sequence(std::string_view bytes, std::size_t at, char32_t& code);

} // namespace kestrava
