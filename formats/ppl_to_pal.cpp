// ExtractPplPalettes: every palette of a palette list to its own numbered palette file.
#include "conversions.h"
#include "file_io.h"
#include "messages.h"
#include "palette.h"
#include "ppl.h"
#include "tagged_input.h"

#include <optional>
#include <utility>

namespace kestrava {

namespace {

// The palette file whose header and flags bytes every written palette takes.
Result<RiffPalette> ReadTemplate(const std::string& InPath, const std::string& PaletteTemplatePath)
{
    auto templateBytes = ReadFileBytes(PaletteTemplatePath, 0, RiffPalette::Bytes);
    if (!templateBytes)
        return templateBytes.failure();
    auto palette = RiffPalette::Read(ByteReader(*templateBytes));
    if (!palette)
        return Failure{messages::Explain(
            messages::ExtractPalettesContext(InPath),
            messages::TemplateTooShort(PaletteTemplatePath, templateBytes->size(), RiffPalette::Bytes))};
    return *palette;
}

// The list's palette count, when the list has a header and the count is one the tools make.
Result<std::int32_t> ReadPaletteCount(const std::string& InPath, const ByteReader& in)
{
    const std::string context = messages::ExtractPalettesContext(InPath);
    auto header = PplHeader::Read(in, 0);
    if (!header)
        return Failure{messages::Explain(context, messages::ShorterThanHeader(in.size(), PplHeader::Bytes))};
    const std::int32_t count = header->PaletteCount;
    if (count < SmallestPaletteCount || count > LargestPaletteCount)
        return Failure{messages::Explain(
            context, messages::PaletteCountOutOfRange(count, SmallestPaletteCount, LargestPaletteCount))};
    return count;
}

// Writes the palettes one by one into `OutFolder`, counting them in `written`.
Status WritePalettes(const std::string& InPath, const FileBytes& input, std::int32_t count, RiffPalette palette,
                     const std::string& OutFolder, std::int32_t& written, FormatCallbacks& callbacks)
{
    const ByteReader in(input);
    // Read once for the whole list, and kept up to date with what this call writes.
    FolderView outFolder(OutFolder);
    std::optional<std::string> placed; // the last palette file put in place, as it is named on disk
    for (std::int32_t i = 1; i <= count; ++i) {
        auto next = [&]() -> Status {
            auto list = PplPalette::Read(in, PplHeader::Bytes + std::uint64_t(i - 1) * PplPalette::Bytes);
            if (!list)
                return Failure{messages::Explain(messages::ExtractPaletteContext(InPath, i, count),
                                                 messages::PalettesMissing(count, i - 1))};
            // Every entry's colour is set, so nothing of one palette reaches the next one's file;
            // the flags bytes stay the template's.
            for (std::size_t k = 0; k < palette.Data.Entries.size(); ++k) {
                PalEntry& e = palette.Data.Entries[k];
                e.Red = list->Entries[k].Red;
                e.Green = list->Entries[k].Green;
                e.Blue = list->Entries[k].Blue;
            }
            const std::string name = PaletteNameText(list->PaletteId) + ".pal";
            return WithinMemoryToWrite(OutFolder + name, [&]() -> Status {
                // An existing file is the one the lookup would find, whatever the letter case of its name.
                auto existing = outFolder.Find(name);
                if (existing && !callbacks.ConfirmReplace(messages::ReplacePalette))
                    return Done{};
                const std::string path = existing.value_or(OutFolder + name);
                std::vector<std::uint8_t> bytes;
                bytes.reserve(PaletteFileBytes);
                ByteWriter out(bytes);
                palette.Write(out);
                out.i32(list->PaletteId);
                if (!existing) {
                    // Only where the name is still free: another run may have written it since.
                    auto made = WriteFileIfAbsent(path, bytes, &input);
                    if (!made)
                        return made.failure();
                    if (!*made) {
                        outFolder.Add(name);
                        if (!callbacks.ConfirmReplace(messages::ReplacePalette))
                            return Done{};
                        existing = path;
                    }
                }
                if (existing) {
                    if (auto replaced = WriteFileReplacing(path, bytes, &input); !replaced)
                        return replaced;
                }
                ++written; // as soon as it is in place, whatever comes after
                return WithinMemoryAfter(path, [&] {
                    placed = path;
                    if (!existing)
                        outFolder.Add(name);
                    return Status(Done{});
                });
            });
        };
        std::optional<std::string> previous = std::exchange(placed, std::nullopt);
        auto done = previous ? WithinMemoryAfter(*previous, next) : next();
        if (!done)
            return done;
        if (!placed) // none written this time: the one before is still the last
            placed = std::move(previous);
    }
    return Done{};
}

Status Extract(const std::string& InPath, const std::string& OutFolder, const std::string& PaletteTemplatePath,
               std::int32_t& written, FormatCallbacks& callbacks)
{
    auto palette = ReadTemplate(InPath, PaletteTemplatePath);
    if (!palette)
        return palette.failure();
    auto input = ReadFileBytes(InPath);
    if (!input)
        return input.failure();
    auto count = CheckedAgainst(*input, ReadPaletteCount(InPath, ByteReader(*input)));
    if (!count)
        return count.failure();
    auto done = CheckedAgainst(*input, WritePalettes(InPath, *input, *count, *palette, OutFolder, written, callbacks));
    // Palettes that the user chose not to replace were read too.
    if (done)
        return input->Whole();
    return done;
}

} // namespace

Status ExtractPplPalettes(const std::string& InPath, const std::string& OutFolder,
                          const std::string& PaletteTemplatePath, FormatCallbacks& callbacks)
{
    std::int32_t written = 0;
    // The palettes before a damaged one are kept, and the count says how many were written.
    auto extracted = Shown(
        WithinMemory(InPath, [&] { return Extract(InPath, OutFolder, PaletteTemplatePath, written, callbacks); }),
        callbacks);
    TellWithinMemory(callbacks, [written] { return std::to_string(written) + messages::PplCountSuffix; });
    return extracted;
}

} // namespace kestrava
