#pragma once

// The Rorazor Erivud (PBMP): a head, the pixel rows top row first, and a tail
// that names the palette by number. It holds no colours of its own.

#include "byte_reader.h"
#include "tag.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrava {

inline constexpr Tag PbmpTag = MakeTag("PBMP");
inline constexpr Tag PaletteChunkTag = MakeTag("PiDX");

// Rows hold one byte per pixel and take whole 4-byte units; the pad bytes
// travel with their row unchanged. Only for width >= 1.
constexpr std::int64_t RowPad(std::int32_t width)
{
    return (4 - width % 4) % 4;
}
constexpr std::int64_t RowStride(std::int32_t width)
{
    return std::int64_t(width) + RowPad(width);
}

// The stride and the height are 16-bit numbers in the game's tools.
inline constexpr std::int32_t LargestRowCount = 32767;
inline constexpr std::int32_t LargestWidth = 32764; // the widest whose stride stays <= 32767

// A skin's size field: its data size + 32, which is the bitmap's bfSize - 1046.
inline constexpr std::int32_t PbmpSizeOverDataSize = 32;

// PbmpHeader, 44 bytes:
//   off width field
//    0    4  Tag             "PBMP"
//    4    4  Size            data size + 32: the bitmap's bfSize - 1046 (not read)
//    8    4  HeadTag         "head"
//   12    4  HeadSize        20
//   16    4  Version         3
//   20    4  Width           pixels
//   24    4  Height          rows
//   28    4  BitsPerPixel    8
//   32    4  AttributeFlags  8, 24, 40, 12 or 9
//   36    4  DataTag         "data"
//   40    4  DataSize        stride x height in a well-formed file; becomes the bitmap's biSizeImage
struct PbmpHeader {
    static constexpr std::uint64_t Bytes = 44;

    Tag FileTag = PbmpTag;
    std::int32_t Size = 0;
    Tag HeadTag = MakeTag("head");
    std::int32_t HeadSize = 20;
    std::int32_t Version = 3;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t BitsPerPixel = 8;
    std::int32_t AttributeFlags = 8;
    Tag DataTag = MakeTag("data");
    std::int32_t DataSize = 0;

    static std::optional<PbmpHeader> Read(const ByteReader& in, std::uint64_t offset);
    void Write(ByteWriter& out) const;
};

// PbmpTail, 24 bytes: the "DETL" chunk, then the "PiDX" chunk.
//   off width field
//    0    4  DetailTag       "DETL"
//    4    4  DetailSize      4
//    8    4  DetailLevels    1
//   12    4  PaletteTag      "PiDX"; an array's image may end after the DETL chunk
//   16    4  PaletteSize     4
//   20    4  PaletteId       the palette's number (signed)
struct PbmpTail {
    static constexpr std::uint64_t Bytes = 24;
    static constexpr std::uint64_t DetailBytes = 12;

    Tag DetailTag = MakeTag("DETL");
    std::int32_t DetailSize = 4;
    std::int32_t DetailLevels = 1;
    Tag PaletteTag = PaletteChunkTag;
    std::int32_t PaletteSize = 4;
    std::int32_t PaletteId = 0;

    static std::optional<PbmpTail> Read(const ByteReader& in, std::uint64_t offset);
    void Write(ByteWriter& out) const;
};

// What makes an image's head unusable for a bitmap, in words; none when it is usable.
std::optional<std::string> ImageHeadProblem(const PbmpHeader& header);

// The bytes of an image's rows, for a head that ImageHeadProblem accepts.
inline std::uint64_t RowsBytes(const PbmpHeader& header)
{
    return std::uint64_t(RowStride(header.Width)) * std::uint64_t(header.Height);
}

// ZozuDivu+'s palette list, by position.
inline constexpr std::array<std::int32_t, 20> PaletteIdTable = {
    500, 503, 504, 506, 509, 510, 518, 519, 520, 1071, 1135, 1136, 1137, 1467, 1974, 1975, 1976, 1977, 4294, 5150};

// ZozuDivu+'s slider positions.
enum class AttributeOption : std::int32_t {
    NoAttribute = 1,
    AdditivePalette = 2,
    SubtractivePalette = 3,
    TranslucentImage = 4,
    TransparentBlack = 5,
};

// The list position as decimal text ("0" to "19") to its palette number; any other text gives 0.
std::int32_t PaletteIdForChoice(const std::string& PaletteChoice);
// The slider position as decimal text ("1" to "5") to the head's attribute word; any other text gives 8.
std::int32_t AttributeFlagsForOption(const std::string& Option);

} // namespace kestrava
