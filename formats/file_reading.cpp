// Reading files into memory, through POSIX calls: whole or a range, mapped
// when large, with the guard that keeps a shortened mapped file from ending
// the process.
#include "file_reading.h"

#include "descriptor.h"
#include "messages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrava {

namespace {

// Below this a read into a buffer costs less than setting up a mapping.
constexpr std::uint64_t SmallestMappedFile = 256 * 1024;

Failure ReadFailure(const std::string& path, int error)
{
    return Failure{messages::CannotRead(path, messages::ReadReason(error))};
}

// Opens a file for reading and gives its status; anything but an ordinary
// file is refused. The open does not wait: a named pipe would block it until
// a writer came, so it is opened without blocking and refused by what it is.
// A terminal never becomes the program's own by being opened.
Result<int> OpenForReading(const std::string& path, struct stat& status)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd) {
        const int error = errno;
        // A socket cannot be opened at all; it is refused by what it is, as a pipe is.
        struct stat what {};
        if (error == ENXIO && ::stat(path.c_str(), &what) == 0 && !S_ISREG(what.st_mode) && !S_ISDIR(what.st_mode))
            return Failure{messages::CannotRead(path, messages::NotAnOrdinaryFile())};
        return ReadFailure(path, error);
    }
    if (::fstat(fd.get(), &status) != 0)
        return ReadFailure(path, errno);
    if (!S_ISREG(status.st_mode))
        return Failure{messages::CannotRead(path, S_ISDIR(status.st_mode) ? messages::IsAFolder()
                                                                           : messages::NotAnOrdinaryFile())};
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return ReadFailure(path, errno);
    return fd.release();
}

Failure ShorterWhileRead(const std::string& path)
{
    return Failure{messages::CannotRead(path, messages::BecameShorterWhileRead())};
}

// The mapped inputs, for the bus-error handler: reading a page of a mapping
// that lies past the end of its shortened file raises SIGBUS. The handler puts
// zeros in the place of the pages the file no longer has, marks the input, and
// lets the read go on; FileBytes::Whole() then refuses what was read. A fixed
// table of lock-free slots, because the handler may run on any thread at any
// moment and may neither lock nor allocate.
struct MappedInput {
    std::atomic<bool> taken{false};
    // The range is read as one pair: `version` is odd while it changes, and
    // changes with it, so that a pair torn by another thread is never used.
    std::atomic<std::uint32_t> version{0};
    std::atomic<std::uintptr_t> start{0}; // 0 for a slot without a mapping
    std::atomic<std::size_t> length{0};
    std::atomic<bool> shortened{false};
    std::atomic<int> fd{-1}; // the descriptor the input is held open by
};
constexpr int MappedInputSlots = 64;
MappedInput mappedInputs[MappedInputSlots];
std::uintptr_t pageSize = 4096;
struct sigaction previousBusAction {};

// By the slot's one owner only.
void SetRange(MappedInput& input, std::uintptr_t start, std::size_t length)
{
    const std::uint32_t version = input.version.load(std::memory_order_relaxed);
    input.version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    input.start.store(start, std::memory_order_relaxed);
    input.length.store(length, std::memory_order_relaxed);
    input.version.store(version + 2, std::memory_order_release);
}

// The slot's range, or false while its owner changes it. A slot that changes
// is never the one of a mapping being read: its owner releases it only when
// the reading is over.
bool ReadRange(const MappedInput& input, std::uintptr_t& start, std::size_t& length)
{
    const std::uint32_t before = input.version.load(std::memory_order_acquire);
    if (before % 2 != 0)
        return false;
    start = input.start.load(std::memory_order_relaxed);
    length = input.length.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    return input.version.load(std::memory_order_relaxed) == before;
}

// Puts zeros in the place of a mapped input's pages from the one at
// `address`; false when `address` is no mapped input's.
bool ZeroTheMissingPages(std::uintptr_t address)
{
    for (MappedInput& input : mappedInputs) {
        std::uintptr_t start = 0;
        std::size_t length = 0;
        if (!ReadRange(input, start, length) || start == 0 || address < start || address - start >= length)
            continue;
        const std::uintptr_t page = address - address % pageSize;
        void* zeros = ::mmap(reinterpret_cast<void*>(page), start + length - page, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED)
            return false;
        input.shortened.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

// Ends the process by the signal, as the system's default action does: the
// signal is blocked while its handler runs, and comes once the handler returns.
void EndByBusError()
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
    ::raise(SIGBUS);
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    // A signal that a program sent (kill, raise: a code of 0 or below) was not
    // raised by an access, whatever address it carries.
    const bool sent = info == nullptr || info->si_code <= 0;
    if (!sent && ZeroTheMissingPages(reinterpret_cast<std::uintptr_t>(info->si_addr)))
        return;
    // Not a mapped input's: what would have happened without us. SIG_IGN and
    // SIG_DFL share their place with a handler that takes the signal's
    // details, so they are told apart before SA_SIGINFO is looked at.
    const auto previous = previousBusAction.sa_handler;
    if (previous == SIG_IGN && sent) {
        // Ignored, as it was; the handler stays for the mapped inputs.
    } else if (previous == SIG_IGN || previous == SIG_DFL) {
        // The default, and also for a failed access when the signal was ignored,
        // which the system does not let a process ignore.
        EndByBusError();
    } else if ((previousBusAction.sa_flags & SA_SIGINFO) != 0) {
        previousBusAction.sa_sigaction(signal, info, context);
    } else {
        previous(signal);
    }
}

void InstallBusErrorHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, nullptr, &previousBusAction);
        // A sent signal interrupts no call of the program's that it would not
        // have interrupted without us: calls are restarted, unless the
        // program's own handler asked otherwise.
        const auto previous = previousBusAction.sa_handler;
        const bool ownHandler = previous != SIG_IGN && previous != SIG_DFL;
        action.sa_flags = SA_SIGINFO | (ownHandler ? previousBusAction.sa_flags & SA_RESTART : SA_RESTART);
        ::sigaction(SIGBUS, &action, &previousBusAction);
    });
}

// A slot for a mapping, or -1 when all are taken (the input is then read instead).
int RegisterMapping(void* mapping, std::size_t length, int fd)
{
    InstallBusErrorHandler();
    for (int k = 0; k < MappedInputSlots; ++k) {
        MappedInput& input = mappedInputs[k];
        bool expected = false;
        if (!input.taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            continue;
        input.shortened.store(false, std::memory_order_relaxed);
        input.fd.store(fd, std::memory_order_relaxed);
        SetRange(input, reinterpret_cast<std::uintptr_t>(mapping), length);
        return k;
    }
    return -1;
}

void UnregisterMapping(int slot)
{
    SetRange(mappedInputs[slot], 0, 0);
    mappedInputs[slot].fd.store(-1, std::memory_order_relaxed);
    mappedInputs[slot].taken.store(false, std::memory_order_release);
}

// Reads up to `count` bytes at `offset` into `into`; the number read, fewer
// only at the end of the file, or -1 with errno set.
std::int64_t ReadAt(int fd, std::uint64_t offset, std::uint8_t* into, std::uint64_t count)
{
    std::uint64_t done = 0;
    while (done < count) {
        ssize_t got = ::pread(fd, into + done, std::min<std::uint64_t>(count - done, SSIZE_MAX), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break; // the file has become shorter
        done += std::uint64_t(got);
    }
    return std::int64_t(done);
}

// How many of the `count` bytes at `offset` a file of `size` bytes holds.
std::uint64_t Available(std::uint64_t size, std::uint64_t offset, std::uint64_t count)
{
    return offset < size ? std::min(count, size - offset) : 0;
}

} // namespace

Failure NotEnoughMemoryToRead(const std::string& path)
{
    return Failure{messages::CannotRead(path, messages::NotEnoughMemory())};
}

FileBytes::FileBytes(FileBytes&& other) noexcept
{
    *this = std::move(other);
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    buffer_ = std::move(other.buffer_);
    mapping_ = std::exchange(other.mapping_, nullptr);
    mappingLength_ = std::exchange(other.mappingLength_, 0);
    mappingSlot_ = std::exchange(other.mappingSlot_, -1);
    fd_ = std::exchange(other.fd_, -1);
    end_ = std::exchange(other.end_, 0);
    path_ = std::move(other.path_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    return *this;
}

FileBytes::~FileBytes()
{
    Release();
}

void FileBytes::Release()
{
    // Out of the guard's table before the range can be given to another mapping.
    if (mappingSlot_ >= 0)
        UnregisterMapping(std::exchange(mappingSlot_, -1));
    if (mapping_ != nullptr)
        ::munmap(std::exchange(mapping_, nullptr), mappingLength_);
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    buffer_.reset();
    data_ = nullptr;
    size_ = 0;
}

Status FileBytes::Whole() const
{
    if (mapping_ == nullptr)
        return Done{}; // the bytes are a copy of our own, whatever became of the file
    struct stat status {};
    if (mappedInputs[mappingSlot_].shortened.load(std::memory_order_acquire) || ::fstat(fd_, &status) != 0 ||
        std::uint64_t(status.st_size) < end_)
        return ShorterWhileRead(path_);
    return Done{};
}

Result<FileBytes> ReadFileBytes(const std::string& path, std::uint64_t offset, std::uint64_t count)
{
    struct stat status {};
    auto opened = OpenForReading(path, status);
    if (!opened)
        return opened.failure();
    FileDescriptor fd(*opened);
    const std::uint64_t size = Available(std::uint64_t(status.st_size), offset, count);
    FileBytes bytes;
    if (size == 0)
        return bytes;

    if (size >= SmallestMappedFile) {
        // Mapped and filled at once: the pages are the system's cached ones,
        // with no fault per page and no copy.
        const auto page = std::uint64_t(::sysconf(_SC_PAGESIZE));
        const std::uint64_t start = offset - offset % page;
        const std::uint64_t length = size + (offset - start);
        void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), off_t(start));
        // Without room for the mapping there is none for a copy either.
        if (mapping == MAP_FAILED && errno == ENOMEM)
            return NotEnoughMemoryToRead(path);
        if (mapping != MAP_FAILED) {
            bytes.mappingSlot_ = RegisterMapping(mapping, length, fd.get());
            if (bytes.mappingSlot_ >= 0) {
                bytes.mapping_ = mapping;
                bytes.mappingLength_ = length;
                bytes.fd_ = fd.release();
                bytes.end_ = offset + size;
                bytes.path_ = path;
                bytes.data_ = static_cast<const std::uint8_t*>(mapping) + (offset - start);
                bytes.size_ = size;
                return bytes;
            }
            ::munmap(mapping, length);
        }
        // Some file systems cannot map; they can still be read.
    }
    try {
        bytes.buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    } catch (const std::bad_alloc&) {
        return NotEnoughMemoryToRead(path);
    }
    std::int64_t got = ReadAt(fd.get(), offset, bytes.buffer_.get(), size);
    if (got < 0)
        return ReadFailure(path, errno);
    if (std::uint64_t(got) < size)
        return ShorterWhileRead(path);
    bytes.data_ = bytes.buffer_.get();
    bytes.size_ = size;
    return bytes;
}

bool IsHeldInput(int fd)
{
    if (fd < 0)
        return false;
    for (const MappedInput& input : mappedInputs)
        if (input.taken.load(std::memory_order_acquire) && input.fd.load(std::memory_order_relaxed) == fd)
            return true;
    return false;
}

Result<std::uint64_t> FileSize(const std::string& path)
{
    struct stat status {};
    auto opened = OpenForReading(path, status);
    if (!opened)
        return opened.failure();
    ::close(*opened);
    return std::uint64_t(status.st_size);
}

} // namespace kestrava
