#pragma once

// The RIFF palette file and the palette lookup that colours PBMP images.

#include "bitmap.h"
#include "byte_reader.h"
#include "file_io.h"
#include "format_callbacks.h"
#include "result.h"
#include "tag.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrava {

// One palette colour as RIFF palettes and palette lists store it.
struct PalEntry {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    std::uint8_t Flags = 0;
};
using PalEntries = std::array<PalEntry, 256>;

PalEntries ReadPalEntries(const ByteReader& in, std::uint64_t offset); // the caller checks the 1024 bytes
void WritePalEntries(ByteWriter& out, const PalEntries& entries);

// RiffPalHeader, 16 bytes:
//   off width field
//    0    4  RiffTag    "RIFF"
//    4    4  RiffSize   1040 in a standard 1048-byte palette
//    8    4  FormType   "PAL "
//   12    4  DataTag    "data"
struct RiffPalHeader {
    static constexpr std::uint64_t Bytes = 16;

    Tag RiffTag = MakeTag("RIFF");
    std::int32_t RiffSize = 1040;
    Tag FormType = MakeTag("PAL ");
    Tag DataTag = MakeTag("data");

    static std::optional<RiffPalHeader> Read(const ByteReader& in, std::uint64_t offset);
    void Write(ByteWriter& out) const;
};

// PalData, 1032 bytes, right after the RiffPalHeader:
//   off width field
//    0    4  DataSize    1028
//    4    2  Version     0x0300
//    6    2  EntryCount  256 (not consulted: there are always 256 entries)
//    8 1024  Entries     256 x red, green, blue, flags
struct PalData {
    static constexpr std::uint64_t Bytes = 1032;

    std::int32_t DataSize = 1028;
    std::uint16_t Version = 0x0300;
    std::uint16_t EntryCount = 256;
    PalEntries Entries{};

    static std::optional<PalData> Read(const ByteReader& in, std::uint64_t offset);
    void Write(ByteWriter& out) const;
};

// The part of a palette file that the workbench reads: the first 1048 bytes.
struct RiffPalette {
    static constexpr std::uint64_t Bytes = RiffPalHeader::Bytes + PalData::Bytes;

    RiffPalHeader Header;
    PalData Data;

    static std::optional<RiffPalette> Read(const ByteReader& in);
    void Write(ByteWriter& out) const;
};

// Decimal digits, "-" in front when negative: the base name of a numbered palette file.
std::string PaletteNameText(std::int32_t PaletteId);

// The palette file for an image: the numbered one, the user's world palette for 1071,
// else "grey" from the same folder; its entries as a bitmap palette. An image
// that names no number at all is coloured by "grey". `palettes` is the view of
// `PaletteFolder` that one routine call shares between its images.
// A failure's message begins with `context` (which image, of which file).
Result<BmpPalette> LookUpPalette(std::optional<std::int32_t> PaletteId, FolderView& palettes,
                                 const std::string& context, FormatCallbacks& callbacks);

} // namespace kestrava
