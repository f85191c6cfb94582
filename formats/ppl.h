#pragma once

// The palette list (PPL): a header, then palettes of 1032 bytes each.

#include "byte_reader.h"
#include "palette.h"
#include "tag.h"

#include <array>
#include <cstdint>
#include <optional>

namespace kestrava {

// The palette count is a signed 16-bit loop bound in the game's tools: a count
// from -32768 to 0 extracts nothing.
inline constexpr std::int32_t SmallestPaletteCount = -32768;
inline constexpr std::int32_t LargestPaletteCount = 32767;

// A palette file made from a list: the template's 1048 bytes, then the palette's number.
inline constexpr std::uint64_t PaletteFileBytes = RiffPalette::Bytes + 4;

// PplHeader, 52 bytes; palette i (from 1) follows at 52 + (i - 1) x 1032.
//   off width field
//    0    4  FileTag       not tested
//    4    4  PaletteCount  signed; handled as a 16-bit loop bound
//    8   44  Values        eleven 32-bit values, not read
struct PplHeader {
    static constexpr std::uint64_t Bytes = 52;

    Tag FileTag{};
    std::int32_t PaletteCount = 0;
    std::array<std::int32_t, 11> Values{};

    static std::optional<PplHeader> Read(const ByteReader& in, std::uint64_t offset)
    {
        if (!in.has(offset, Bytes))
            return std::nullopt;
        PplHeader h{ReadTag(in, offset), in.i32(offset + 4), {}};
        for (std::size_t i = 0; i < h.Values.size(); ++i)
            h.Values[i] = in.i32(offset + 8 + 4 * i);
        return h;
    }
};

// PplPalette, 1032 bytes:
//   off width field
//    0 1024  Entries    256 x red, green, blue, a fourth byte (not used)
// 1024    4  PaletteId  names the palette's file
// 1028    4  Value      not read
struct PplPalette {
    static constexpr std::uint64_t Bytes = 1032;

    PalEntries Entries{};
    std::int32_t PaletteId = 0;
    std::int32_t Value = 0;

    static std::optional<PplPalette> Read(const ByteReader& in, std::uint64_t offset)
    {
        if (!in.has(offset, Bytes))
            return std::nullopt;
        return PplPalette{ReadPalEntries(in, offset), in.i32(offset + 1024), in.i32(offset + 1028)};
    }
};

} // namespace kestrava
