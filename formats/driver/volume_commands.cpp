#include "volume_commands.h"

#include "file_io.h"
#include "messages.h"
#include "shown_name.h"
#include "volume.h"

#include <charconv>
#include <iostream>
#include <optional>

namespace kestrava {

namespace {

// Names and paths in the message come from the volume and the command line.
int Fail(const std::string& message)
{
    std::cerr << ShownName(message) << '\n';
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

} // namespace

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
        std::cout << ShownName(entry.Name) << '\n';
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
    const auto isTheVolume = [&] { return SameFile(OutPath, VolPath); };
    if (isTheVolume())
        return Fail(messages::CannotWrite(OutPath, messages::IsTheVolumeRead()));
    const VolDirectoryEntry& entry = (*directory)[*index];
    auto bytes = ReadVolMemberBytes(VolPath, entry);
    if (!bytes)
        return Fail(bytes.error());
    // Again while the volume is open: a name such as /dev/fd/3 may lead to it now.
    if (isTheVolume())
        return Fail(messages::CannotWrite(OutPath, messages::IsTheVolumeRead()));
    auto written = WriteFileReplacing(OutPath, *bytes, &*bytes);
    if (!written)
        return Fail(written.error());
    return 0;
}

} // namespace kestrava
