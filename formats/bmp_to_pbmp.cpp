// ConvertBmpToPbmp: one 8-bit bitmap to one Rorazor Erivud skin.
#include "bitmap.h"
#include "conversions.h"
#include "file_io.h"
#include "messages.h"
#include "pbmp.h"

#include <limits>

namespace kestrava {

void ConvertBmpToPbmp(const std::string& InPath, const std::string& OutPath, const std::string& PaletteChoice,
                      const std::string& AttributeOption, FormatCallbacks& callbacks)
{
    callbacks.ResetRowProgress();
    // Read whole before anything is written, so OutPath may name the input itself.
    auto input = ReadWholeFile(InPath);
    if (!input) {
        callbacks.ShowMessage(input.error());
        return;
    }
    const ByteReader in(*input);
    if (!in.tag_is(0, "BM")) {
        callbacks.ShowMessage(messages::NotBitmap);
        return;
    }
    const std::string context = messages::ConvertContext(InPath);
    const auto file = BmpFileHeader::Read(in, 0);
    const auto info = BmpInfoHeader::Read(in, BmpFileHeader::Bytes);
    if (!file || !info || in.size() < BitmapRowsOffset) {
        // The palette is read with the headers, though it is not used.
        callbacks.ShowMessage(messages::Explain(context, messages::ShorterThanBitmapHead(in.size())));
        return;
    }

    PbmpHeader header;
    header.Width = info->biWidth;
    header.Height = info->biHeight;
    header.AttributeFlags = AttributeFlagsForOption(AttributeOption);
    // Both size fields come from bfSize unchanged, never counted from the rows.
    if (file->bfSize < std::numeric_limits<std::int32_t>::min() + std::int32_t(BitmapRowsOffset)) {
        callbacks.ShowMessage(messages::Explain(context, messages::BitmapSizeTooSmall(file->bfSize)));
        return;
    }
    header.Size = file->bfSize - 1046;
    header.DataSize = file->bfSize - std::int32_t(BitmapRowsOffset);
    if (auto problem = ImageHeadProblem(header)) {
        callbacks.ShowMessage(messages::Explain(context, *problem));
        return;
    }
    const std::uint64_t rowsBytes = RowsBytes(header);
    if (in.size() < BitmapRowsOffset + rowsBytes) {
        callbacks.ShowMessage(messages::Explain(context, messages::ShorterThanBitmapRows(in.size(), BitmapRowsOffset + rowsBytes)));
        return;
    }
    PbmpTail tail;
    tail.PaletteId = PaletteIdForChoice(PaletteChoice);

    const auto rows = in.bytes(BitmapRowsOffset, rowsBytes);
    const std::size_t stride = std::size_t(RowStride(header.Width));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(PbmpHeader::Bytes + rowsBytes + PbmpTail::Bytes);
    ByteWriter out(bytes);
    header.Write(out);
    callbacks.ReportRowProgress(0, header.Height);
    // The bitmap stores its bottom row first, the PBMP its top row first.
    for (std::int32_t k = 1; k <= header.Height; ++k) {
        out.bytes(rows.subspan(std::size_t(header.Height - k) * stride, stride));
        callbacks.ReportRowProgress(k, header.Height);
    }
    tail.Write(out);
    if (auto written = WriteFileReplacing(OutPath, bytes); !written)
        callbacks.ShowMessage(written.error());
}

} // namespace kestrava
