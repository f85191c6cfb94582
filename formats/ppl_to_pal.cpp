// ExtractPplPalettes: every palette of a palette list to its own numbered palette file.
#include "conversions.h"
#include "file_io.h"
#include "messages.h"
#include "palette.h"
#include "ppl.h"

namespace kestrava {

void ExtractPplPalettes(const std::string& InPath, const std::string& OutFolder,
                        const std::string& PaletteTemplatePath, FormatCallbacks& callbacks)
{
    std::int32_t written = 0;
    auto extract = [&]() -> std::optional<std::string> {
        const std::string context = messages::ExtractPalettesContext(InPath);
        auto templateBytes = ReadFileRange(PaletteTemplatePath, 0, RiffPalette::Bytes);
        if (!templateBytes)
            return templateBytes.error();
        auto palette = RiffPalette::Read(ByteReader(*templateBytes));
        if (!palette)
            return messages::Explain(
                context, messages::TemplateTooShort(PaletteTemplatePath, templateBytes->size(), RiffPalette::Bytes));

        auto input = ReadFileBytes(InPath);
        if (!input)
            return input.error();
        const ByteReader in(*input);
        auto header = PplHeader::Read(in, 0);
        if (!header)
            return messages::Explain(context, messages::ShorterThanHeader(in.size(), PplHeader::Bytes));
        const std::int32_t count = header->PaletteCount;
        if (count < SmallestPaletteCount || count > LargestPaletteCount)
            return messages::Explain(context,
                                     messages::PaletteCountOutOfRange(count, SmallestPaletteCount, LargestPaletteCount));

        // Read once for the whole list, and kept up to date with what this call writes.
        FolderView outFolder(OutFolder);

        for (std::int32_t i = 1; i <= count; ++i) {
            auto list = PplPalette::Read(in, PplHeader::Bytes + std::uint64_t(i - 1) * PplPalette::Bytes);
            if (!list)
                return messages::Explain(messages::ExtractPaletteContext(InPath, i, count),
                                         messages::PalettesMissing(count, i - 1));
            // Every entry's colour is set, so nothing of one palette reaches the next one's file;
            // the flags bytes stay the template's.
            for (std::size_t k = 0; k < palette->Data.Entries.size(); ++k) {
                PalEntry& e = palette->Data.Entries[k];
                e.Red = list->Entries[k].Red;
                e.Green = list->Entries[k].Green;
                e.Blue = list->Entries[k].Blue;
            }
            const std::string name = PaletteNameText(list->PaletteId) + ".pal";
            // An existing file is the one the lookup would find, whatever the letter case of its name.
            auto existing = outFolder.Find(name);
            if (existing && !callbacks.ConfirmReplace(messages::ReplacePalette))
                continue;
            std::vector<std::uint8_t> bytes;
            bytes.reserve(PaletteFileBytes);
            ByteWriter out(bytes);
            palette->Write(out);
            out.i32(list->PaletteId);
            if (auto done = WriteFileReplacing(existing.value_or(OutFolder + name), bytes); !done)
                return done.error();
            if (!existing)
                outFolder.Add(name);
            ++written;
        }
        return std::nullopt;
    };
    // The palettes before a damaged one are kept, and the count says how many were written.
    if (auto problem = extract())
        callbacks.ShowMessage(*problem);
    callbacks.ShowMessage(std::to_string(written) + messages::PplCountSuffix);
}

} // namespace kestrava
