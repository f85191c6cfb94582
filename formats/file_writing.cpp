// Writing files whole, through POSIX calls: a new file that takes the old
// one's place only once complete, and the rules for what may be replaced.
#include "file_writing.h"

#include "descriptor.h"
#include "file_attributes.h"
#include "messages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kestrava {

namespace {

// Links followed before giving up, as the system does (ELOOP).
constexpr int LargestLinkChain = 40;

Failure WriteFailure(const std::string& path, int error)
{
    return Failure{messages::CannotWrite(path, messages::WriteReason(error)), FailureKind::CannotWrite};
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

// The descriptor that `link` is, when it lies in the process's own folder of
// descriptors (/proc/self/fd, which /dev/fd and /dev/stdout lead to); else -1.
int OwnDescriptorLink(const fs::path& link)
{
    const std::string name = link.filename().string();
    int fd = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), fd);
    if (name.empty() || error != std::errc() || end != name.data() + name.size())
        return -1;
    std::unique_ptr<char, decltype(&std::free)> folder(::realpath(FolderOf(link).c_str(), nullptr), &std::free);
    if (!folder)
        return -1;
    const std::string process = "/proc/" + std::to_string(::getpid());
    const std::string thread = process + "/task/" + std::to_string(::gettid()) + "/fd";
    return folder.get() == process + "/fd" || folder.get() == thread ? fd : -1;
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
        // An input opened by the number that the name gives was not what the
        // name meant (/dev/fd/3, not open when the program started).
        if (IsHeldInput(OwnDescriptorLink(found.target))) {
            found.refusal = ReplaceRefusal::IsItsInput;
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

// A stop by SIGINT, SIGTERM, SIGHUP or SIGQUIT leaves nothing that the user
// did not name. Where a step from a temporary name to the output's own is
// short (a file of no name linked, then renamed), the signals are held back
// over it; a named temporary that lives while its bytes are written is
// removed by a handler that then ends the process as the signal would have.
// The handler is there only for that while, and only for a signal whose
// action is the default: an ignored signal stays ignored (nohup), and a
// program's own handler stays the program's.
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int StopSignalCount = int(std::size(StopSignals));

sigset_t StopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : StopSignals)
        sigaddset(&set, signal);
    return set;
}

// The stop signals held back while it lives; one that came meanwhile comes
// once it goes.
class StopsHeldBack {
public:
    StopsHeldBack()
    {
        const sigset_t stops = StopSignalSet();
        ::pthread_sigmask(SIG_BLOCK, &stops, &before_);
    }
    ~StopsHeldBack() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    StopsHeldBack(const StopsHeldBack&) = delete;
    StopsHeldBack& operator=(const StopsHeldBack&) = delete;

private:
    sigset_t before_;
};

// The named temporaries that a stop takes with it: a fixed table of
// lock-free slots, since the handler may run at any moment and may neither
// lock nor allocate.
struct StopTemporary {
    std::atomic<bool> taken{false};
    std::atomic<bool> ready{false};
    char path[PATH_MAX];
};
constexpr int StopTemporarySlots = 16;
StopTemporary stopTemporaries[StopTemporarySlots];

void OnStop(int signal)
{
    for (StopTemporary& temporary : stopTemporaries)
        if (temporary.ready.load(std::memory_order_acquire))
            ::unlink(temporary.path);
    // The default action, which comes once this handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

std::mutex stopActionsLock;
int namedTemporaries = 0;                           // how many live; the handler is there while any does
struct sigaction stopActionsBefore[StopSignalCount]; // where the handler took a default's place
bool stopActionTaken[StopSignalCount] = {};

void TakeDefaultStopActions()
{
    const std::lock_guard lock(stopActionsLock);
    if (namedTemporaries++ > 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnStop;
    action.sa_mask = StopSignalSet();
    action.sa_flags = SA_RESTART;
    for (int k = 0; k < StopSignalCount; ++k) {
        stopActionTaken[k] = ::sigaction(StopSignals[k], nullptr, &stopActionsBefore[k]) == 0 &&
                             stopActionsBefore[k].sa_handler == SIG_DFL &&
                             ::sigaction(StopSignals[k], &action, nullptr) == 0;
    }
}

void GiveBackStopActions()
{
    const std::lock_guard lock(stopActionsLock);
    if (--namedTemporaries > 0)
        return;
    for (int k = 0; k < StopSignalCount; ++k) {
        struct sigaction now {};
        // Unless the program has set an action of its own meanwhile.
        if (stopActionTaken[k] && ::sigaction(StopSignals[k], nullptr, &now) == 0 && now.sa_handler == OnStop)
            ::sigaction(StopSignals[k], &stopActionsBefore[k], nullptr);
        stopActionTaken[k] = false;
    }
}

// A named temporary in the table while it lives. By the path that the
// handler can use whatever the current folder becomes; without a free slot
// or with a path too long for one, the temporary has no such protection.
class StopRemovesTemporary {
public:
    StopRemovesTemporary() = default;
    StopRemovesTemporary(StopRemovesTemporary&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}
    StopRemovesTemporary& operator=(StopRemovesTemporary&&) = delete;
    ~StopRemovesTemporary() { Release(); }

    void Take(const std::string& temporary)
    {
        std::error_code ec;
        const std::string path = fs::absolute(temporary, ec).string();
        if (ec || path.size() >= PATH_MAX)
            return;
        for (int k = 0; k < StopTemporarySlots && slot_ < 0; ++k) {
            bool expected = false;
            if (stopTemporaries[k].taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
                slot_ = k;
        }
        if (slot_ < 0)
            return;
        TakeDefaultStopActions();
        std::memcpy(stopTemporaries[slot_].path, path.c_str(), path.size() + 1);
        stopTemporaries[slot_].ready.store(true, std::memory_order_release);
    }

    void Release()
    {
        if (slot_ < 0)
            return;
        StopTemporary& temporary = stopTemporaries[std::exchange(slot_, -1)];
        temporary.ready.store(false, std::memory_order_release);
        temporary.taken.store(false, std::memory_order_release);
        GiveBackStopActions();
    }

private:
    int slot_ = -1;
};

void AtMoment(ReplacementMoment moment)
{
    if (replacementMomentHook != nullptr)
        replacementMomentHook(moment);
}

// An output being written: a file of no name where the file system has them,
// so that a kill leaves nothing behind, else one under a temporary name, which
// goes with it unless it has taken its place.
struct NewFile {
    NewFile() = default;
    NewFile(NewFile&& other) noexcept
        : fd(std::move(other.fd)), temporary(std::exchange(other.temporary, {})), stop(std::move(other.stop)),
          left(std::move(other.left)), leftError(other.leftError)
    {
    }
    NewFile& operator=(NewFile&&) = delete;
    ~NewFile() { Discard(); }

    // Removes the temporary; one that the folder does not let go is `left`.
    void Discard()
    {
        if (!temporary.empty() && ::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
            leftError = errno;
            left = temporary;
        }
        temporary.clear();
        stop.Release();
    }

    FileDescriptor fd{-1};
    std::string temporary; // empty for a file of no name, and once it has its place
    StopRemovesTemporary stop;
    std::string left; // a temporary that could not be removed
    int leftError = 0;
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
    // No stop between the making of the name and the handler knowing it.
    const StopsHeldBack held;
    file.temporary = TemporaryNameIn(folder, [&fd, mode](const std::string& name) {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        return fd >= 0;
    });
    if (file.temporary.empty())
        return WriteFailure(path, errno);
    file.fd = FileDescriptor(fd);
    file.stop.Take(file.temporary);
    return file;
}

// Gives a complete new file the name `target`, in one step that replaces any
// file there, or with `onlyIfFree` one that fails with EEXIST on a name that
// is taken; 0, or an errno value. A file of no name is linked to the name
// when there is none yet, and otherwise under a temporary name that is then
// renamed over the old file. On failure the temporary is gone, or `left`.
int PutInPlace(NewFile& file, const fs::path& target, bool targetExists, bool onlyIfFree)
{
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd.get());
    auto link = [&self](const std::string& name) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (file.temporary.empty() && !targetExists) {
        if (link(target.string()))
            return file.fd.close() == 0 ? 0 : errno;
        if (errno != EEXIST || onlyIfFree)
            return errno;
    }
    // From a temporary name to the output's, no stop comes between; nor
    // between a failure and the temporary's removal.
    const StopsHeldBack held;
    auto failed = [&file](int error) {
        file.Discard();
        return error;
    };
    if (file.temporary.empty()) {
        file.temporary = TemporaryNameIn(FolderOf(target), link);
        if (file.temporary.empty())
            return errno;
    }
    AtMoment(ReplacementMoment::Named);
    if (file.fd.close() != 0)
        return failed(errno);
    if (onlyIfFree) {
        if (::link(file.temporary.c_str(), target.c_str()) != 0)
            return failed(errno);
        file.Discard();
        return 0;
    }
    if (::rename(file.temporary.c_str(), target.c_str()) != 0)
        return failed(errno);
    file.temporary.clear();
    file.stop.Release();
    return 0;
}

} // namespace

void (*replacementMomentHook)(ReplacementMoment) = nullptr;

Failure NotEnoughMemoryToWrite(const std::string& path)
{
    return Failure{messages::CannotWrite(path, messages::NotEnoughMemory()), FailureKind::CannotWrite};
}

Status WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes, const FileBytes* source)
{
    const ByteSpan piece[] = {bytes};
    return WriteFileReplacing(path, piece, source);
}

namespace {

// Writes the file; false, with nothing written, when `onlyIfFree` and an
// ordinary file has the name.
Result<bool> Write(const std::string& path, std::span<const ByteSpan> pieces, const FileBytes* source,
                   bool onlyIfFree)
{
    auto destination = FindDestination(path);
    if (!destination)
        return destination.failure();
    if (onlyIfFree && destination->exists && S_ISREG(destination->status.st_mode))
        return false;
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
    // A temporary that the folder does not let go is named beside it.
    auto fail = [&](int error) -> Result<bool> {
        file.Discard();
        Failure failure = WriteFailure(path, error);
        if (source != nullptr)
            if (auto whole = source->Whole(); !whole)
                failure = whole.failure();
        if (!file.left.empty())
            failure.message += " " + messages::CannotDeleteTemporary(file.left, messages::WriteReason(file.leftError));
        return failure;
    };

    // What the user set on the file outlives its replacement, as careful
    // editors keep it: owner and group where the system lets us (only the
    // group, or nothing, for most users), compared with what the new file was
    // given (a folder with the set-group-id bit gives its own group); then its
    // access list and other attributes; then the permissions. The set-id bits
    // come last, after the bytes: a change of owner and a write by an ordinary
    // user both clear them.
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
    AtMoment(ReplacementMoment::Writing);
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
    if (int error = PutInPlace(file, target, exists, onlyIfFree); error != 0) {
        if (onlyIfFree && error == EEXIST && file.left.empty())
            return false;
        return fail(error);
    }
    return true;
}

} // namespace

Status WriteFileReplacing(const std::string& path, std::span<const ByteSpan> pieces, const FileBytes* source)
{
    // What was made on the way goes with the stack.
    auto written = WithinMemoryToWrite(path, [&] { return Write(path, pieces, source, false); });
    if (!written)
        return written.failure();
    return Done{};
}

Result<bool> WriteFileIfAbsent(const std::string& path, std::span<const std::uint8_t> bytes, const FileBytes* source)
{
    const ByteSpan piece[] = {bytes};
    return WithinMemoryToWrite(path, [&] { return Write(path, piece, source, true); });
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
    case ReplaceRefusal::IsItsInput:
        return messages::IsItsInput();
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

} // namespace kestrava
