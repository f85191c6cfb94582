// The file system, through POSIX calls: the one file of the formats library
// that talks to the operating system.
#include "file_io.h"

#include "messages.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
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
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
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

// Opens a file for reading and gives its status; a folder or a device is refused.
Result<int> OpenForReading(const std::string& path, struct stat& status)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ReadFailure(path, errno);
    if (::fstat(fd, &status) != 0) {
        int error = errno;
        ::close(fd);
        return ReadFailure(path, error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return Failure{messages::CannotRead(path, S_ISDIR(status.st_mode) ? messages::IsAFolder()
                                                                           : messages::NotAnOrdinaryFile())};
    }
    return fd;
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
            break; // the file shrank while we read it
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

// A new file in `folder`, under a short name of its own, so that it fits
// beside an output whose name is as long as the file system allows.
Result<std::pair<int, std::string>> CreateTemporaryIn(const fs::path& folder, const std::string& path)
{
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".kestrava-%08llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFu));
        std::string temporary = (folder / name).string();
        // 0666 less the umask: what a new output gets when it replaces nothing.
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return std::pair{fd, temporary};
        if (errno != EEXIST)
            return WriteFailure(path, errno);
    }
    return WriteFailure(path, EEXIST);
}

} // namespace

FileBytes::FileBytes(FileBytes&& other) noexcept
    : buffer_(std::move(other.buffer_)), mapping_(std::exchange(other.mapping_, nullptr)),
      mappingLength_(std::exchange(other.mappingLength_, 0)), data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0))
{
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept
{
    FileBytes old(std::move(*this)); // released at the end of this call
    buffer_ = std::move(other.buffer_);
    mapping_ = std::exchange(other.mapping_, nullptr);
    mappingLength_ = std::exchange(other.mappingLength_, 0);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    return *this;
}

FileBytes::~FileBytes()
{
    if (mapping_ != nullptr)
        ::munmap(mapping_, mappingLength_);
}

Result<FileBytes> ReadFileBytes(const std::string& path)
{
    return ReadFileBytes(path, 0, UINT64_MAX);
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
        // with no fault per page and no copy. (A file that another program
        // shortens while it is mapped can no longer be read past its new end.)
        const auto page = std::uint64_t(::sysconf(_SC_PAGESIZE));
        const std::uint64_t start = offset - offset % page;
        const std::uint64_t length = size + (offset - start);
        void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), off_t(start));
        if (mapping != MAP_FAILED) {
            bytes.mapping_ = mapping;
            bytes.mappingLength_ = length;
            bytes.data_ = static_cast<const std::uint8_t*>(mapping) + (offset - start);
            bytes.size_ = size;
            return bytes;
        }
        // Some file systems cannot map; they can still be read.
    }
    bytes.buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    std::int64_t got = ReadAt(fd.get(), offset, bytes.buffer_.get(), size);
    if (got < 0)
        return ReadFailure(path, errno);
    bytes.data_ = bytes.buffer_.get();
    bytes.size_ = std::size_t(got);
    return bytes;
}

Result<std::vector<std::uint8_t>> ReadFileRange(const std::string& path, std::uint64_t offset, std::uint64_t count)
{
    struct stat status {};
    auto opened = OpenForReading(path, status);
    if (!opened)
        return opened.failure();
    FileDescriptor fd(*opened);
    std::vector<std::uint8_t> bytes(Available(std::uint64_t(status.st_size), offset, count));
    std::int64_t got = ReadAt(fd.get(), offset, bytes.data(), bytes.size());
    if (got < 0)
        return ReadFailure(path, errno);
    bytes.resize(std::size_t(got));
    return bytes;
}

Result<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path)
{
    return ReadFileRange(path, 0, UINT64_MAX);
}

Result<std::uint64_t> FileSize(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return ReadFailure(path, errno);
    if (!S_ISREG(status.st_mode))
        return Failure{messages::CannotRead(path, S_ISDIR(status.st_mode) ? messages::IsAFolder()
                                                                           : messages::NotAnOrdinaryFile())};
    return std::uint64_t(status.st_size);
}

Status WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const ByteSpan piece[] = {bytes};
    return WriteFileReplacing(path, piece);
}

Status WriteFileReplacing(const std::string& path, std::span<const ByteSpan> pieces)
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

    auto created = CreateTemporaryIn(target.parent_path().empty() ? fs::path(".") : target.parent_path(), path);
    if (!created)
        return created.failure();
    FileDescriptor fd(created->first);
    const std::string& temporary = created->second;
    auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        return WriteFailure(path, error);
    };

    if (exists) {
        // What the user set on the file outlives its replacement, as careful
        // editors keep it: owner and group where the system lets us (only the
        // group, or nothing, for most users), then the mode, which a change of
        // owner would have cleared of its set-id bits.
        static const uid_t ourOwner = ::geteuid();
        static const gid_t ourGroup = ::getegid();
        if ((old.st_uid != ourOwner || old.st_gid != ourGroup) &&
            ::fchown(fd.get(), old.st_uid, old.st_gid) != 0 && ::fchown(fd.get(), uid_t(-1), old.st_gid) != 0) {
            // Neither: the new file has our owner and group, as any file we create.
        }
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0)
            return fail(errno);
    }
    if (int error = WriteAll(fd.get(), pieces); error != 0)
        return fail(error);
    if (fd.close() != 0)
        return fail(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(errno);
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

std::optional<std::string> FindFileIgnoringCase(const std::string& folder, const std::string& name)
{
    return FolderView(folder).Find(name);
}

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
    if (!read_)
        return; // reading the folder later finds it there
    names_.insert(name);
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
        std::string name = it->path().filename().string();
        names_.insert(name);
        // Of several spellings, the first in byte order, so that the choice is stable.
        auto [first, added] = firstSpelling_.try_emplace(LowerAscii(name), name);
        if (!added && name < first->second)
            first->second = name;
    }
}

bool FileExists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace kestrava
