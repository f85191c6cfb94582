#pragma once

// The records of a volume archive ("*.VOL"). All numbers are signed 32-bit
// little-endian; offsets count from the start of the file.

#include "byte_reader.h"
#include "tag.h"

#include <cstdint>
#include <optional>

namespace kestrava {

inline constexpr Tag VolTag = MakeTag("PVOL");

// A volume without the "PVOL" tag has its directory this much past DirOffset.
inline constexpr std::int64_t OtherTagDirectoryShift = 16;

// A member's bytes follow an 8-byte record head at its DataOffset that nothing reads.
inline constexpr std::int64_t MemberRecordHeadBytes = 8;

// VolTagHeader, 8 bytes: the file header (at 0), the names-block header (at
// the directory base D) and the index-block header (after the names).
//   off width field
//    0    4  Tag    4 single-byte characters; only the file header's is tested
//    4    4  Value  DirOffset, NamesSize or IndexSize by its place
struct VolTagHeader {
    static constexpr std::uint64_t Bytes = 8;

    Tag HeaderTag{};
    std::int32_t Value = 0;

    static std::optional<VolTagHeader> Read(const ByteReader& in, std::uint64_t offset)
    {
        if (!in.has(offset, Bytes))
            return std::nullopt;
        return VolTagHeader{ReadTag(in, offset), in.i32(offset + 4)};
    }
};

// VolIndexEntry, 17 bytes, packed one after another from the index-block
// header's end:
//   off width field
//    0    4  LeadValue    read, not interpreted
//    4    4  NameOffset   from the start of the names block
//    8    4  DataOffset   absolute offset of the member's record head
//   12    4  Size         member bytes
//   16    1  Compression  0 = stored, anything else = compressed
struct VolIndexEntry {
    static constexpr std::uint64_t Bytes = 17;

    std::int32_t LeadValue = 0;
    std::int32_t NameOffset = 0;
    std::int32_t DataOffset = 0;
    std::int32_t Size = 0;
    std::uint8_t Compression = 0;

    static std::optional<VolIndexEntry> Read(const ByteReader& in, std::uint64_t offset)
    {
        if (!in.has(offset, Bytes))
            return std::nullopt;
        return VolIndexEntry{in.i32(offset), in.i32(offset + 4), in.i32(offset + 8), in.i32(offset + 12),
                             in.u8(offset + 16)};
    }
};

} // namespace kestrava
