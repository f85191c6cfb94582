#pragma once

#include "result.h"

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestrava {

using ByteSpan = std::span<const std::uint8_t>;

// The bytes of a file, or of a range of one, held in memory while a routine
// uses them. A large file is mapped; a small one is read into a buffer of its
// size. Neither is filled with zeros first, so that a large input costs no
// more than one pass of the system over its bytes.
//
// Another program may shorten a mapped file meanwhile. Reading the bytes it no
// longer has then gives zeros instead of ending the process, and Whole() says
// so: a routine asks it before it trusts what it read, and WriteFileReplacing
// asks it before it puts a file made from these bytes in place.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    ~FileBytes();

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    ByteSpan bytes() const { return {data_, size_}; }
    operator ByteSpan() const { return bytes(); }

    // Done while the file still holds every byte read from it; otherwise the
    // failure that names the file and says it became shorter while it was read.
    Status Whole() const;

private:
    friend Result<FileBytes> ReadFileBytes(const std::string& path, std::uint64_t offset, std::uint64_t count);
    void Release();

    std::unique_ptr<std::uint8_t[]> buffer_; // a small file's bytes
    void* mapping_ = nullptr;                 // or a large one's mapping,
    std::size_t mappingLength_ = 0;
    int mappingSlot_ = -1;                    // where the guard against shortening knows it,
    int fd_ = -1;                             // and the open file, to look at its size again
    std::uint64_t end_ = 0;                   // the offset just past the bytes
    std::string path_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// At most `count` bytes from `offset` (fewer at the end of the file); the whole
// file by default. Only an ordinary file is read: a folder, a named pipe, a
// socket or a device is refused at once, without waiting for a writer. Bytes
// that cannot be mapped or held for want of memory are refused with a message
// that says so.
Result<FileBytes> ReadFileBytes(const std::string& path, std::uint64_t offset = 0, std::uint64_t count = UINT64_MAX);

// The failure that names `path` and says there is not enough memory for it.
Failure NotEnoughMemoryToRead(const std::string& path);
Failure NotEnoughMemoryToWrite(const std::string& path);

// What `read` gives, or when memory runs out on the way (an input, a
// directory or a member larger than what is left), shortage(path).
template <class Read>
auto WithinMemory(const std::string& path, const Read& read,
                  Failure (*shortage)(const std::string&) = NotEnoughMemoryToRead) -> decltype(read())
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return shortage(path);
    }
}

// The same for the steps that make the output `path`, callbacks among them:
// memory that runs out there is the output's shortage, not the input's.
template <class Write>
auto WithinMemoryToWrite(const std::string& path, const Write& write) -> decltype(write())
{
    return WithinMemory(path, write, NotEnoughMemoryToWrite);
}

// Size of the file in bytes; refused as ReadFileBytes refuses it.
Result<std::uint64_t> FileSize(const std::string& path);

// Writes `bytes` under `path`, replacing any file there, so that the name only
// ever holds a whole file: the bytes go to a file of no name in the same folder
// (where the file system allows, else of a temporary name), which takes the
// place of `path` once complete. On failure `path` is untouched, and a killed
// process leaves no unnamed file behind.
// A file that is replaced keeps its permissions, set-id bits included, its
// access list and extended attributes (as CopyFileAttributes tells) and,
// where the system allows, its owner and group; when `path` is a symbolic
// link, the file it leads to is replaced and the link stays. What
// WhyNotReplaceable() names is refused, and stays as it was.
Status WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                          const FileBytes* source = nullptr);

// The same for a file made of `pieces`, written one after another in one
// gathered write, so that parts of a file already in memory (the rows of an
// image) need not be copied into one buffer first. When the pieces come from
// `source`, the file takes its place only while `source` is Whole(), and
// otherwise the failure is source's.
Status WriteFileReplacing(const std::string& path, std::span<const ByteSpan> pieces,
                          const FileBytes* source = nullptr);

// Why writing `path` would not replace what is there, after following the
// links there as writing does. A link is followed only where the system would
// follow it: another user's link in a world-writable folder with the sticky bit
// (such as /tmp) is not, while the system protects such folders
// (fs.protected_symlinks, as on most systems), unless the folder is that user's.
// A link that the system resolves by itself, whose text is no path
// (/proc/self/fd/1, which /dev/stdout leads to: "pipe:[N]", "/x/out (deleted)"),
// is judged by what it leads to, and no file is made under its text.
enum class ReplaceRefusal {
    Folder,            // a folder of that name is in the way
    NotAnOrdinaryFile, // a device, a named pipe, a socket
    ReadOnly,          // no write permission at all, or none that lets this user write it
    LinkNotFollowed,   // a link that the system would not follow for this user
    NoNameOfItsOwn,    // through a link such as /dev/stdout, a file that was deleted
};

// Nothing when the file there may be replaced, or when nothing is there (a new
// file is made, in the folder the last link leads to), or when the path cannot
// be looked at (the write then tells what it met).
std::optional<ReplaceRefusal> WhyNotReplaceable(const std::string& path);

// The reason in WriteFileReplacing's words, for "Cannot write "path": reason.":
// the folder's "a folder of that name is in the way", "it is not an ordinary
// file", "the file is read-only", or the one for a link not followed or for a
// deleted file.
std::string ReplaceRefusalReason(ReplaceRefusal refusal);

// Whether both paths name one existing file (the same device and inode), also
// by other names or through symbolic links.
bool SameFile(const std::string& first, const std::string& second);

// One folder's files for one routine call, for many look-ups of a file name
// without regard to letter case at the cost of one: the folder is read on the
// first look-up that the exact name does not answer, and files the call writes
// are added to it, so that the cost of a run grows with its files, not with
// their square.
class FolderView {
public:
    // `folder` ends in a separator, or is empty for the current folder.
    explicit FolderView(std::string folder);

    // `folder` + `name` when that file exists, also on case-sensitive file
    // systems: the exact spelling when that file exists, else the first in
    // byte order of the names that differ from it only in case.
    std::optional<std::string> Find(const std::string& name);
    // `folder` + `name`, a file that the call has just written.
    void Add(const std::string& name);

    const std::string& Folder() const { return folder_; }

private:
    void Read();
    void Note(const std::string& name);

    std::string folder_;
    bool read_ = false;
    std::unordered_set<std::string> names_;                  // the files, spelled as they are
    std::unordered_map<std::string, std::string> firstSpelling_; // lower-case name -> first spelling in byte order
};

// Whether a file (not a folder) exists under exactly this path.
bool FileExists(const std::string& path);

} // namespace kestrava
