// ConvertPbmpToBmp: one Rorazor Erivud to one 8-bit bitmap.
#include "bitmap.h"
#include "conversions.h"
#include "file_io.h"
#include "messages.h"
#include "pbmp.h"
#include "tagged_input.h"

namespace kestrava {

std::optional<BitmapSize> ConvertPbmpToBmp(const std::string& InPath, const std::string& OutPath,
                                           const std::string& PaletteFolder, FormatCallbacks& callbacks)
{
    callbacks.ResetRowProgress();
    auto input = ReadTaggedInput(InPath, TagText(PbmpTag), messages::NotPbmp, callbacks);
    if (!input)
        return std::nullopt;
    const ByteReader in(*input);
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

    FolderView palettes(PaletteFolder);
    auto written = WriteImageAsBitmap(*header, in.bytes(PbmpHeader::Bytes, rowsBytes), tail->PaletteId, OutPath,
                                      palettes, header->Height, context, callbacks);
    if (!written) {
        callbacks.ShowMessage(written.error());
        return std::nullopt;
    }
    return BitmapSize{header->Width, header->Height};
}

} // namespace kestrava
