/*
 * Reads and writes the two bitmap headers field by field in little-endian order, and builds an
 * 8-bit bitmap file from an image's rows. WriteImageAsBitmap first looks up the palette. Inside
 * WithinMemoryToWrite it serialises the file header, info header and palette into one 1078-byte
 * head. It lists spans into `rows`, bottom row first, through AppendRowsReversed, and passes the
 * head and the spans together to WriteFileReplacing.
 */
#include "bitmap.h"

#include "file_io.h"
#include "palette.h"

namespace kestrava {

std::optional<BmpFileHeader> BmpFileHeader::Read(const ByteReader& in, std::uint64_t offset)
{
    // One check covers every field read below, the last of which ends at offset 14; a short input
    // gives nullopt, never a partial header.
    if (!in.has(offset, Bytes))
        return std::nullopt;
    BmpFileHeader h;
    // The two type bytes are kept as they are; nothing here checks that they spell "BM".
    h.bfType = {char(in.u8(offset)), char(in.u8(offset + 1))};
    h.bfSize = in.i32(offset + 2);
    h.bfReserved1 = in.u16(offset + 6);
    h.bfReserved2 = in.u16(offset + 8);
    h.bfOffBits = in.i32(offset + 10);
    return h;
}

void BmpFileHeader::Write(ByteWriter& out) const
{
    out.tag(std::string_view(bfType.data(), bfType.size()));
    out.i32(bfSize);
    out.u16(bfReserved1);
    out.u16(bfReserved2);
    out.i32(bfOffBits);
}

std::optional<BmpInfoHeader> BmpInfoHeader::Read(const ByteReader& in, std::uint64_t offset)
{
    // As above, the last field, at offset 36, ends exactly at the 40 checked bytes.
    if (!in.has(offset, Bytes))
        return std::nullopt;
    BmpInfoHeader h;
    h.biSize = in.i32(offset);
    h.biWidth = in.i32(offset + 4);
    h.biHeight = in.i32(offset + 8);
    h.biPlanes = in.u16(offset + 12);
    h.biBitCount = in.u16(offset + 14);
    h.biCompression = in.i32(offset + 16);
    h.biSizeImage = in.i32(offset + 20);
    h.biXPelsPerMeter = in.i32(offset + 24);
    h.biYPelsPerMeter = in.i32(offset + 28);
    h.biClrUsed = in.i32(offset + 32);
    h.biClrImportant = in.i32(offset + 36);
    return h;
}

void BmpInfoHeader::Write(ByteWriter& out) const
{
    // Order and widths mirror Read: nine 4-byte and two 2-byte fields make 40 bytes, so a written
    // header reads back equal.
    out.i32(biSize);
    out.i32(biWidth);
    out.i32(biHeight);
    out.u16(biPlanes);
    out.u16(biBitCount);
    out.i32(biCompression);
    out.i32(biSizeImage);
    out.i32(biXPelsPerMeter);
    out.i32(biYPelsPerMeter);
    out.i32(biClrUsed);
    out.i32(biClrImportant);
}

void WriteBmpPalette(ByteWriter& out, const BmpPalette& palette)
{
    // Each entry is four bytes, so the 256 entries fill the 1024 BmpPaletteBytes.
    for (const auto& e : palette) {
        out.u8(e.Blue);
        out.u8(e.Green);
        out.u8(e.Red);
        out.u8(e.Reserved);
    }
}

void AppendRowsReversed(std::vector<ByteSpan>& pieces, ByteSpan rows, std::int32_t width, std::int32_t height,
                        std::int32_t rowsTotal, FormatCallbacks& callbacks)
{
    const std::size_t stride = std::size_t(RowStride(width));
    callbacks.ReportRowProgress(0, rowsTotal);
    for (std::int32_t r = 1; r <= height; ++r) {
        // Row r is taken from offset (height - r) * stride, so with height 3 the spans come from
        // rows 2, 1 and 0; r never exceeds height, so the offset is never negative.
        pieces.push_back(rows.subspan(std::size_t(height - r) * stride, stride));
        callbacks.ReportRowProgress(r, rowsTotal);
    }
}

Status WriteImageAsBitmap(const PbmpHeader& header, const FileBytes& input, std::span<const std::uint8_t> rows,
                          std::optional<std::int32_t> PaletteId, const std::string& outPath, FolderView& palettes,
                          std::int32_t rowsTotal, const std::string& context, FormatCallbacks& callbacks)
{
    auto palette = LookUpPalette(PaletteId, palettes, context, callbacks);
    if (!palette)
        return palette.failure();
    // From here on, a shortage of memory is the output's, its progress calls too.
    return WithinMemoryToWrite(outPath, [&]() -> Status {
        BmpFileHeader file;
        // The head is always 1078 bytes, so DataSize 4096 gives bfSize 5174; bfOffBits and the
        // unset info fields keep their defaults.
        file.bfSize = header.DataSize + std::int32_t(BitmapRowsOffset);
        BmpInfoHeader info;
        info.biWidth = header.Width;
        info.biHeight = header.Height;
        info.biSizeImage = header.DataSize;
        std::vector<std::uint8_t> head;
        head.reserve(BitmapRowsOffset);
        ByteWriter out(head);
        file.Write(out);
        info.Write(out);
        WriteBmpPalette(out, *palette);

        // The file is the head, then the rows bottom row first.
        std::vector<ByteSpan> pieces;
        pieces.reserve(std::size_t(header.Height) + 1);
        pieces.push_back(head);
        AppendRowsReversed(pieces, rows, header.Width, header.Height, rowsTotal, callbacks);
        return WriteFileReplacing(outPath, pieces, &input);
    });
}

} // namespace kestrava
