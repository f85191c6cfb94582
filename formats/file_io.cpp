// The file system, through POSIX calls: the one file of the formats library
// that talks to the operating system.
#include "file_io.h"

#include "file_attributes.h"
#include "messages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kestrava {

namespace {

// Below this a read into a buffer costs less than setting up a mapping.
constexpr std::uint64_t SmallestMappedFile = 256 * 1024;

// Links followed before giving up, as the system does (ELOOP).
constexpr int LargestLinkChain = 40;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        FileDescriptor old(std::exchange(fd_, other.release()));
        return *this;
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    // Closes now, for the error that a close can report; -1 and errno set on failure.
    int close()
    {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

Failure ReadFailure(const std::string& path, int error)
{
    return Failure{messages::CannotRead(path, messages::ReadReason(error))};
}

Failure WriteFailure(const std::string& path, int error)
{
    return Failure{messages::CannotWrite(path, messages::WriteReason(error)), FailureKind::CannotWrite};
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
int RegisterMapping(void* mapping, std::size_t length)
{
    InstallBusErrorHandler();
    for (int k = 0; k < MappedInputSlots; ++k) {
        MappedInput& input = mappedInputs[k];
        bool expected = false;
        if (!input.taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            continue;
        input.shortened.store(false, std::memory_order_relaxed);
        SetRange(input, reinterpret_cast<std::uintptr_t>(mapping), length);
        return k;
    }
    return -1;
}

void UnregisterMapping(int slot)
{
    SetRange(mappedInputs[slot], 0, 0);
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

// Writes every piece, in order, in as few calls as the system's limit on
// gathered pieces allows; 0, or an errno value.
int WriteAll(int fd, std::span<const ByteSpan> pieces)
{
    std::vector<iovec> vectors;
    try {
        vectors.reserve(std::min<std::size_t>(pieces.size(), IOV_MAX));
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    std::size_t next = 0;    // the first piece not yet handed to the system
    std::size_t skipped = 0; // bytes of it already written
    while (next < pieces.size()) {
        vectors.clear();
        for (std::size_t k = next; k < pieces.size() && vectors.size() < IOV_MAX; ++k) {
            std::size_t from = k == next ? skipped : 0;
            if (pieces[k].size() > from)
                vectors.push_back({const_cast<std::uint8_t*>(pieces[k].data()) + from, pieces[k].size() - from});
        }
        if (vectors.empty())
            break;
        ssize_t wrote = ::writev(fd, vectors.data(), int(vectors.size()));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno;
        // Step over what was written, which may end inside a piece.
        auto left = std::size_t(wrote);
        while (next < pieces.size() && left >= pieces[next].size() - skipped) {
            left -= pieces[next].size() - skipped;
            skipped = 0;
            ++next;
        }
        skipped += left;
    }
    return 0;
}

fs::path FolderOf(const fs::path& file)
{
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// Whether the system guards world-writable folders with the sticky bit against
// links; read when a link needs it, so that a changed setting counts. Where it
// cannot be told, as the systems that have it do by default.
bool SystemGuardsSharedFolders()
{
    FileDescriptor fd(::open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC));
    char value = '1';
    if (fd && ::read(fd.get(), &value, 1) == 1)
        return value != '0';
    return true;
}

// Whether the system follows the link `link` for this process: not another
// user's link in a world-writable folder with the sticky bit, unless the folder
// is that user's too, while it guards such folders.
bool SystemFollows(const fs::path& link, const struct stat& status)
{
    if (status.st_uid == ::geteuid())
        return true;
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0)
        return false;
    constexpr mode_t Shared = S_ISVTX | S_IWOTH;
    if ((folder.st_mode & Shared) != Shared || folder.st_uid == status.st_uid)
        return true;
    return !SystemGuardsSharedFolders();
}

// Why an existing file of `mode` at `target` cannot be replaced, if it cannot.
std::optional<ReplaceRefusal> RefusalOf(const fs::path& target, mode_t mode)
{
    if (S_ISDIR(mode))
        return ReplaceRefusal::Folder;
    if (!S_ISREG(mode))
        return ReplaceRefusal::NotAnOrdinaryFile; // a plain file would take the place of a device
    // Renaming would replace a file that the user may not write, where writing it would not.
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return ReplaceRefusal::ReadOnly;
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
        return ReplaceRefusal::ReadOnly;
    return std::nullopt;
}

// What writing `path` replaces: `path` itself, or the file that a symbolic link
// there leads to, through any chain of links; it need not exist.
struct Destination {
    fs::path target;
    bool exists = false;
    struct stat status {}; // the target's, when it exists
    std::optional<ReplaceRefusal> refusal;
};

Result<Destination> FindDestination(const std::string& path)
{
    Destination found;
    found.target = path;
    for (int links = 0;; ++links) {
        if (::lstat(found.target.c_str(), &found.status) != 0) {
            if (errno != ENOENT)
                return WriteFailure(path, errno);
            return found;
        }
        if (!S_ISLNK(found.status.st_mode))
            break;
        if (links == LargestLinkChain)
            return WriteFailure(path, ELOOP);
        // Followed by ourselves, so that the file is made beside what the link
        // leads to; so only where the system would follow it, a dangling link too.
        if (!SystemFollows(found.target, found.status)) {
            found.refusal = ReplaceRefusal::LinkNotFollowed;
            return found;
        }
        std::error_code ec;
        fs::path text = fs::read_symlink(found.target, ec);
        if (ec)
            return WriteFailure(path, ec.value());
        fs::path next = text.is_absolute() ? text : found.target.parent_path() / text;
        // The text of a link that the system resolves by itself is no path;
        // what it leads to is judged as it is.
        struct stat led {};
        struct stat named {};
        if (::stat(found.target.c_str(), &led) == 0 &&
            (::stat(next.c_str(), &named) != 0 || named.st_dev != led.st_dev || named.st_ino != led.st_ino)) {
            found.status = led;
            found.exists = true;
            found.refusal = S_ISREG(led.st_mode) ? std::optional(ReplaceRefusal::NoNameOfItsOwn)
                                                 : RefusalOf(found.target, led.st_mode);
            return found;
        }
        found.target = std::move(next);
    }
    found.exists = true;
    found.refusal = RefusalOf(found.target, found.status.st_mode);
    return found;
}

// A short name of its own in `folder` for a file on its way to its place, so
// that it fits beside an output whose name is as long as the file system allows.
// `use` makes the file under it: true when done, false with errno set. Empty,
// with errno set, when no name could be used.
template <class Use>
std::string TemporaryNameIn(const fs::path& folder, const Use& use)
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".kestrava-%08llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFu));
        std::string temporary = (folder / name).string();
        if (use(temporary))
            return temporary;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

// An output being written: a file of no name where the file system has them,
// so that a kill leaves nothing behind, else one under a temporary name, which
// goes with it unless it has taken its place.
struct NewFile {
    NewFile() = default;
    NewFile(NewFile&& other) noexcept : fd(std::move(other.fd)), temporary(std::exchange(other.temporary, {})) {}
    NewFile& operator=(NewFile&&) = delete;
    ~NewFile()
    {
        if (!temporary.empty())
            ::unlink(temporary.c_str());
    }

    FileDescriptor fd{-1};
    std::string temporary; // empty for a file of no name, and once it has its place
};

Result<NewFile> CreateNewFileIn(const fs::path& folder, const std::string& path, bool replacing)
{
    NewFile file;
    // A file of no name is given its name through /proc; without it, only the named way is left.
    static const bool canBeNamed = ::access("/proc/self/fd", X_OK) == 0;
    // 0666 less the umask: what a new output gets when it replaces nothing.
    // The successor of a file is the owner's alone until it has that file's
    // permissions: a named temporary can be opened by others meanwhile, and
    // an open file stays readable whatever its mode becomes.
    const mode_t mode = replacing ? 0600 : 0666;
    if (canBeNamed)
        file.fd = FileDescriptor(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file.fd)
        return file;
    int fd = -1;
    file.temporary = TemporaryNameIn(folder, [&fd, mode](const std::string& name) {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        return fd >= 0;
    });
    if (file.temporary.empty())
        return WriteFailure(path, errno);
    file.fd = FileDescriptor(fd);
    return file;
}

// Gives a complete new file the name `target`, in one step that replaces any
// file there; 0, or an errno value. A file of no name is linked to the name
// when there is none yet, and otherwise under a temporary name that is then
// renamed over the old file.
int PutInPlace(NewFile& file, const fs::path& target, bool targetExists)
{
    if (file.temporary.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(file.fd.get());
        auto link = [&self](const std::string& name) {
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        };
        if (!targetExists && link(target.string()))
            return file.fd.close() == 0 ? 0 : errno;
        if (!targetExists && errno != EEXIST)
            return errno;
        file.temporary = TemporaryNameIn(FolderOf(target), link);
        if (file.temporary.empty())
            return errno;
    }
    if (file.fd.close() != 0)
        return errno;
    if (::rename(file.temporary.c_str(), target.c_str()) != 0)
        return errno;
    file.temporary.clear();
    return 0;
}

} // namespace

Failure NotEnoughMemoryToRead(const std::string& path)
{
    return Failure{messages::CannotRead(path, messages::NotEnoughMemory())};
}

Failure NotEnoughMemoryToWrite(const std::string& path)
{
    return Failure{messages::CannotWrite(path, messages::NotEnoughMemory()), FailureKind::CannotWrite};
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
            bytes.mappingSlot_ = RegisterMapping(mapping, length);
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

Result<std::uint64_t> FileSize(const std::string& path)
{
    struct stat status {};
    auto opened = OpenForReading(path, status);
    if (!opened)
        return opened.failure();
    ::close(*opened);
    return std::uint64_t(status.st_size);
}

Status WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes, const FileBytes* source)
{
    const ByteSpan piece[] = {bytes};
    return WriteFileReplacing(path, piece, source);
}

namespace {

Status WriteReplacing(const std::string& path, std::span<const ByteSpan> pieces, const FileBytes* source)
{
    auto destination = FindDestination(path);
    if (!destination)
        return destination.failure();
    if (destination->refusal)
        return Failure{messages::CannotWrite(path, ReplaceRefusalReason(*destination->refusal)),
                       FailureKind::CannotWrite};
    const fs::path& target = destination->target;
    const bool exists = destination->exists;
    const struct stat& old = destination->status;

    auto created = CreateNewFileIn(FolderOf(target), path, exists);
    if (!created)
        return created.failure();
    NewFile& file = *created;
    // What stands of a failed output goes with it; when its source became
    // shorter, that is the failure, not what the write met on the way.
    auto fail = [&](int error) -> Status {
        if (source != nullptr)
            if (auto whole = source->Whole(); !whole)
                return whole;
        return WriteFailure(path, error);
    };

    // What the user set on the file outlives its replacement, as careful
    // editors keep it: owner and group where the system lets us (only the
    // group, or nothing, for most users), compared with what the new file was
    // given (a folder with the set-group-id bit gives its own group); then its
    // access list and other attributes; then the permissions. The set-id bits come last, after the bytes: a change of
    // owner and a write by an ordinary user both clear them.
    constexpr mode_t SetIdAndSticky = S_ISUID | S_ISGID | S_ISVTX;
    const int fd = file.fd.get();
    if (exists) {
        struct stat made {};
        if (::fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0 && made.st_gid != old.st_gid &&
            ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
            // Neither: the new file has what any file we create has.
        }
        CopyFileAttributes(target.string(), fd);
        if (::fchmod(fd, old.st_mode & 07777 & ~SetIdAndSticky) != 0)
            return fail(errno);
    }
    if (int error = WriteAll(fd, pieces); error != 0)
        return fail(error);
    if (exists && (old.st_mode & SetIdAndSticky) != 0) {
        // As cp -p does: a set-id bit only where the new file has the owner
        // or group that the bit lets a program run as.
        struct stat made {};
        if (::fstat(fd, &made) != 0)
            return fail(errno);
        mode_t mode = old.st_mode & 07777;
        if (made.st_uid != old.st_uid)
            mode &= ~mode_t(S_ISUID);
        if (made.st_gid != old.st_gid)
            mode &= ~mode_t(S_ISGID);
        if (::fchmod(fd, mode) != 0)
            return fail(errno);
    }
    // Nothing made from an input that became shorter meanwhile takes the place of a file.
    if (source != nullptr)
        if (auto whole = source->Whole(); !whole)
            return fail(0);
    if (int error = PutInPlace(file, target, exists); error != 0)
        return fail(error);
    return Done{};
}

} // namespace

Status WriteFileReplacing(const std::string& path, std::span<const ByteSpan> pieces, const FileBytes* source)
{
    // What was made on the way goes with the stack.
    return WithinMemoryToWrite(path, [&] { return WriteReplacing(path, pieces, source); });
}

std::optional<ReplaceRefusal> WhyNotReplaceable(const std::string& path)
{
    auto destination = FindDestination(path);
    if (!destination)
        return std::nullopt;
    return destination->refusal;
}

std::string ReplaceRefusalReason(ReplaceRefusal refusal)
{
    switch (refusal) {
    case ReplaceRefusal::Folder:
        return messages::FolderOfThatName();
    case ReplaceRefusal::NotAnOrdinaryFile:
        return messages::NotAnOrdinaryFile();
    case ReplaceRefusal::ReadOnly:
        return messages::ReadOnlyFile();
    case ReplaceRefusal::LinkNotFollowed:
        return messages::LinkNotFollowed();
    case ReplaceRefusal::NoNameOfItsOwn:
        return messages::NoNameOfItsOwn();
    }
    return messages::ReadOnlyFile();
}

bool SameFile(const std::string& first, const std::string& second)
{
    struct stat one {};
    struct stat other {};
    return ::stat(first.c_str(), &one) == 0 && ::stat(second.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return LowerAscii(c); });
    return text;
}

} // namespace

FolderView::FolderView(std::string folder) : folder_(std::move(folder)) {}

std::optional<std::string> FolderView::Find(const std::string& name)
{
    // Until the folder has been read, one test of the exact name may spare reading it.
    if (!read_ && FileExists(folder_ + name))
        return folder_ + name;
    Read();
    if (names_.contains(name))
        return folder_ + name;
    auto first = firstSpelling_.find(LowerAscii(name));
    if (first == firstSpelling_.end())
        return std::nullopt;
    return folder_ + first->second;
}

void FolderView::Add(const std::string& name)
{
    if (read_)
        Note(name); // else reading the folder later finds it there
}

void FolderView::Note(const std::string& name)
{
    names_.insert(name);
    // Of several spellings, the first in byte order, so that the choice is stable.
    auto [first, added] = firstSpelling_.try_emplace(LowerAscii(name), name);
    if (!added && name < first->second)
        first->second = name;
}

void FolderView::Read()
{
    if (read_)
        return;
    read_ = true;
    std::error_code ec;
    for (fs::directory_iterator it(folder_.empty() ? fs::path(".") : fs::path(folder_), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code kind;
        if (!it->is_regular_file(kind)) // follows a link to what it leads to
            continue;
        Note(it->path().filename().string());
    }
}

bool FileExists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace kestrava
