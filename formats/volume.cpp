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

// The bytes of a read that the caller held against the file's size: exactly
// `count` of them, unless the file became shorter meanwhile.
template <class Bytes>
Result<Bytes> Exactly(Result<Bytes> bytes, const std::string& VolPath, std::int64_t count)
{
    if (bytes && bytes->size() != std::uint64_t(count))
        return Failure{messages::VolumeChangedWhileRead(VolPath)};
    return bytes;
}

Result<std::vector<std::uint8_t>> ReadExactly(const std::string& VolPath, std::int64_t position, std::int64_t count)
{
    return Exactly(ReadFileRange(VolPath, std::uint64_t(position), std::uint64_t(count)), VolPath, count);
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

} // namespace

Result<VolDirectory> ReadVolDirectory(const std::string& VolPath)
{
    auto fileSize = FileSize(VolPath);
    if (!fileSize)
        return fileSize.failure();
    const std::uint64_t size = *fileSize;
    auto damaged = [&](const std::string& problem) { return Damaged(VolPath, problem); };
    constexpr auto HeaderBytes = std::int64_t(VolTagHeader::Bytes);

    // The file header: the tag says where the directory begins.
    if (auto problem = RangeProblem("its header", 0, HeaderBytes, size))
        return damaged(*problem);
    auto headerBytes = ReadExactly(VolPath, 0, HeaderBytes);
    if (!headerBytes)
        return headerBytes.failure();
    const VolTagHeader fileHeader = *VolTagHeader::Read(ByteReader(*headerBytes), 0);
    const std::int32_t dirOffset = fileHeader.Value;
    if (dirOffset < 0)
        return damaged(messages::NegativeField("its directory offset", dirOffset));
    const std::int64_t directory = std::int64_t(dirOffset) + (fileHeader.HeaderTag == VolTag ? 0 : OtherTagDirectoryShift);

    // The names-block header, the names, their pad byte and the index-block header.
    if (auto problem = RangeProblem("the names-block header", directory, HeaderBytes, size))
        return damaged(*problem);
    auto namesHeaderBytes = ReadExactly(VolPath, directory, HeaderBytes);
    if (!namesHeaderBytes)
        return namesHeaderBytes.failure();
    const std::int32_t namesSize = VolTagHeader::Read(ByteReader(*namesHeaderBytes), 0)->Value;
    if (namesSize < 0)
        return damaged(messages::NegativeField("its names size", namesSize));
    const std::int64_t namesStart = directory + HeaderBytes;
    if (auto problem = RangeProblem("the names block", namesStart, namesSize, size))
        return damaged(*problem);
    const std::int64_t indexHeader = namesStart + namesSize + namesSize % 2;
    if (auto problem = RangeProblem("the index-block header", indexHeader, HeaderBytes, size))
        return damaged(*problem);
    auto namesAndIndexHeader = ReadExactly(VolPath, namesStart, indexHeader + HeaderBytes - namesStart);
    if (!namesAndIndexHeader)
        return namesAndIndexHeader.failure();
    const ByteReader names(std::span<const std::uint8_t>(*namesAndIndexHeader).first(std::size_t(namesSize)));
    const std::int32_t indexSize =
        VolTagHeader::Read(ByteReader(*namesAndIndexHeader), std::uint64_t(indexHeader - namesStart))->Value;
    if (indexSize < 0)
        return damaged(messages::NegativeField("its index size", indexSize));
    // A remainder means the index is not what its size says; listing the whole
    // entries could show a damaged volume as sound, or as empty.
    constexpr auto EntryBytes = std::int64_t(VolIndexEntry::Bytes);
    if (indexSize % EntryBytes != 0)
        return damaged(messages::PartialIndex(indexSize, EntryBytes));

    // The index, entry after entry.
    const std::int64_t indexStart = indexHeader + HeaderBytes;
    if (auto problem = RangeProblem("the index", indexStart, indexSize, size))
        return damaged(*problem);
    auto indexBytes = ReadExactly(VolPath, indexStart, indexSize);
    if (!indexBytes)
        return indexBytes.failure();
    const ByteReader index(*indexBytes);
    const std::size_t count = std::size_t(indexSize / EntryBytes);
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
            return damaged(messages::NegativeField("the name offset of " + messages::VolEntry(k), entry.NameOffset));
        const bool last = k + 1 == count;
        const std::int64_t nameEnd = last ? namesSize : entryAt(k + 1).NameOffset;
        const std::int64_t nameLength = nameEnd - entry.NameOffset;
        if (nameLength < 0)
            return damaged(messages::NameEndsBeforeItBegins(k, entry.NameOffset, nameEnd, last));
        if (!names.has(std::int64_t(entry.NameOffset), nameLength))
            return damaged(messages::NameOutsideNamesBlock(k, entry.NameOffset, nameLength, namesSize));
        entry.Name = TextUpToNul(names.bytes(std::uint64_t(entry.NameOffset), std::uint64_t(nameLength)));

        if (auto problem = MemberProblem([&] { return messages::VolEntry(k, entry.Name); }, entry.DataOffset,
                                         entry.Size, size))
            return damaged(*problem);
        entries.push_back(std::move(entry));
    }
    return entries;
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
    auto range = MemberRange(VolPath, Entry);
    if (!range)
        return range.failure();
    return ReadExactly(VolPath, range->first, range->second);
}

Result<FileBytes> ReadVolMemberBytes(const std::string& VolPath, const VolDirectoryEntry& Entry)
{
    auto range = MemberRange(VolPath, Entry);
    if (!range)
        return range.failure();
    const auto [position, count] = *range;
    return Exactly(ReadFileBytes(VolPath, std::uint64_t(position), std::uint64_t(count)), VolPath, count);
}

} // namespace kestrava
