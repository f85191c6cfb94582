#pragma once

#include <string_view>

namespace corvath {

// The double-line box-drawing characters of the banner, in one console encoding.
struct BoxCharacters {
    std::string_view topLeft;
    std::string_view topRight;
    std::string_view bottomLeft;
    std::string_view bottomRight;
    std::string_view horizontal;
    std::string_view vertical;
};

inline constexpr BoxCharacters kCodePage437Box{"\xC9", "\xBB", "\xC8", "\xBC", "\xCD", "\xBA"};
inline constexpr BoxCharacters kUtf8Box{"\u2554", "\u2557", "\u255A", "\u255D", "\u2550", "\u2551"};

} // namespace corvath
