#pragma once

// The 8-bit Windows bitmap, and the one way an image of a PBMP or PBA file
// becomes a bitmap file.

#include "byte_reader.h"
#include "file_io.h"
#include "format_callbacks.h"
#include "pbmp.h"
#include "result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrava {

// BmpFileHeader, 14 bytes:
//   off width field
//    0    2  bfType       "BM"
//    2    4  bfSize       as we write it: the PBMP data size + 1078
//    6    2  bfReserved1  0
//    8    2  bfReserved2  0
//   10    4  bfOffBits    1078 (not read back: rows are always taken from 1078)
struct BmpFileHeader {
    static constexpr std::uint64_t Bytes = 14;

    std::array<char, 2> bfType = {'B', 'M'};
    std::int32_t bfSize = 0;
    std::uint16_t bfReserved1 = 0;
    std::uint16_t bfReserved2 = 0;
    std::int32_t bfOffBits = 1078;

    static std::optional<BmpFileHeader> Read(const ByteReader& in, std::uint64_t offset);
    void Write(ByteWriter& out) const;
};

// BmpInfoHeader, 40 bytes:
//   off width field
//    0    4  biSize           40
//    4    4  biWidth          pixels
//    8    4  biHeight         rows; positive, the rows run bottom-up
//   12    2  biPlanes         1
//   14    2  biBitCount       8
//   16    4  biCompression    0
//   20    4  biSizeImage      the PBMP data size
//   24    4  biXPelsPerMeter  0
//   28    4  biYPelsPerMeter  0
//   32    4  biClrUsed        256
//   36    4  biClrImportant   256
struct BmpInfoHeader {
    static constexpr std::uint64_t Bytes = 40;

    std::int32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 8;
    std::int32_t biCompression = 0;
    std::int32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::int32_t biClrUsed = 256;
    std::int32_t biClrImportant = 256;

    static std::optional<BmpInfoHeader> Read(const ByteReader& in, std::uint64_t offset);
    void Write(ByteWriter& out) const;
};

// One of the 256 colours of a bitmap, stored blue, green, red, reserved.
struct BmpPaletteEntry {
    std::uint8_t Blue = 0;
    std::uint8_t Green = 0;
    std::uint8_t Red = 0;
    std::uint8_t Reserved = 0; // carries the palette file entry's flags byte
};
// BmpPalette, 1024 bytes right after the info header.
using BmpPalette = std::array<BmpPaletteEntry, 256>;
inline constexpr std::uint64_t BmpPaletteBytes = 256 * 4;
void WriteBmpPalette(ByteWriter& out, const BmpPalette& palette);

// The pixel rows always start here: 14 + 40 + 1024 = 1078.
inline constexpr std::uint64_t BitmapRowsOffset = BmpFileHeader::Bytes + BmpInfoHeader::Bytes + BmpPaletteBytes;

// The only bitmaps that become skins: 8 bits per pixel, uncompressed (BI_RGB).
inline constexpr std::uint16_t SkinBitCount = 8;
inline constexpr std::int32_t Uncompressed = 0;

// Appends the `height` rows of `rows` in the opposite order, each from where it
// lies: a bitmap stores its bottom row first, a PBMP its top row first. Reports
// (0, rowsTotal), then (r, rowsTotal) after row r.
void AppendRowsReversed(std::vector<ByteSpan>& pieces, ByteSpan rows, std::int32_t width, std::int32_t height,
                        std::int32_t rowsTotal, FormatCallbacks& callbacks);

// Writes one image, whose head ImageHeadProblem accepted and whose `rows` (top row
// first) are whole, as an 8-bit bitmap at `outPath`: looks up its palette in
// `palettes`, builds the headers and palette, reports (0, rowsTotal), then the
// rows bottom row first with (r, rowsTotal) after row r, and writes the file
// whole or not at all, its rows straight from where `rows` holds them in `input`.
// A failure's message (to be shown as it is) begins with `context` where it is about the image.
Status WriteImageAsBitmap(const PbmpHeader& header, const FileBytes& input, std::span<const std::uint8_t> rows,
                          std::optional<std::int32_t> PaletteId, const std::string& outPath, FolderView& palettes,
                          std::int32_t rowsTotal, const std::string& context, FormatCallbacks& callbacks);

} // namespace kestrava
