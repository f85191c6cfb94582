#pragma once

#include "file_io.h"
#include "result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrava {

// One member of a volume, with the fields of its index entry as stored.
struct VolDirectoryEntry {
    std::string Name; // names-block text up to the first NUL; may hold "\" between folders
    std::int32_t LeadValue = 0;
    std::int32_t NameOffset = 0; // from the start of the names block
    std::int32_t DataOffset = 0; // absolute; the member's bytes begin 8 bytes further on
    std::int32_t Size = 0;
    std::uint8_t Compression = 0; // 0 = stored
    friend bool operator==(const VolDirectoryEntry&, const VolDirectoryEntry&) = default;
};

// A volume's entries in index order; a plain value that holds no open file.
using VolDirectory = std::vector<VolDirectoryEntry>;

// The directory of the volume at `VolPath`. A damaged volume gives a failure
// that names it and says what is wrong, and no entries at all.
Result<VolDirectory> ReadVolDirectory(const std::string& VolPath);

// The bytes of a stored member, exactly `Entry.Size` of them, read in one piece.
// A compressed entry, or one whose bytes do not lie inside the file, is refused.
Result<std::vector<std::uint8_t>> ReadVolMember(const std::string& VolPath, const VolDirectoryEntry& Entry);

// The same bytes, for a caller that writes them out whole: not filled with
// zeros first, and a large member is mapped rather than copied.
Result<FileBytes> ReadVolMemberBytes(const std::string& VolPath, const VolDirectoryEntry& Entry);

} // namespace kestrava
