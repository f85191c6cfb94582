// ConvertPbmpToBmp: one Rorazor Erivud to one 8-bit bitmap.
#include "bitmap.h"
#include "conversions.h"
#include "file_io.h"
#include "messages.h"
#include "pbmp.h"

namespace kestrava {

std::optional<BitmapSize> ConvertPbmpToBmp(const std::string& InPath, const std::string& OutPath,
                                           const std::string& PaletteFolder, FormatCallbacks& callbacks)
{
    callbacks.ResetRowProgress();
    // Read whole before anything is written, so OutPath may name the input itself.
    auto input = ReadWholeFile(InPath);
    if (!input) {
        callbacks.ShowMessage(input.error());
        return std::nullopt;
    }
    const ByteReader in(*input);
    if (!in.tag_is(0, TagText(PbmpTag))) {
        callbacks.ShowMessage(messages::NotPbmp);
        return std::nullopt;
    }
    const std::string context = messages::ConvertContext(InPath);
    auto header = PbmpHeader::Read(in, 0);
    if (!header) {
        callbacks.ShowMessage(messages::Explain(context, messages::ShorterThanHeader(in.size(), PbmpHeader::Bytes)));
        return std::nullopt;
    }
    if (auto problem = ImageHeadProblem(*header)) {
        callbacks.ShowMessage(messages::Explain(context, *problem));
        return std::nullopt;
    }
    const std::uint64_t rowsBytes = RowsBytes(*header);
    const std::uint64_t needed = PbmpHeader::Bytes + rowsBytes + PbmpTail::Bytes;
    if (in.size() < needed) {
        callbacks.ShowMessage(messages::Explain(context, messages::ShorterThanImage(in.size(), needed)));
        return std::nullopt;
    }
    // The tail is the file's last 24 bytes, whatever lies between it and the rows.
    const auto tail = PbmpTail::Read(in, in.size() - PbmpTail::Bytes);

    auto written = WriteImageAsBitmap(*header, in.bytes(PbmpHeader::Bytes, rowsBytes), tail->PaletteId, OutPath,
                                      PaletteFolder, header->Height, context, callbacks);
    if (!written) {
        callbacks.ShowMessage(written.error());
        return std::nullopt;
    }
    return BitmapSize{header->Width, header->Height};
}

} // namespace kestrava
