/*
 * Reads and writes the 1048-byte RIFF palette field by field through ByteReader and ByteWriter,
 * and finds the palette that colours an image. Each Read returns nullopt when too few bytes
 * remain; RiffPalette::Read takes the header at offset 0 and the data at offset 16. LookUpPalette
 * chooses a base name, finds it in the folder through FolderView regardless of case, falls back to
 * grey.pal, reads the first 1048 bytes and turns each entry into bitmap order.
 */
#include "palette.h"

#include "conversions.h"
#include "file_io.h"
#include "messages.h"

namespace kestrava {

PalEntries ReadPalEntries(const ByteReader& in, std::uint64_t offset)
{
    PalEntries entries;
    for (auto& e : entries) {
        // Red, green, blue, flags: the same order WritePalEntries writes.
        e = {in.u8(offset), in.u8(offset + 1), in.u8(offset + 2), in.u8(offset + 3)};
        offset += 4;
    }
    return entries;
}

void WritePalEntries(ByteWriter& out, const PalEntries& entries)
{
    for (const auto& e : entries) {
        out.u8(e.Red);
        out.u8(e.Green);
        out.u8(e.Blue);
        out.u8(e.Flags);
    }
}

// Only the length is checked; the tags are read as found and not compared with "RIFF", "PAL " or
// "data".
std::optional<RiffPalHeader> RiffPalHeader::Read(const ByteReader& in, std::uint64_t offset)
{
    if (!in.has(offset, Bytes))
        return std::nullopt;
    RiffPalHeader h;
    h.RiffTag = ReadTag(in, offset);
    h.RiffSize = in.i32(offset + 4);
    h.FormType = ReadTag(in, offset + 8);
    h.DataTag = ReadTag(in, offset + 12);
    return h;
}

void RiffPalHeader::Write(ByteWriter& out) const
{
    out.tag(TagText(RiffTag));
    out.i32(RiffSize);
    out.tag(TagText(FormType));
    out.tag(TagText(DataTag));
}

std::optional<PalData> PalData::Read(const ByteReader& in, std::uint64_t offset)
{
    if (!in.has(offset, Bytes))
        return std::nullopt;
    PalData d;
    d.DataSize = in.i32(offset);
    d.Version = in.u16(offset + 4);
    d.EntryCount = in.u16(offset + 6);
    d.Entries = ReadPalEntries(in, offset + 8);
    return d;
}

void PalData::Write(ByteWriter& out) const
{
    out.i32(DataSize);
    out.u16(Version);
    out.u16(EntryCount);
    WritePalEntries(out, Entries);
}

std::optional<RiffPalette> RiffPalette::Read(const ByteReader& in)
{
    auto header = RiffPalHeader::Read(in, 0);
    // The data starts right after the 16-byte header; both are read before either result is
    // tested.
    auto data = PalData::Read(in, RiffPalHeader::Bytes);
    if (!header || !data)
        return std::nullopt;
    return RiffPalette{*header, *data};
}

void RiffPalette::Write(ByteWriter& out) const
{
    Header.Write(out);
    Data.Write(out);
}

std::string PaletteNameText(std::int32_t PaletteId)
{
    return std::to_string(PaletteId);
}

Result<BmpPalette> LookUpPalette(std::optional<std::int32_t> PaletteId, FolderView& palettes,
                                 const std::string& context, FormatCallbacks& callbacks)
{
    std::string PaletteName = PaletteId ? PaletteNameText(*PaletteId) : "grey";
    // An empty PaletteId never equals WorldPaletteId, so an image naming no number stays "grey"
    // without asking the window.
    if (PaletteId == WorldPaletteId)
        PaletteName = callbacks.ChooseWorldPalette();
    auto path = palettes.Find(PaletteName + ".pal");
    // Any name not found falls back to grey.pal; for grey itself this searches the same name
    // twice.
    if (!path)
        path = palettes.Find("grey.pal");
    const std::string& PaletteFolder = palettes.Folder();
    if (!path)
        return Failure{messages::Explain(
            context, messages::NoPaletteFile(PaletteFolder + PaletteName + ".pal", PaletteFolder + "grey.pal"))};

    auto bytes = ReadFileRange(*path, 0, RiffPalette::Bytes);
    if (!bytes)
        return bytes.failure();
    // Fewer than 1048 bytes read are rejected here, and the message gives the count actually read.
    auto palette = RiffPalette::Read(ByteReader(*bytes));
    if (!palette)
        return Failure{messages::Explain(context, messages::PaletteTooShort(*path, bytes->size(), RiffPalette::Bytes))};
    BmpPalette colours;
    // A bitmap palette stores blue, green, red, then a fourth byte, so each entry is reordered and
    // its flags carried into that fourth byte.
    for (std::size_t k = 0; k < colours.size(); ++k) {
        const PalEntry& e = palette->Data.Entries[k];
        colours[k] = {e.Blue, e.Green, e.Red, e.Flags};
    }
    return colours;
}

} // namespace kestrava
