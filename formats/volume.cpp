#include "volume.h"

#include "byte_reader.h"
#include "file_io.h"
#include "messages.h"
#include "volume_records.h"

#include <cstring>
#include <limits>
#include <optional>

namespace kestrava {

namespace {

constexpr std::int64_t LargestPosition = std::numeric_limits<std::int32_t>::max();

Failure Damaged(const std::string& VolPath, const std::string& problem)
{
    return Failure{messages::DamagedVolume(VolPath, problem)};
}

// The problem with [position, position + count) when it is not inside the file or
// not reachable by a 32-bit position; nothing when the range is sound. `what`
// gives the range's description, made only when there is a problem to tell.
template <class Describe>
std::optional<std::string> RangeProblem(const Describe& what, std::int64_t position, std::int64_t count,
                                        std::uint64_t fileSize)
{
    if (position < 0 || position > LargestPosition)
        return messages::PastLargestOffset(what(), position, LargestPosition);
    // Both terms are below 2^32 here, so the sum cannot wrap.
    if (std::uint64_t(position) + std::uint64_t(count) > fileSize)
        return messages::EndsBefore(what(), position, count, fileSize);
    return std::nullopt;
}

std::optional<std::string> RangeProblem(const char* what, std::int64_t position, std::int64_t count,
                                        std::uint64_t fileSize)
{
    return RangeProblem([what] { return std::string(what); }, position, count, fileSize);
}

Failure ShorterWhileRead(const std::string& VolPath)
{
    return Failure{messages::CannotRead(VolPath, messages::BecameShorterWhileRead())};
}

// The `count` bytes at `position`, which the caller held against the file's
// size: exactly that many, unless the file became shorter meanwhile.
Result<FileBytes> ReadExactly(const std::string& VolPath, std::int64_t position, std::int64_t count)
{
    auto bytes = ReadFileBytes(VolPath, std::uint64_t(position), std::uint64_t(count));
    if (bytes && bytes->size() != std::uint64_t(count))
        return ShorterWhileRead(VolPath);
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
        return messages::NegativeField("the data offset of " + what(), dataOffset);
    if (size < 0)
        return messages::NegativeField("the size of " + what(), size);
    return RangeProblem([&] { return "the data of " + what(); }, std::int64_t(dataOffset) + MemberRecordHeadBytes,
                        size, fileSize);
}

constexpr auto HeaderBytes = std::int64_t(VolTagHeader::Bytes);
constexpr auto EntryBytes = std::int64_t(VolIndexEntry::Bytes);

// One of the volume's three 8-byte headers, `what` being its description.
Result<VolTagHeader> ReadHeader(const std::string& VolPath, std::uint64_t size, const char* what, std::int64_t at)
{
    if (auto problem = RangeProblem(what, at, HeaderBytes, size))
        return Damaged(VolPath, *problem);
    auto bytes = ReadExactly(VolPath, at, HeaderBytes);
    if (!bytes)
        return bytes.failure();
    return *VolTagHeader::Read(ByteReader(*bytes), 0);
}

// The names block and the index-block header after it, read in one piece.
struct NamesBlock {
    FileBytes bytes;
    std::int64_t start = 0; // in the file
    std::int32_t size = 0;
    std::int32_t indexSize = 0;
};

Result<NamesBlock> ReadNamesBlock(const std::string& VolPath, std::uint64_t size, std::int64_t directory)
{
    auto namesHeader = ReadHeader(VolPath, size, "the names-block header", directory);
    if (!namesHeader)
        return namesHeader.failure();
    NamesBlock names;
    names.size = namesHeader->Value;
    if (names.size < 0)
        return Damaged(VolPath, messages::NegativeField("its names size", names.size));
    names.start = directory + HeaderBytes;
    if (auto problem = RangeProblem("the names block", names.start, names.size, size))
        return Damaged(VolPath, *problem);
    const std::int64_t indexHeader = names.start + names.size + names.size % 2;
    if (auto problem = RangeProblem("the index-block header", indexHeader, HeaderBytes, size))
        return Damaged(VolPath, *problem);
    auto bytes = ReadExactly(VolPath, names.start, indexHeader + HeaderBytes - names.start);
    if (!bytes)
        return bytes.failure();
    names.bytes = std::move(*bytes);
    names.indexSize = VolTagHeader::Read(ByteReader(names.bytes), std::uint64_t(indexHeader - names.start))->Value;
    if (names.indexSize < 0)
        return Damaged(VolPath, messages::NegativeField("its index size", names.indexSize));
    // A remainder means the index is not what its size says; listing the whole
    // entries could show a damaged volume as sound, or as empty.
    if (names.indexSize % EntryBytes != 0)
        return Damaged(VolPath, messages::PartialIndex(names.indexSize, EntryBytes));
    return names;
}

// The entries of the index with their names, each checked against the file.
Result<VolDirectory> ReadEntries(const std::string& VolPath, std::uint64_t size, const NamesBlock& block,
                                 const ByteReader& index)
{
    const ByteReader names(block.bytes.bytes().first(std::size_t(block.size)));
    const std::size_t count = std::size_t(index.size() / VolIndexEntry::Bytes);
    auto entryAt = [&](std::size_t k) { return *VolIndexEntry::Read(index, k * VolIndexEntry::Bytes); };
    VolDirectory entries;
    entries.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const VolIndexEntry stored = entryAt(k);
        VolDirectoryEntry entry{.Name = {},
                                .LeadValue = stored.LeadValue,
                                .NameOffset = stored.NameOffset,
                                .DataOffset = stored.DataOffset,
                                .Size = stored.Size,
                                .Compression = stored.Compression};

        // A name runs to where the next entry's name begins, the last one to the end of the block.
        if (entry.NameOffset < 0)
            return Damaged(VolPath,
                           messages::NegativeField("the name offset of " + messages::VolEntry(k), entry.NameOffset));
        const bool last = k + 1 == count;
        const std::int64_t nameEnd = last ? block.size : entryAt(k + 1).NameOffset;
        const std::int64_t nameLength = nameEnd - entry.NameOffset;
        if (nameLength < 0)
            return Damaged(VolPath, messages::NameEndsBeforeItBegins(k, entry.NameOffset, nameEnd, last));
        if (!names.has(std::int64_t(entry.NameOffset), nameLength))
            return Damaged(VolPath, messages::NameOutsideNamesBlock(k, entry.NameOffset, nameLength, block.size));
        entry.Name = TextUpToNul(names.bytes(std::uint64_t(entry.NameOffset), std::uint64_t(nameLength)));

        if (auto problem = MemberProblem([&] { return messages::VolEntry(k, entry.Name); }, entry.DataOffset,
                                         entry.Size, size))
            return Damaged(VolPath, *problem);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The directory that begins at `directory`. What was read from a file that
// became shorter meanwhile is refused as that, whatever it seemed to say.
Result<VolDirectory> ReadDirectoryAt(const std::string& VolPath, std::uint64_t size, std::int64_t directory)
{
    auto names = ReadNamesBlock(VolPath, size, directory);
    if (!names)
        return names.failure();
    const std::int64_t indexStart = names->start + std::int64_t(names->bytes.size());
    if (auto problem = RangeProblem("the index", indexStart, names->indexSize, size))
        return Damaged(VolPath, *problem);
    auto index = ReadExactly(VolPath, indexStart, names->indexSize);
    if (!index)
        return index.failure();
    auto entries = ReadEntries(VolPath, size, *names, ByteReader(*index));
    for (const FileBytes* read : {&names->bytes, &*index})
        if (auto whole = read->Whole(); !whole)
            return whole.failure();
    return entries;
}

Result<VolDirectory> ReadDirectory(const std::string& VolPath)
{
    auto fileSize = FileSize(VolPath);
    if (!fileSize)
        return fileSize.failure();
    const std::uint64_t size = *fileSize;
    // The file header: the tag says where the directory begins.
    auto header = ReadHeader(VolPath, size, "its header", 0);
    if (!header)
        return header.failure();
    if (header->Value < 0)
        return Damaged(VolPath, messages::NegativeField("its directory offset", header->Value));
    return ReadDirectoryAt(VolPath, size,
                           std::int64_t(header->Value) + (header->HeaderTag == VolTag ? 0 : OtherTagDirectoryShift));
}

// Whether the file begins with "PVOL"; none when that cannot be told.
std::optional<bool> StartsWithVolumeTag(const std::string& VolPath)
{
    const std::string_view tag = TagText(VolTag);
    auto bytes = ReadFileBytes(VolPath, 0, tag.size());
    if (!bytes)
        return std::nullopt;
    return ByteReader(*bytes).tag_is(0, tag);
}

} // namespace

Result<VolDirectory> ReadVolDirectory(const std::string& VolPath)
{
    auto directory = WithinMemory(VolPath, [&] { return ReadDirectory(VolPath); });
    // Another kind of file read as a volume gives numbers that mean nothing: that comes first.
    if (!directory && StartsWithVolumeTag(VolPath) == false)
        return Failure{messages::NotAVolume(VolPath, directory.error())};
    return directory;
}

namespace {

// Where a stored member's bytes lie, or why they cannot be read.
Result<std::pair<std::int64_t, std::int64_t>> MemberRange(const std::string& VolPath, const VolDirectoryEntry& Entry)
{
    if (Entry.Compression != 0)
        return Failure{messages::CompressedMember(VolPath, Entry.Name)};
    auto fileSize = FileSize(VolPath);
    if (!fileSize)
        return fileSize.failure();
    if (auto problem =
            MemberProblem([&] { return messages::VolMember(Entry.Name); }, Entry.DataOffset, Entry.Size, *fileSize))
        return Damaged(VolPath, *problem);
    return std::pair{std::int64_t(Entry.DataOffset) + MemberRecordHeadBytes, std::int64_t(Entry.Size)};
}

} // namespace

Result<std::vector<std::uint8_t>> ReadVolMember(const std::string& VolPath, const VolDirectoryEntry& Entry)
{
    auto bytes = ReadVolMemberBytes(VolPath, Entry);
    if (!bytes)
        return bytes.failure();
    return WithinMemory(VolPath, [&]() -> Result<std::vector<std::uint8_t>> {
        std::vector<std::uint8_t> member(bytes->data(), bytes->data() + bytes->size());
        if (auto whole = bytes->Whole(); !whole)
            return whole.failure();
        return member;
    });
}

Result<FileBytes> ReadVolMemberBytes(const std::string& VolPath, const VolDirectoryEntry& Entry)
{
    return WithinMemory(VolPath, [&]() -> Result<FileBytes> {
        auto range = MemberRange(VolPath, Entry);
        if (!range)
            return range.failure();
        return ReadExactly(VolPath, range->first, range->second);
    });
}

} // namespace kestrava
