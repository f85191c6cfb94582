#include "volume.h"

#include "byte_reader.h"
#include "file_io.h"

#include <cstring>
#include <limits>
#include <optional>

namespace kestrava {

namespace {

// VolTagHeader, 8 bytes: the file header and the two block headers.
//   0  4  Tag    4 single-byte characters
//   4  4  value  DirOffset, NamesSize or IndexSize by its place
constexpr std::int64_t TagHeaderSize = 8;

// VolIndexEntry, 17 bytes, packed one after another:
//   0  4  LeadValue    not interpreted
//   4  4  NameOffset   from the start of the names block
//   8  4  DataOffset   absolute position of the member's data record
//  12  4  Size         member bytes
//  16  1  Compression  0 = stored
constexpr std::int64_t IndexEntrySize = 17;

// The member's bytes follow an 8-byte record head that nothing reads.
constexpr std::int64_t DataRecordHeadSize = 8;

// A volume without the "PVOL" tag has its directory 16 bytes past DirOffset.
constexpr std::int64_t OtherTagDirectoryShift = 16;

constexpr std::int64_t LargestPosition = std::numeric_limits<std::int32_t>::max();

// Every message of this file, so that they read alike.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string EntryText(std::size_t index)
{
    return "entry " + std::to_string(index);
}

std::string EntryText(std::size_t index, const std::string& name)
{
    return EntryText(index) + " (" + Quoted(name) + ")";
}

Failure Damaged(const std::string& VolPath, const std::string& problem)
{
    return Failure{"The volume " + Quoted(VolPath) + " is damaged: " + problem + "."};
}

std::string NegativeText(const std::string& field, std::int64_t value)
{
    return field + " is negative (" + std::to_string(value) + ")";
}

std::string BeyondEndText(const std::string& what, std::int64_t position, std::int64_t count, std::uint64_t fileSize)
{
    return "the file ends before " + what + " (" + std::to_string(count) + " bytes at offset " +
           std::to_string(position) + ", but the file has " + std::to_string(fileSize) + " bytes)";
}

std::string Beyond32BitsText(const std::string& what, std::int64_t position)
{
    return "the position of " + what + " (" + std::to_string(position) + ") does not fit in 32 bits";
}

std::string PartialIndexText(std::int64_t indexSize)
{
    return "its index size " + std::to_string(indexSize) + " is not a whole number of " +
           std::to_string(IndexEntrySize) + "-byte entries";
}

std::string NameEndsBeforeItBeginsText(std::size_t index, std::int64_t nameOffset, std::int64_t nameEnd, bool last)
{
    return "the name of " + EntryText(index) + " ends before it begins (its name offset is " +
           std::to_string(nameOffset) + (last ? ", the names size " : ", the next entry's name offset ") +
           std::to_string(nameEnd) + ")";
}

std::string NameOutsideBlockText(std::size_t index, std::int64_t nameOffset, std::int64_t length,
                                 std::int64_t namesSize)
{
    return "the name of " + EntryText(index) + " (" + std::to_string(length) + " bytes at name offset " +
           std::to_string(nameOffset) + ") lies outside the names block of " + std::to_string(namesSize) + " bytes";
}

Failure CompressedMember(const std::string& VolPath, const std::string& name)
{
    return Failure{"The member " + Quoted(name) + " of the volume " + Quoted(VolPath) +
                   " is compressed, and compressed members cannot be read."};
}

Failure ChangedWhileRead(const std::string& VolPath)
{
    return Failure{"Cannot read the volume " + Quoted(VolPath) + ": the file became shorter while it was read."};
}

// The problem with [position, position + count) when it is not inside the file or
// not reachable by a 32-bit position; nothing when the range is sound. `what`
// gives the range's description, made only when there is a problem to tell.
template <class Describe>
std::optional<std::string> RangeProblem(const Describe& what, std::int64_t position, std::int64_t count,
                                        std::uint64_t fileSize)
{
    if (position < 0 || position > LargestPosition)
        return Beyond32BitsText(what(), position);
    // Both terms are below 2^32 here, so the sum cannot wrap.
    if (std::uint64_t(position) + std::uint64_t(count) > fileSize)
        return BeyondEndText(what(), position, count, fileSize);
    return std::nullopt;
}

std::optional<std::string> RangeProblem(const char* what, std::int64_t position, std::int64_t count,
                                        std::uint64_t fileSize)
{
    return RangeProblem([what] { return std::string(what); }, position, count, fileSize);
}

// Exactly `count` bytes at `position`, which the caller has held against the file's size.
Result<std::vector<std::uint8_t>> ReadExactly(const std::string& VolPath, std::int64_t position, std::int64_t count)
{
    auto bytes = ReadFileRange(VolPath, std::uint64_t(position), std::uint64_t(count));
    if (bytes && bytes->size() != std::uint64_t(count))
        return ChangedWhileRead(VolPath);
    return bytes;
}

std::string TextUpToNul(std::span<const std::uint8_t> bytes)
{
    const void* nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    std::size_t length = nul ? std::size_t(static_cast<const std::uint8_t*>(nul) - bytes.data()) : bytes.size();
    return std::string(reinterpret_cast<const char*>(bytes.data()), length);
}

// The problem with a member's data range, or nothing.
template <class Describe>
std::optional<std::string> MemberProblem(const Describe& what, std::int32_t dataOffset, std::int32_t size,
                                         std::uint64_t fileSize)
{
    if (dataOffset < 0)
        return NegativeText("the data offset of " + what(), dataOffset);
    if (size < 0)
        return NegativeText("the size of " + what(), size);
    return RangeProblem([&] { return "the data of " + what(); }, std::int64_t(dataOffset) + DataRecordHeadSize, size,
                        fileSize);
}

} // namespace

Result<VolDirectory> ReadVolDirectory(const std::string& VolPath)
{
    auto fileSize = FileSize(VolPath);
    if (!fileSize)
        return Failure{fileSize.error()};
    const std::uint64_t size = *fileSize;
    auto damaged = [&](const std::string& problem) { return Damaged(VolPath, problem); };

    if (auto problem = RangeProblem("its header", 0, TagHeaderSize, size))
        return damaged(*problem);
    auto header = ReadExactly(VolPath, 0, TagHeaderSize);
    if (!header)
        return Failure{header.error()};
    ByteReader headerReader(*header);
    const std::int32_t dirOffset = headerReader.i32(4);
    if (dirOffset < 0)
        return damaged(NegativeText("its directory offset", dirOffset));
    const std::int64_t directory =
        std::int64_t(dirOffset) + (headerReader.tag_is(0, "PVOL") ? 0 : OtherTagDirectoryShift);

    if (auto problem = RangeProblem("the names-block header", directory, TagHeaderSize, size))
        return damaged(*problem);
    auto namesHeader = ReadExactly(VolPath, directory, TagHeaderSize);
    if (!namesHeader)
        return Failure{namesHeader.error()};
    const std::int32_t namesSize = ByteReader(*namesHeader).i32(4);
    if (namesSize < 0)
        return damaged(NegativeText("its names size", namesSize));
    const std::int64_t namesStart = directory + TagHeaderSize;
    if (auto problem = RangeProblem("the names block", namesStart, namesSize, size))
        return damaged(*problem);
    const std::int64_t indexHeader = namesStart + namesSize + namesSize % 2;
    if (auto problem = RangeProblem("the index-block header", indexHeader, TagHeaderSize, size))
        return damaged(*problem);

    // The names block, its pad byte and the index-block header in one read.
    auto namesAndIndexHeader = ReadExactly(VolPath, namesStart, indexHeader + TagHeaderSize - namesStart);
    if (!namesAndIndexHeader)
        return Failure{namesAndIndexHeader.error()};
    ByteReader names(std::span<const std::uint8_t>(*namesAndIndexHeader).first(std::size_t(namesSize)));
    const std::int32_t indexSize = ByteReader(*namesAndIndexHeader).i32(std::uint64_t(indexHeader - namesStart + 4));
    if (indexSize < 0)
        return damaged(NegativeText("its index size", indexSize));
    // A remainder means the index is not what its size says; listing the whole
    // entries could show a damaged volume as sound, or as empty.
    if (indexSize % IndexEntrySize != 0)
        return damaged(PartialIndexText(indexSize));
    const std::int64_t indexStart = indexHeader + TagHeaderSize;
    if (auto problem = RangeProblem("the index", indexStart, indexSize, size))
        return damaged(*problem);

    auto indexBytes = ReadExactly(VolPath, indexStart, indexSize);
    if (!indexBytes)
        return Failure{indexBytes.error()};
    ByteReader index(*indexBytes);
    const std::size_t count = std::size_t(indexSize / IndexEntrySize);
    auto nameOffsetOf = [&](std::size_t k) { return index.i32(k * IndexEntrySize + 4); };

    VolDirectory entries;
    entries.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint64_t at = k * IndexEntrySize;
        VolDirectoryEntry entry;
        entry.LeadValue = index.i32(at);
        entry.NameOffset = index.i32(at + 4);
        entry.DataOffset = index.i32(at + 8);
        entry.Size = index.i32(at + 12);
        entry.Compression = index.u8(at + 16);

        if (entry.NameOffset < 0)
            return damaged(NegativeText("the name offset of " + EntryText(k), entry.NameOffset));
        const bool last = k + 1 == count;
        const std::int64_t nameEnd = last ? namesSize : nameOffsetOf(k + 1);
        const std::int64_t nameLength = nameEnd - entry.NameOffset;
        if (nameLength < 0)
            return damaged(NameEndsBeforeItBeginsText(k, entry.NameOffset, nameEnd, last));
        if (!names.has(std::int64_t(entry.NameOffset), nameLength))
            return damaged(NameOutsideBlockText(k, entry.NameOffset, nameLength, namesSize));
        if (auto problem = RangeProblem([k] { return "the name of " + EntryText(k); }, namesStart + entry.NameOffset,
                                        nameLength, size))
            return damaged(*problem);
        entry.Name = TextUpToNul(names.bytes(std::uint64_t(entry.NameOffset), std::uint64_t(nameLength)));

        if (auto problem = MemberProblem([&] { return EntryText(k, entry.Name); }, entry.DataOffset, entry.Size, size))
            return damaged(*problem);
        entries.push_back(std::move(entry));
    }
    return entries;
}

Result<std::vector<std::uint8_t>> ReadVolMember(const std::string& VolPath, const VolDirectoryEntry& Entry)
{
    if (Entry.Compression != 0)
        return CompressedMember(VolPath, Entry.Name);
    auto fileSize = FileSize(VolPath);
    if (!fileSize)
        return Failure{fileSize.error()};
    auto member = [&] { return "the member " + Quoted(Entry.Name); };
    if (auto problem = MemberProblem(member, Entry.DataOffset, Entry.Size, *fileSize))
        return Damaged(VolPath, *problem);
    return ReadExactly(VolPath, std::int64_t(Entry.DataOffset) + DataRecordHeadSize, Entry.Size);
}

} // namespace kestrava
