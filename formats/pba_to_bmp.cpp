// ExtractPbaToBmp: every image of a Rorazor Erivud Array to its own numbered bitmap.
#include "bitmap.h"
#include "conversions.h"
#include "file_io.h"
#include "messages.h"
#include "pba.h"
#include "pbmp.h"
#include "tagged_input.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kestrava {

namespace {

// Where an image ends and what its tail says, or why it cannot be read.
struct ImageExtent {
    std::uint64_t rowsOffset = 0;
    std::uint64_t next = 0;                 // where the following image begins
    std::optional<std::int32_t> PaletteId; // none when the file ends after the "DETL" chunk
};

Result<ImageExtent> MeasureImage(const ByteReader& in, std::uint64_t at, const PbmpHeader& header,
                                 std::int32_t count, std::int32_t whole)
{
    ImageExtent e;
    e.rowsOffset = at + PbmpHeader::Bytes;
    const std::uint64_t tailOffset = e.rowsOffset + RowsBytes(header);
    if (!in.has(tailOffset, PbmpTail::DetailBytes))
        return Failure{messages::ImagesMissing(count, whole)};
    if (auto tail = PbmpTail::Read(in, tailOffset)) {
        bool paletteChunk = tail->PaletteTag == PaletteChunkTag;
        // Without "PiDX" the number is read where the next image's head lies, as the game's tools do.
        e.PaletteId = tail->PaletteId;
        e.next = tailOffset + (paletteChunk ? PbmpTail::Bytes : PbmpTail::DetailBytes);
        return e;
    }
    // The file ends within 24 bytes of the rows: whole only when it is the "DETL" chunk alone.
    if (in.tag_is(tailOffset + PbmpTail::DetailBytes, TagText(PaletteChunkTag)))
        return Failure{messages::ImagesMissing(count, whole)};
    e.next = tailOffset + PbmpTail::DetailBytes;
    return e;
}

// Writes the images one by one, counting them in `written`.
Status ExtractImages(const std::string& InPath, const FileBytes& input, const std::string& OutPrefix,
                     FolderView& palettes, std::int32_t& written, FormatCallbacks& callbacks)
{
    const ByteReader in(input);
    auto header = PbaHeader::Read(in, 0);
    if (!header)
        return Failure{messages::Explain(messages::ExtractImagesContext(InPath),
                                         messages::ShorterThanHeader(in.size(), PbaHeader::Bytes))};
    const std::int32_t count = header->ImageCount;
    if (count < 0)
        return Failure{messages::Explain(messages::ExtractImagesContext(InPath), messages::NegativeImageCount(count))};
    const auto entriesTotal =
        std::int32_t(std::min<std::int64_t>(std::int64_t(count) + 1, std::numeric_limits<std::int32_t>::max()));
    callbacks.ReportEntryProgress(0, entriesTotal);

    std::uint64_t at = PbaHeader::Bytes;
    std::string placed; // the last bitmap put in place
    for (std::int32_t image = 1; image <= count; ++image) {
        auto next = [&]() -> Status {
            callbacks.ResetRowProgress();
            const std::string context = messages::ExtractImageContext(InPath, image, count);
            auto head = PbmpHeader::Read(in, at);
            if (!head)
                return Failure{messages::Explain(context, messages::ImagesMissing(count, written))};
            if (auto problem = ImageHeadProblem(*head))
                return Failure{messages::Explain(context, *problem)};
            auto extent = MeasureImage(in, at, *head, count, written);
            if (!extent)
                return Failure{messages::Explain(context, extent.error())};

            std::string outPath = OutPrefix + std::to_string(written) + ".bmp";
            auto done = WriteImageAsBitmap(*head, input, in.bytes(extent->rowsOffset, RowsBytes(*head)),
                                           extent->PaletteId, outPath, palettes, head->Height + 1, context,
                                           callbacks);
            if (!done)
                return done;
            ++written; // as soon as it is in place, whatever comes after
            placed = std::move(outPath);
            at = extent->next;
            return WithinMemoryAfter(placed, [&] {
                callbacks.ReportEntryProgress(written, entriesTotal);
                return Status(Done{});
            });
        };
        const std::string previous = std::exchange(placed, std::string());
        auto done = previous.empty() ? next() : WithinMemoryAfter(previous, next);
        if (!done)
            return done;
    }
    return Done{};
}

} // namespace

Status ExtractPbaToBmp(const std::string& InPath, const std::string& OutPrefix, const std::string& PaletteFolder,
                       FormatCallbacks& callbacks)
{
    callbacks.ResetEntryProgress();
    callbacks.ResetRowProgress();
    auto input = ReadTaggedInput(InPath, TagText(PbaTag), messages::NotPba);
    if (!input)
        return Shown(Status(input.failure()), callbacks);
    FolderView palettes(PaletteFolder); // read once for all the images, when a look-up needs it
    std::int32_t written = 0;
    // The images before a damaged one are kept, and the count says how many there are.
    auto extracted = Shown(WithinMemory(InPath,
                                        [&] {
                                            return CheckedAgainst(*input, ExtractImages(InPath, *input, OutPrefix,
                                                                                        palettes, written, callbacks));
                                        }),
                           callbacks);
    TellWithinMemory(callbacks, [written] { return std::to_string(written) + messages::PbaCountSuffix; });
    return extracted;
}

} // namespace kestrava
