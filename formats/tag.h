#pragma once

#include "byte_reader.h"

#include <array>
#include <string_view>

namespace kestrava {

// A four-character ASCII tag as it stands in a file.
using Tag = std::array<char, 4>;

constexpr Tag MakeTag(std::string_view text)
{
    return {text[0], text[1], text[2], text[3]};
}

inline std::string_view TagText(const Tag& tag)
{
    return {tag.data(), tag.size()};
}

// The caller has checked that the four bytes are there.
inline Tag ReadTag(const ByteReader& in, std::uint64_t offset)
{
    return {char(in.u8(offset)), char(in.u8(offset + 1)), char(in.u8(offset + 2)), char(in.u8(offset + 3))};
}

} // namespace kestrava
