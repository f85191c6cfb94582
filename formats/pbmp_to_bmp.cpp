// ConvertPbmpToBmp: one Rorazor Erivud to one 8-bit bitmap.
#include "bitmap.h"
#include "conversions.h"
#include "file_io.h"
#include "messages.h"
#include "pbmp.h"
#include "tagged_input.h"

namespace kestrava {

namespace {

// Checks the head, then requires the head, the rows and a whole tail to fit in the file; for
// example, width 5 and height 3 give a stride of 8, 24 row bytes and 92 bytes needed.
Result<BitmapSize> ConvertImage(const std::string& InPath, const FileBytes& input, const std::string& OutPath,
                                const std::string& PaletteFolder, FormatCallbacks& callbacks)
{
    const ByteReader in(input);
    const std::string context = messages::ConvertContext(InPath);
    auto header = PbmpHeader::Read(in, 0);
    if (!header)
        return Failure{messages::Explain(context, messages::ShorterThanHeader(in.size(), PbmpHeader::Bytes))};
    if (auto problem = ImageHeadProblem(*header))
        return Failure{messages::Explain(context, *problem)};
    const std::uint64_t rowsBytes = RowsBytes(*header);
    const std::uint64_t needed = PbmpHeader::Bytes + rowsBytes + PbmpTail::Bytes;
    if (in.size() < needed)
        return Failure{messages::Explain(context, messages::ShorterThanImage(in.size(), needed))};
    // The tail is the file's last 24 bytes, whatever lies between it and the rows.
    const auto tail = PbmpTail::Read(in, in.size() - PbmpTail::Bytes);

    FolderView palettes(PaletteFolder);
    // The size check above guarantees at least 24 bytes, so the tail read from the end cannot come
    // back empty, and tail is used untested.
    auto written = WriteImageAsBitmap(*header, input, in.bytes(PbmpHeader::Bytes, rowsBytes), tail->PaletteId,
                                      OutPath, palettes, header->Height, context, callbacks);
    if (!written)
        return written.failure();
    // The reported width and height are the head's, already within ImageHeadProblem's ranges.
    return BitmapSize{header->Width, header->Height};
}

Result<BitmapSize> Convert(const std::string& InPath, const std::string& OutPath, const std::string& PaletteFolder,
                           FormatCallbacks& callbacks)
{
    // Input without the "PBMP" tag at offset 0 is refused with the NotPbmp message before any head
    // is read.
    auto input = ReadTaggedInput(InPath, TagText(PbmpTag), messages::NotPbmp);
    if (!input)
        return input.failure();
    return CheckedAgainst(*input, ConvertImage(InPath, *input, OutPath, PaletteFolder, callbacks));
}

} // namespace

Result<BitmapSize> ConvertPbmpToBmp(const std::string& InPath, const std::string& OutPath,
                                    const std::string& PaletteFolder, FormatCallbacks& callbacks)
{
    // Row progress starts from zero for each conversion, before the input is read.
    callbacks.ResetRowProgress();
    return Shown(WithinMemory(InPath, [&] { return Convert(InPath, OutPath, PaletteFolder, callbacks); }), callbacks);
}

} // namespace kestrava
