// ConvertBmpToPbmp: one 8-bit bitmap to one Rorazor Erivud skin.
#include "bitmap.h"
#include "conversions.h"
#include "file_io.h"
#include "messages.h"
#include "pbmp.h"
#include "tagged_input.h"

#include <limits>

namespace kestrava {

namespace {

Status ConvertBitmap(const std::string& InPath, const FileBytes& input, const std::string& OutPath,
                     const std::string& PaletteChoice, const std::string& AttributeOption, FormatCallbacks& callbacks)
{
    const ByteReader in(input);
    const std::string context = messages::ConvertContext(InPath);
    auto refuse = [&](const std::string& problem) { return Failure{messages::Explain(context, problem)}; };
    // The palette is read with the headers, though it is not used.
    const auto file = BmpFileHeader::Read(in, 0);
    const auto info = BmpInfoHeader::Read(in, BmpFileHeader::Bytes);
    if (!file || !info || in.size() < BitmapRowsOffset)
        return refuse(messages::ShorterThanBitmapHead(in.size(), BitmapRowsOffset));
    // Any other kind of bitmap would be taken byte for byte as colour indices: a skin of garbage.
    if (info->biBitCount != SkinBitCount)
        return refuse(messages::NotEightBitBitmap(info->biBitCount));
    if (info->biCompression != Uncompressed)
        return refuse(messages::CompressedBitmap(info->biCompression));
    if (info->biHeight < 0)
        return refuse(messages::TopDownBitmap(info->biHeight));

    PbmpHeader header;
    header.Width = info->biWidth;
    header.Height = info->biHeight;
    header.AttributeFlags = AttributeFlagsForOption(AttributeOption);
    // Both size fields come from bfSize unchanged, never counted from the rows.
    if (file->bfSize < std::numeric_limits<std::int32_t>::min() + std::int32_t(BitmapRowsOffset))
        return refuse(messages::BitmapSizeTooSmall(file->bfSize));
    header.DataSize = file->bfSize - std::int32_t(BitmapRowsOffset);
    header.Size = header.DataSize + PbmpSizeOverDataSize; // the bitmap's bfSize - 1046
    if (auto problem = ImageHeadProblem(header))
        return refuse(*problem);
    const std::uint64_t rowsBytes = RowsBytes(header);
    if (in.size() < BitmapRowsOffset + rowsBytes)
        return refuse(messages::ShorterThanBitmapRows(in.size(), BitmapRowsOffset + rowsBytes));
    // From here on, a shortage of memory is the output's, its progress calls too.
    return WithinMemoryToWrite(OutPath, [&]() -> Status {
        PbmpTail tail;
        tail.PaletteId = PaletteIdForChoice(PaletteChoice);

        std::vector<std::uint8_t> head;
        ByteWriter headOut(head);
        header.Write(headOut);
        std::vector<std::uint8_t> end;
        ByteWriter endOut(end);
        tail.Write(endOut);

        // The file is the head, the rows top row first, and the tail.
        std::vector<ByteSpan> pieces;
        pieces.reserve(std::size_t(header.Height) + 2);
        pieces.push_back(head);
        AppendRowsReversed(pieces, in.bytes(BitmapRowsOffset, rowsBytes), header.Width, header.Height, header.Height,
                           callbacks);
        pieces.push_back(end);
        return WriteFileReplacing(OutPath, pieces, &input);
    });
}

Status Convert(const std::string& InPath, const std::string& OutPath, const std::string& PaletteChoice,
               const std::string& AttributeOption, FormatCallbacks& callbacks)
{
    auto input = ReadTaggedInput(InPath, "BM", messages::NotBitmap);
    if (!input)
        return input.failure();
    return CheckedAgainst(*input, ConvertBitmap(InPath, *input, OutPath, PaletteChoice, AttributeOption, callbacks));
}

} // namespace

Status ConvertBmpToPbmp(const std::string& InPath, const std::string& OutPath, const std::string& PaletteChoice,
                        const std::string& AttributeOption, FormatCallbacks& callbacks)
{
    callbacks.ResetRowProgress();
    return Shown(
        WithinMemory(InPath, [&] { return Convert(InPath, OutPath, PaletteChoice, AttributeOption, callbacks); }),
        callbacks);
}

} // namespace kestrava
