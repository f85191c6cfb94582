/*
 * Reads and writes the 44-byte PBMP head and 24-byte tail field by field at fixed offsets.
 * ImageHeadProblem is the gate callers run before RowsBytes and bitmap writing: it refuses sizes
 * that the tools' 16-bit numbers or a bitmap's signed size field could not hold. The two look-ups
 * turn decimal text for a list or slider position into the palette number or attribute word that a
 * tail or head carries.
 */
#include "pbmp.h"

#include "bitmap.h"
#include "messages.h"

#include <limits>

namespace kestrava {

namespace {

// A bitmap's bfSize is the data size + 1078, a signed 32-bit field.
constexpr std::int32_t LargestDataSize = std::numeric_limits<std::int32_t>::max() - std::int32_t(BitmapRowsOffset);

} // namespace

std::optional<PbmpHeader> PbmpHeader::Read(const ByteReader& in, std::uint64_t offset)
{
    // The whole 44-byte block is checked once, so every field read below stays in range, and a
    // head cut short gives none rather than a partial head.
    if (!in.has(offset, Bytes))
        return std::nullopt;
    PbmpHeader h;
    h.FileTag = ReadTag(in, offset);
    h.Size = in.i32(offset + 4);
    h.HeadTag = ReadTag(in, offset + 8);
    h.HeadSize = in.i32(offset + 12);
    h.Version = in.i32(offset + 16);
    h.Width = in.i32(offset + 20);
    h.Height = in.i32(offset + 24);
    h.BitsPerPixel = in.i32(offset + 28);
    h.AttributeFlags = in.i32(offset + 32);
    h.DataTag = ReadTag(in, offset + 36);
    h.DataSize = in.i32(offset + 40);
    return h;
}

// Writes the fields in the order and widths that Read takes them, 44 bytes in all, with Size as
// held rather than worked out from DataSize.
void PbmpHeader::Write(ByteWriter& out) const
{
    out.tag(TagText(FileTag));
    out.i32(Size);
    out.tag(TagText(HeadTag));
    out.i32(HeadSize);
    out.i32(Version);
    out.i32(Width);
    out.i32(Height);
    out.i32(BitsPerPixel);
    out.i32(AttributeFlags);
    out.tag(TagText(DataTag));
    out.i32(DataSize);
}

std::optional<PbmpTail> PbmpTail::Read(const ByteReader& in, std::uint64_t offset)
{
    if (!in.has(offset, Bytes))
        return std::nullopt;
    PbmpTail t;
    t.DetailTag = ReadTag(in, offset);
    t.DetailSize = in.i32(offset + 4);
    t.DetailLevels = in.i32(offset + 8);
    t.PaletteTag = ReadTag(in, offset + 12);
    t.PaletteSize = in.i32(offset + 16);
    t.PaletteId = in.i32(offset + 20);
    return t;
}

void PbmpTail::Write(ByteWriter& out) const
{
    out.tag(TagText(DetailTag));
    out.i32(DetailSize);
    out.i32(DetailLevels);
    out.tag(TagText(PaletteTag));
    out.i32(PaletteSize);
    out.i32(PaletteId);
}

std::optional<std::string> ImageHeadProblem(const PbmpHeader& header)
{
    // Widths and heights below 1 are refused too, because RowPad and RowsBytes hold only for a
    // width of at least 1; only the first problem found is reported.
    if (header.Width < 1 || header.Width > LargestWidth)
        return messages::WidthOutOfRange(header.Width, LargestWidth);
    if (header.Height < 1 || header.Height > LargestRowCount)
        return messages::HeightOutOfRange(header.Height, LargestRowCount);
    if (header.DataSize > LargestDataSize)
        return messages::DataSizeTooLarge(header.DataSize);
    return std::nullopt;
}

std::int32_t PaletteIdForChoice(const std::string& PaletteChoice)
{
    // Matches the exact decimal text of each position, so "5" gives 510 but "05" or " 5" gives 0.
    for (std::size_t i = 0; i < PaletteIdTable.size(); ++i)
        if (PaletteChoice == std::to_string(i))
            return PaletteIdTable[i];
    return 0;
}

std::int32_t AttributeFlagsForOption(const std::string& Option)
{
    struct Flags {
        AttributeOption option;
        std::int32_t flags;
    };
    static constexpr Flags table[] = {
        {AttributeOption::NoAttribute, 8},        {AttributeOption::AdditivePalette, 24},
        {AttributeOption::SubtractivePalette, 40}, {AttributeOption::TranslucentImage, 12},
        {AttributeOption::TransparentBlack, 9},
    };
    // Compares against each option's number as text, so "2" gives 24; any other text, "0"
    // included, falls back to 8, NoAttribute's word.
    for (const Flags& entry : table)
        if (Option == std::to_string(static_cast<std::int32_t>(entry.option)))
            return entry.flags;
    return 8;
}

} // namespace kestrava
