// The file system, through POSIX calls: the one file of the formats library
// that talks to the operating system.
#include "file_io.h"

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
Result<int> OpenForReading(const std::string& path, struct stat& status)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return ReadFailure(path, errno);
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
    std::atomic<std::uintptr_t> start{0}; // 0 while the slot is being filled or emptied
    std::atomic<std::size_t> length{0};
    std::atomic<bool> shortened{false};
};
constexpr int MappedInputSlots = 64;
MappedInput mappedInputs[MappedInputSlots];
std::uintptr_t pageSize = 4096;
struct sigaction previousBusAction {};

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (MappedInput& input : mappedInputs) {
        const std::uintptr_t start = input.start.load(std::memory_order_acquire);
        const std::size_t length = input.length.load(std::memory_order_acquire);
        if (start == 0 || address < start || address - start >= length)
            continue;
        const std::uintptr_t page = address - address % pageSize;
        void* zeros = ::mmap(reinterpret_cast<void*>(page), start + length - page, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED)
            break;
        input.shortened.store(true, std::memory_order_release);
        return;
    }
    // Not a mapped input's: what would have happened without us.
    if ((previousBusAction.sa_flags & SA_SIGINFO) != 0 && previousBusAction.sa_sigaction != nullptr) {
        previousBusAction.sa_sigaction(signal, info, context);
    } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
        previousBusAction.sa_handler(signal);
    } else {
        // The access is made again on return and ends the process as the system would.
        ::signal(SIGBUS, SIG_DFL);
    }
}

void InstallBusErrorHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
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
        input.length.store(length, std::memory_order_release);
        input.start.store(reinterpret_cast<std::uintptr_t>(mapping), std::memory_order_release);
        return k;
    }
    return -1;
}

void UnregisterMapping(int slot)
{
    mappedInputs[slot].start.store(0, std::memory_order_release);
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
    vectors.reserve(std::min<std::size_t>(pieces.size(), IOV_MAX));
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

// The file that writing `path` replaces: `path` itself, or the file that a
// symbolic link there leads to, through any chain of links; it need not exist.
Result<std::string> ReplacedFile(const std::string& path)
{
    fs::path current = path;
    for (int links = 0; links <= LargestLinkChain; ++links) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0)
            return errno == ENOENT ? Result<std::string>(current.string()) : WriteFailure(path, errno);
        if (!S_ISLNK(status.st_mode))
            return current.string();
        std::error_code ec;
        fs::path target = fs::read_symlink(current, ec);
        if (ec)
            return WriteFailure(path, ec.value());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return WriteFailure(path, ELOOP);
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

fs::path FolderOf(const fs::path& file)
{
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// An output being written: a file of no name where the file system has them,
// so that a kill leaves nothing behind, else one under a temporary name.
struct NewFile {
    FileDescriptor fd{-1};
    std::string temporary; // empty for a file of no name
};

Result<NewFile> CreateNewFileIn(const fs::path& folder, const std::string& path)
{
    NewFile file;
    // A file of no name is given its name through /proc; without it, only the named way is left.
    static const bool canBeNamed = ::access("/proc/self/fd", X_OK) == 0;
    // 0666 less the umask: what a new output gets when it replaces nothing.
    if (canBeNamed)
        file.fd = FileDescriptor(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.fd)
        return file;
    int fd = -1;
    file.temporary = TemporaryNameIn(folder, [&fd](const std::string& name) {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
    return ::rename(file.temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
}

} // namespace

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
    bytes.buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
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

Status WriteFileReplacing(const std::string& path, std::span<const ByteSpan> pieces, const FileBytes* source)
{
    auto replaced = ReplacedFile(path);
    if (!replaced)
        return replaced.failure();
    const fs::path target(*replaced);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode))
            return Failure{messages::CannotWrite(path, messages::FolderOfThatName()), FailureKind::CannotWrite};
        // Renaming would replace a read-only file even where writing it would not.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return Failure{messages::CannotWrite(path, messages::ReadOnlyFile()), FailureKind::CannotWrite};
    }

    auto created = CreateNewFileIn(FolderOf(target), path);
    if (!created)
        return created.failure();
    NewFile& file = *created;
    // What stands of a failed output goes with it; when its source became
    // shorter, that is the failure, not what the write met on the way.
    auto fail = [&](int error) -> Status {
        if (!file.temporary.empty())
            ::unlink(file.temporary.c_str());
        if (source != nullptr)
            if (auto whole = source->Whole(); !whole)
                return whole;
        return WriteFailure(path, error);
    };

    if (exists) {
        // What the user set on the file outlives its replacement, as careful
        // editors keep it: owner and group where the system lets us (only the
        // group, or nothing, for most users), then the mode, which a change of
        // owner would have cleared of its set-id bits.
        static const uid_t ourOwner = ::geteuid();
        static const gid_t ourGroup = ::getegid();
        const int fd = file.fd.get();
        if ((old.st_uid != ourOwner || old.st_gid != ourGroup) && ::fchown(fd, old.st_uid, old.st_gid) != 0 &&
            ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
            // Neither: the new file has our owner and group, as any file we create.
        }
        if (::fchmod(file.fd.get(), old.st_mode & 07777) != 0)
            return fail(errno);
    }
    if (int error = WriteAll(file.fd.get(), pieces); error != 0)
        return fail(error);
    // Nothing made from an input that became shorter meanwhile takes the place of a file.
    if (source != nullptr)
        if (auto whole = source->Whole(); !whole)
            return fail(0);
    if (int error = PutInPlace(file, target, exists); error != 0)
        return fail(error);
    return Done{};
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
