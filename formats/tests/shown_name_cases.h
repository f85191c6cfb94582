#pragma once

// Names and the form in which the product shows them, one table for the
// formats library's tests and the workbench's: the driver and the workbench
// must show every name alike.

#include <string_view>

namespace testfiles {

struct ShownNameCase {
    const char* label;
    std::string_view bytes; // the name as it is stored
    std::string_view shown;
};

inline constexpr ShownNameCase ShownNameCases[] = {
    // Controls, which a terminal would act on.
    {"newline", "two\nlines.pbmp", "two\\x0Alines.pbmp"},
    {"escape", "\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},
    {"tab and return", "tab\tand\rreturn", "tab\\x09and\\x0Dreturn"},
    {"delete", "del\x7f", "del\\x7F"},
    {"bell", "bell\x07\x01", "bell\\x07\\x01"},
    {"C1 control", "csi\xc2\x9b" "31m", "csi\\xC2\\x9B31m"},
    // Bytes of no character: a name in a code page, lone continuations, broken sequences.
    {"lone C1 bytes", "lone\x9b" "2J\x85", "lone\\x9B2J\\x85"},
    {"code page 1252", "caf\xe9", "caf\\xE9"},
    {"byte 0xFF", "\xff.bin", "\\xFF.bin"},
    {"byte 0xFE", "\xfe.bin", "\\xFE.bin"},
    {"byte 0xA0", "nb\xa0sp", "nb\\xA0sp"},
    {"overlong of two bytes", "\xc0\xaf", "\\xC0\\xAF"},
    {"overlong of three bytes", "\xe0\x80\xaf", "\\xE0\\x80\\xAF"},
    {"encoded surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
    {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    {"truncated, then plain", "\xe2\x82x", "\\xE2\\x82x"},
    {"truncated at the end", "a\xf0\x9f\x98", "a\\xF0\\x9F\\x98"},
    {"invalid before valid", "\xff\xc3\xa9", "\\xFF\xc3\xa9"},
    // A "\" that would read as an escape is shown as one itself; any other stands for itself.
    {"folder separators", "sounds\\new\\x.wav", "sounds\\new\\x.wav"},
    {"reads like an escape", "art\\x41.bmp", "art\\x5Cx41.bmp"},
    {"reads like an escaped byte", "\\xFF.bmp", "\\x5CxFF.bmp"},
    {"after two backslashes", "art\\\\xff", "art\\\\x5Cxff"},
    {"an escaped backslash", "\\x5c", "\\x5Cx5c"},
    {"before an escaped byte", "\\\xff", "\\\\xFF"},
    {"a separator at the end", "end\\", "end\\"},
    {"no escapes", "\\x5\\xg0\\X41\\", "\\x5\\xg0\\X41\\"},
    // Valid characters stay as they are.
    {"letters and signs", "caf\xc3\xa9 \xc5\x9b \xe2\x82\xac\xc2\xa0", "caf\xc3\xa9 \xc5\x9b \xe2\x82\xac\xc2\xa0"},
    {"U+FEFF at the start", "\xef\xbb\xbfx.bmp", "\xef\xbb\xbfx.bmp"},
    {"four bytes and U+10FFFF", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
};

} // namespace testfiles
