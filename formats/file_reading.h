#pragma once

// Reading a file, or a range of one, into memory.

#include "result.h"

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>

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

// Whether `fd` is a descriptor by which FileBytes hold an input open (a
// mapped one, while it lives): a name that leads through it, such as
// /dev/fd/N, leads to that input only because the program opened it.
bool IsHeldInput(int fd);

// Size of the file in bytes; refused as ReadFileBytes refuses it.
Result<std::uint64_t> FileSize(const std::string& path);

} // namespace kestrava
