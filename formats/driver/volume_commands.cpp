#include "volume_commands.h"

#include "file_io.h"
#include "messages.h"
#include "volume.h"

#include <charconv>
#include <iostream>
#include <optional>

namespace kestrava {

namespace {

int Fail(const std::string& message)
{
    std::cerr << message << '\n';
    return 1;
}

// A decimal entry number from 0, digits only.
std::optional<std::size_t> ParseIndex(const std::string& text)
{
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::string ListedName(std::string_view name)
{
    static constexpr char Digits[] = "0123456789abcdef";
    auto escaped = [](unsigned char byte) { return std::string{'\\', 'x', Digits[byte >> 4], Digits[byte & 15]}; };
    std::string shown;
    shown.reserve(name.size());
    for (std::size_t k = 0; k < name.size(); ++k) {
        const auto byte = static_cast<unsigned char>(name[k]);
        const bool control = byte < 0x20 || byte == 0x7F;
        // A folder separator stands for itself, unless what follows it would read as an escape.
        const bool ambiguous = byte == '\\' && k + 3 < name.size() && name[k + 1] == 'x' &&
                               IsHexDigit(name[k + 2]) && IsHexDigit(name[k + 3]);
        if (control || ambiguous)
            shown += escaped(byte);
        else
            shown += name[k];
    }
    return shown;
}

int RunVolList(const std::string& VolPath)
{
    auto directory = ReadVolDirectory(VolPath);
    if (!directory)
        return Fail(directory.error());
    // Line by line as it goes; the stream's buffer keeps the writes few.
    for (const auto& entry : *directory) {
        for (std::int32_t field : {entry.LeadValue, entry.NameOffset, entry.DataOffset, entry.Size,
                                   std::int32_t(entry.Compression)})
            std::cout << field << '\t';
        std::cout << ListedName(entry.Name) << '\n';
        if (!std::cout)
            break;
    }
    std::cout.flush();
    return std::cout ? 0 : Fail("Cannot write the listing of \"" + VolPath + "\" to standard output.");
}

int RunVolRead(const std::string& VolPath, const std::string& Index, const std::string& OutPath)
{
    auto directory = ReadVolDirectory(VolPath);
    if (!directory)
        return Fail(directory.error());
    auto index = ParseIndex(Index);
    if (!index)
        return Fail("\"" + Index + "\" is not an entry number: give a whole number from 0.");
    if (*index >= directory->size()) {
        const std::size_t count = directory->size();
        return Fail("The volume \"" + VolPath + "\" has no entry " + Index + ": " +
                    (count == 0   ? std::string("it has no entries.")
                     : count == 1 ? std::string("it has 1 entry, numbered 0.")
                                  : "it has " + std::to_string(count) + " entries, numbered from 0."));
    }
    // Written whole and renamed, the member would take the volume's place.
    if (SameFile(OutPath, VolPath))
        return Fail(messages::CannotWrite(OutPath, messages::IsTheVolumeRead()));
    const VolDirectoryEntry& entry = (*directory)[*index];
    auto bytes = ReadVolMemberBytes(VolPath, entry);
    if (!bytes)
        return Fail(bytes.error());
    auto written = WriteFileReplacing(OutPath, *bytes, &*bytes);
    if (!written)
        return Fail(written.error());
    return 0;
}

} // namespace kestrava
