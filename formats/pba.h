#pragma once

// The Rorazor Erivud Array (PBMA): a header, then PBMP images one after another.

#include "byte_reader.h"
#include "tag.h"

#include <cstdint>
#include <optional>

namespace kestrava {

inline constexpr Tag PbaTag = MakeTag("PBMA");

// PbaHeader, 24 bytes; the first image's PbmpHeader follows at offset 24.
//   off width field
//    0    4  FileTag     "PBMA"
//    4    4  Value1      not read
//    8    4  Value2      not read
//   12    4  Characters  not read
//   16    4  ImageCount  signed
//   20    4  Value3      not read
// Each image is a PbmpHeader, its rows, and a tail of 24 bytes, or of 12 when
// the "PiDX" chunk is missing.
struct PbaHeader {
    static constexpr std::uint64_t Bytes = 24;

    Tag FileTag = PbaTag;
    std::int32_t Value1 = 0;
    std::int32_t Value2 = 0;
    Tag Characters{};
    std::int32_t ImageCount = 0;
    std::int32_t Value3 = 0;

    static std::optional<PbaHeader> Read(const ByteReader& in, std::uint64_t offset)
    {
        if (!in.has(offset, Bytes))
            return std::nullopt;
        return PbaHeader{ReadTag(in, offset),  in.i32(offset + 4),  in.i32(offset + 8),
                         ReadTag(in, offset + 12), in.i32(offset + 16), in.i32(offset + 20)};
    }
};

} // namespace kestrava
