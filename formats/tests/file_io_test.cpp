#include "file_io.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <cstddef>
#include <iterator>
#include <string>
#include <tuple>
#include <thread>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kestrava;
using testfiles::FindFileIgnoringCase;
using testfiles::ReadWholeFile;

namespace {

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kestrava-fileio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Folder() const { return dir.string() + "/"; }
    fs::path dir;
};

std::vector<std::uint8_t> Bytes(std::string_view s)
{
    return {s.begin(), s.end()};
}

} // namespace

TEST_F(FileIoTest, WriteReplacesAndReadsBack)
{
    std::ofstream(Path("out.bin")) << "a much longer old content";
    ASSERT_TRUE(WriteFileReplacing(Path("out.bin"), Bytes("new")).ok());
    auto read = ReadWholeFile(Path("out.bin"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, Bytes("new"));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, FailedWriteKeepsTheOldFile)
{
    std::ofstream(Path("keep.bin")) << "old";
    fs::permissions(Path("keep.bin"), fs::perms::owner_read);
    auto status = WriteFileReplacing(Path("keep.bin"), Bytes("new"));
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find("keep.bin"), std::string::npos);
    fs::permissions(Path("keep.bin"), fs::perms::owner_all);
    EXPECT_EQ(*ReadWholeFile(Path("keep.bin")), Bytes("old"));

    auto missing = WriteFileReplacing(Path("no-such-folder/x.bin"), Bytes("x"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Cannot write \"" + Path("no-such-folder/x.bin") + "\": its folder does not exist.");
}

TEST_F(FileIoTest, ReadErrorsNameTheFile)
{
    auto r = ReadWholeFile(Path("absent.bin"));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("absent.bin"), std::string::npos);
    EXPECT_FALSE(ReadWholeFile(Folder()).ok());
}

TEST_F(FileIoTest, RangeStopsAtTheEnd)
{
    std::ofstream(Path("r.bin")) << "0123456789";
    auto tail = ReadFileBytes(Path("r.bin"), 8, 5);
    ASSERT_TRUE(tail.ok());
    EXPECT_EQ(std::vector<std::uint8_t>(tail->bytes().begin(), tail->bytes().end()), Bytes("89"));
    EXPECT_TRUE(ReadFileBytes(Path("r.bin"), 20, 5)->empty());
}

TEST_F(FileIoTest, FindsNamesIgnoringCase)
{
    std::ofstream(Path("grey.pal")) << "x";
    EXPECT_EQ(FindFileIgnoringCase(Folder(), "Grey.PAL"), Path("grey.pal"));
    EXPECT_EQ(FindFileIgnoringCase(Folder(), "grey.pal"), Path("grey.pal"));
    EXPECT_EQ(FindFileIgnoringCase(Folder(), "gray.pal"), std::nullopt);
    EXPECT_EQ(FindFileIgnoringCase(Folder() + "missing/", "grey.pal"), std::nullopt);
    fs::create_directory(dir / "Folder.pal");
    EXPECT_EQ(FindFileIgnoringCase(Folder(), "folder.pal"), std::nullopt);
}

TEST_F(FileIoTest, AnOutputNameAsLongAsTheFileSystemAllowsCanBeWritten)
{
    // The temporary file beside it has a short name of its own.
    const std::string longest(255, 'n');
    std::ofstream(Path(longest)) << "old";
    ASSERT_TRUE(WriteFileReplacing(Path(longest), Bytes("new")).ok());
    EXPECT_EQ(*ReadWholeFile(Path(longest)), Bytes("new"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, AReplacedFileKeepsItsPermissions)
{
    for (auto mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755), fs::perms(0200)}) {
        std::ofstream(Path("kept.bin")) << "old";
        fs::permissions(Path("kept.bin"), mode);
        ASSERT_TRUE(WriteFileReplacing(Path("kept.bin"), Bytes("new")).ok());
        EXPECT_EQ(fs::status(Path("kept.bin")).permissions(), mode) << int(mode);
        fs::permissions(Path("kept.bin"), fs::perms::owner_all);
        EXPECT_EQ(*ReadWholeFile(Path("kept.bin")), Bytes("new"));
    }
    // A new file gets what any new file gets: 0666 less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_TRUE(WriteFileReplacing(Path("new.bin"), Bytes("new")).ok());
    EXPECT_EQ(fs::status(Path("new.bin")).permissions(), fs::perms(0666 & ~mask));
}

TEST_F(FileIoTest, AReplacedFileKeepsItsOwnerWhereTheSystemAllows)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give a file to another owner";
    std::ofstream(Path("owned.bin")) << "old";
    ASSERT_EQ(::chown(Path("owned.bin").c_str(), 4321, 8765), 0);
    ASSERT_TRUE(WriteFileReplacing(Path("owned.bin"), Bytes("new")).ok());
    struct stat status {};
    ASSERT_EQ(::stat(Path("owned.bin").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 8765u);
}

TEST_F(FileIoTest, WritingThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink)
{
    fs::create_directory(dir / "real");
    std::ofstream(Path("real/target.bin")) << "an old and longer content";
    fs::permissions(Path("real/target.bin"), fs::perms(0600));
    fs::create_symlink("real/target.bin", dir / "relative.lnk");         // relative to its own folder
    fs::create_symlink(dir / "relative.lnk", dir / "chained.lnk");       // a link to a link
    fs::create_symlink(dir / "real" / "absent.bin", dir / "dangling.lnk"); // a target yet to be made

    ASSERT_TRUE(WriteFileReplacing(Path("relative.lnk"), Bytes("one")).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "relative.lnk"));
    EXPECT_EQ(fs::read_symlink(dir / "relative.lnk"), "real/target.bin");
    EXPECT_EQ(*ReadWholeFile(Path("real/target.bin")), Bytes("one"));
    EXPECT_EQ(fs::status(Path("real/target.bin")).permissions(), fs::perms(0600));

    ASSERT_TRUE(WriteFileReplacing(Path("chained.lnk"), Bytes("two")).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "chained.lnk"));
    EXPECT_TRUE(fs::is_symlink(dir / "relative.lnk"));
    EXPECT_EQ(*ReadWholeFile(Path("real/target.bin")), Bytes("two"));

    ASSERT_TRUE(WriteFileReplacing(Path("dangling.lnk"), Bytes("three")).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.lnk"));
    EXPECT_EQ(*ReadWholeFile(Path("real/absent.bin")), Bytes("three"));

    // The temporary files lay beside the targets, and none is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);

    fs::create_symlink("loop.lnk", dir / "loop.lnk");
    auto loop = WriteFileReplacing(Path("loop.lnk"), Bytes("x"));
    ASSERT_FALSE(loop.ok());
    EXPECT_NE(loop.error().find("symbolic links"), std::string::npos) << loop.error();
}

TEST_F(FileIoTest, APiecedFileIsItsPiecesInOrder)
{
    // More pieces than one gathered write takes, some of them empty.
    std::vector<std::uint8_t> all;
    std::vector<std::vector<std::uint8_t>> parts;
    for (int k = 0; k < 3000; ++k) {
        parts.emplace_back(std::size_t(k % 7), std::uint8_t(k));
        all.insert(all.end(), parts.back().begin(), parts.back().end());
    }
    std::vector<ByteSpan> pieces(parts.begin(), parts.end());
    ASSERT_TRUE(WriteFileReplacing(Path("pieces.bin"), pieces).ok());
    EXPECT_EQ(*ReadWholeFile(Path("pieces.bin")), all);

    ASSERT_TRUE(WriteFileReplacing(Path("none.bin"), std::span<const ByteSpan>()).ok());
    EXPECT_TRUE(ReadWholeFile(Path("none.bin"))->empty());
}

TEST_F(FileIoTest, FileBytesAreTheFilesBytesSmallOrLarge)
{
    for (std::size_t size : {std::size_t(0), std::size_t(10), std::size_t(3 << 20) + 5}) {
        std::vector<std::uint8_t> content(size);
        for (std::size_t i = 0; i < size; ++i)
            content[i] = std::uint8_t(i * 13 + i / 4096);
        ASSERT_TRUE(WriteFileReplacing(Path("bytes.bin"), content).ok());

        auto whole = ReadFileBytes(Path("bytes.bin"));
        ASSERT_TRUE(whole.ok()) << whole.error();
        EXPECT_TRUE(std::equal(whole->bytes().begin(), whole->bytes().end(), content.begin(), content.end()));

        // A range that starts inside a page, and one that runs past the end.
        const std::uint64_t offset = size / 3 + 1;
        auto range = ReadFileBytes(Path("bytes.bin"), offset, size);
        ASSERT_TRUE(range.ok()) << range.error();
        const std::size_t expected = size > offset ? size - std::size_t(offset) : 0;
        ASSERT_EQ(range->size(), expected);
        EXPECT_TRUE(expected == 0 || std::equal(range->bytes().begin(), range->bytes().end(),
                                                content.begin() + std::ptrdiff_t(offset)));
        FileBytes moved = std::move(*range);
        EXPECT_EQ(moved.size(), expected);
    }
    auto missing = ReadFileBytes(Path("absent.bin"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Cannot read \"" + Path("absent.bin") + "\": it does not exist.");
    auto folder = ReadFileBytes(Folder());
    ASSERT_FALSE(folder.ok());
    EXPECT_NE(folder.error().find("it is a folder, not a file"), std::string::npos) << folder.error();
}

TEST_F(FileIoTest, AFolderViewReadsTheFolderOnceAndLearnsWhatIsWritten)
{
    std::ofstream(Path("500.PAL")) << "x";
    std::ofstream(Path("grey.pal")) << "x";
    FolderView view(Folder());
    EXPECT_EQ(view.Find("grey.pal"), Path("grey.pal")); // the exact name: the folder is not read yet
    EXPECT_EQ(view.Find("500.pal"), Path("500.PAL"));   // read now
    EXPECT_EQ(view.Find("501.pal"), std::nullopt);

    // A file made behind the view's back is not seen; one that the call writes and adds is.
    std::ofstream(Path("502.pal")) << "x";
    EXPECT_EQ(view.Find("502.pal"), std::nullopt);
    std::ofstream(Path("503.pal")) << "x";
    view.Add("503.pal");
    EXPECT_EQ(view.Find("503.PAL"), Path("503.pal"));
    view.Add("500.Pal");
    EXPECT_EQ(view.Find("500.pal"), Path("500.PAL")); // still the first spelling in byte order
    EXPECT_EQ(view.Find("500.Pal"), Path("500.Pal")); // the exact one
}

// The edges of the file system at an output name and at an input.
namespace {

using testfiles::ChildRun;
using testfiles::OtherGroup;
using testfiles::OtherUser;
using testfiles::RunInChild;
using testfiles::TempFolder;

// A third and a fourth user, owners of shared folders and of the files links lead to.
constexpr uid_t FolderOwner = 4321;
constexpr uid_t VictimOwner = 5555;

bool Superuser()
{
    return ::geteuid() == 0;
}

// What stands at `path`, as far as a refused write must leave it: its kind,
// permissions, owner, size, inode, device number, content and where a link leads.
std::string Standing(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return "absent";
    std::string text = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid) + ":" +
                       std::to_string(status.st_gid) + " " + std::to_string(status.st_size) + " #" +
                       std::to_string(status.st_ino) + " dev " + std::to_string(status.st_rdev);
    if (S_ISLNK(status.st_mode))
        text += " -> " + fs::read_symlink(path).string();
    if (S_ISREG(status.st_mode)) {
        auto bytes = ReadWholeFile(path);
        text += " " + (bytes ? std::string(bytes->begin(), bytes->end()) : bytes.error());
    }
    return text;
}

// Every name under the folder with what stands there.
std::string Everything(const TempFolder& files)
{
    std::string text;
    for (const auto& entry : fs::recursive_directory_iterator(files.Folder()))
        text += entry.path().string() + ": " + Standing(entry.path().string()) + "\n";
    return text;
}

// A socket bound at `path`, by a name relative to its folder (a socket's
// path has a short limit); -1 with errno set when it cannot be made.
int BindSocketAt(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const fs::path here = fs::current_path();
    fs::current_path(fs::path(path).parent_path());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = fs::path(path).filename().string();
    std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    fs::current_path(here);
    if (bound != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// In a child process: makes the program see the system's guard of shared folders
// against links switched on, through a private view of the setting where the
// system's is off (the file `on` holds "1"); a reason when that cannot be done.
std::optional<std::string> SeeLinksGuarded(const std::string& on)
{
    std::ifstream setting("/proc/sys/fs/protected_symlinks");
    char value = '1';
    if (setting >> value && value != '0')
        return std::nullopt;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(on.c_str(), "/proc/sys/fs/protected_symlinks", nullptr, MS_BIND, nullptr) != 0)
        return std::string("fs.protected_symlinks is 0 and cannot be shown as 1 in a private mount namespace: ") +
               std::strerror(errno);
    return std::nullopt;
}

// One output name that holds something a write may not replace, or a link.
struct OutputCase {
    const char* name;
    bool superuser;     // its making needs the superuser (a device, files of other owners)
    bool linksGuarded;  // written where the system guards shared folders against links
    bool asOtherUser;   // written by OtherUser, in a folder of that user's
    std::string out;    // the output name, in the test's folder
    std::function<std::optional<std::string>(TempFolder&)> make; // a reason to skip when it cannot be made
    std::string reason;   // after "Cannot write "out": "; empty when the write replaces `replaced`
    std::string replaced; // the file that a write that succeeds replaces
};
void PrintTo(const OutputCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputName : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputName, IsRefusedAndLeftAsItWasOrReplacedThroughItsLink)
{
    const auto& c = GetParam();
    if (c.superuser && !Superuser())
        GTEST_SKIP() << "only the superuser can make files of other owners and devices";
    TempFolder files;
    fs::permissions(files.Folder(), fs::perms(0755)); // for the case's other user, whatever the umask
    files.Write("victim/file", Bytes("old"));
    files.Write("guard-on", Bytes("1\n"));
    if (auto skip = c.make(files))
        GTEST_SKIP() << *skip;
    const std::string before = Everything(files);

    auto write = [&]() -> std::string {
        if (c.linksGuarded)
            if (auto reason = SeeLinksGuarded(files.Path("guard-on")))
                return "skip: " + *reason;
        auto status = WriteFileReplacing(files.Path(c.out), Bytes("new"));
        return status ? "written" : status.error();
    };
    const ChildRun run = RunInChild(write, c.asOtherUser);
    ASSERT_EQ(run.code, 0) << run.said;
    if (run.said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << run.said.substr(6);

    if (!c.reason.empty()) {
        EXPECT_EQ(run.said, "Cannot write \"" + files.Path(c.out) + "\": " + c.reason + ".");
        EXPECT_EQ(Everything(files), before);
    } else {
        EXPECT_EQ(run.said, "written");
        EXPECT_EQ(files.Read(c.replaced), Bytes("new"));
        EXPECT_TRUE(fs::is_symlink(files.Path(c.out)));
    }
}

// A link owned by `owner` at shared/hawk.bmp to `target`, in a folder with
// the sticky bit that everyone may write, owned by `folderOwner`.
std::function<std::optional<std::string>(TempFolder&)> SharedLink(const std::string& target, uid_t owner,
                                                                 uid_t folderOwner, mode_t folderMode = 01777)
{
    return [=](TempFolder& files) -> std::optional<std::string> {
        fs::create_directory(files.Path("shared"));
        fs::create_symlink(files.Path(target), files.Path("shared/hawk.bmp"));
        if (::chown(files.Path("victim/file").c_str(), VictimOwner, VictimOwner) != 0 ||
            ::chmod(files.Path("victim/file").c_str(), 0666) != 0 ||
            ::lchown(files.Path("shared/hawk.bmp").c_str(), owner, owner) != 0 ||
            ::chown(files.Path("shared").c_str(), folderOwner, folderOwner) != 0 ||
            ::chmod(files.Path("shared").c_str(), folderMode) != 0)
            return std::string("cannot give the files to other users: ") + std::strerror(errno);
        return std::nullopt;
    };
}

const std::string NotOrdinary = "it is not an ordinary file";
const std::string ReadOnly = "the file is read-only";
const std::string NotFollowed =
    "it is a symbolic link that another user put in a shared folder, and such a link is not followed";

INSTANTIATE_TEST_SUITE_P(
    Table, OutputName,
    ::testing::Values(
        OutputCase{"CharacterDevice", true, false, false, "nul",
                   [](TempFolder& f) -> std::optional<std::string> {
                       if (::mknod(f.Path("nul").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                           return std::string("cannot make a device: ") + std::strerror(errno);
                       return std::nullopt;
                   },
                   NotOrdinary, ""},
        OutputCase{"NamedPipe", false, false, false, "pipe",
                   [](TempFolder& f) -> std::optional<std::string> {
                       EXPECT_EQ(::mkfifo(f.Path("pipe").c_str(), 0666), 0);
                       return std::nullopt;
                   },
                   NotOrdinary, ""},
        OutputCase{"Socket", false, false, false, "sock",
                   [](TempFolder& f) -> std::optional<std::string> {
                       EXPECT_GE(BindSocketAt(f.Path("sock")), 0) << std::strerror(errno);
                       return std::nullopt;
                   },
                   NotOrdinary, ""},
        OutputCase{"LinkToADevice", false, false, false, "pipe.lnk",
                   [](TempFolder& f) -> std::optional<std::string> {
                       EXPECT_EQ(::mkfifo(f.Path("pipe").c_str(), 0666), 0);
                       fs::create_symlink(f.Path("pipe"), f.Path("pipe.lnk"));
                       return std::nullopt;
                   },
                   NotOrdinary, ""},
        OutputCase{"Folder", false, false, false, "folder",
                   [](TempFolder& f) -> std::optional<std::string> {
                       fs::create_directory(f.Path("folder"));
                       return std::nullopt;
                   },
                   "a folder of that name is in the way", ""},
        OutputCase{"ReadOnlyFile", false, false, false, "victim/file",
                   [](TempFolder& f) -> std::optional<std::string> {
                       fs::permissions(f.Path("victim/file"), fs::perms(0444));
                       return std::nullopt;
                   },
                   ReadOnly, ""},
        // Writable by its owner only, in a folder of the user's: renaming over it
        // would replace what writing it may not.
        OutputCase{"AnotherOwnersFileInTheUsersFolder", true, false, true, "mine/file",
                   [](TempFolder& f) -> std::optional<std::string> {
                       f.Write("mine/file", Bytes("old"));
                       fs::permissions(f.Path("mine/file"), fs::perms(0644));
                       if (::chown(f.Path("mine").c_str(), OtherUser, OtherGroup) != 0)
                           return std::string("cannot give the folder to another user: ") + std::strerror(errno);
                       return std::nullopt;
                   },
                   ReadOnly, ""},
        OutputCase{"AnotherUsersLinkInASharedFolder", true, true, false, "shared/hawk.bmp",
                   SharedLink("victim/file", OtherUser, FolderOwner), NotFollowed, ""},
        OutputCase{"AnotherUsersDanglingLinkInASharedFolder", true, true, false, "shared/hawk.bmp",
                   SharedLink("victim/absent", OtherUser, FolderOwner), NotFollowed, ""},
        // Links the system follows: the file they lead to is replaced, and the link stays.
        OutputCase{"TheSharedFolderOwnersLink", true, true, false, "shared/hawk.bmp",
                   SharedLink("victim/file", FolderOwner, FolderOwner), "", "victim/file"},
        OutputCase{"AnotherUsersLinkInAFolderWithoutTheStickyBit", true, true, false, "shared/hawk.bmp",
                   SharedLink("victim/file", OtherUser, FolderOwner, 0777), "", "victim/file"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Set-id bits outlive a replacement by an ordinary user, whose writes the
// system clears them on. The superuser's writes keep them anyway, so that run
// writes as another user who owns the file and its folder.
TEST(ReplacedFile, KeepsItsSetIdBits)
{
    for (mode_t mode : {04755, 02755, 06750, 01644}) {
        TempFolder files;
        fs::permissions(files.Folder(), fs::perms(0755)); // for the other user, whatever the umask
        files.Write("own/tool", Bytes("old"));
        const std::string tool = files.Path("own/tool");
        if (Superuser()) {
            ASSERT_EQ(::chown(files.Path("own").c_str(), OtherUser, OtherGroup), 0);
            ASSERT_EQ(::chown(tool.c_str(), OtherUser, OtherGroup), 0);
        }
        ASSERT_EQ(::chmod(tool.c_str(), mode), 0);
        const ChildRun run = RunInChild(
            [&] {
                auto status = WriteFileReplacing(tool, Bytes("new"));
                return status ? std::string("written") : status.error();
            },
            Superuser());
        ASSERT_EQ(run.said, "written");
        struct stat status {};
        ASSERT_EQ(::stat(tool.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(files.Read("own/tool"), Bytes("new"));
    }
}

// A set-id bit lets a program run as the file's owner or group: it stays only
// where the new file has that owner or group, as cp -p keeps it. The file is
// replaced in a folder of the writer's, by the superuser (who can keep the
// owner) or by an ordinary user (who cannot give a file away).
struct SetIdCase {
    const char* name;
    uid_t owner;      // of the replaced file
    gid_t group;
    mode_t mode;
    bool asOtherUser; // written by OtherUser, else by the superuser
    mode_t expected;  // the new file's
    uid_t newOwner;
    gid_t newGroup;
};
void PrintTo(const SetIdCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplacedSetIdFile : public ::testing::TestWithParam<SetIdCase> {};

TEST_P(ReplacedSetIdFile, KeepsABitOnlyWithItsOwnerOrGroup)
{
    const auto& c = GetParam();
    if (!Superuser())
        GTEST_SKIP() << "only the superuser can make files of other owners";
    TempFolder files;
    fs::permissions(files.Folder(), fs::perms(0755)); // for the other user, whatever the umask
    files.Write("own/tool", Bytes("old"));
    const std::string tool = files.Path("own/tool");
    if (c.asOtherUser) {
        ASSERT_EQ(::chown(files.Path("own").c_str(), OtherUser, OtherGroup), 0);
    }
    ASSERT_EQ(::chown(tool.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(tool.c_str(), c.mode), 0);
    const ChildRun run = RunInChild(
        [&] {
            auto status = WriteFileReplacing(tool, Bytes("new"));
            return status ? std::string("written") : status.error();
        },
        c.asOtherUser);
    if (run.code == testfiles::CannotBecomeOtherUser)
        GTEST_SKIP() << "the superuser here cannot become another user";
    ASSERT_EQ(run.said, "written");
    struct stat status {};
    ASSERT_EQ(::stat(tool.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.expected) << std::oct << status.st_mode;
    EXPECT_EQ(status.st_uid, c.newOwner);
    EXPECT_EQ(status.st_gid, c.newGroup);
    EXPECT_EQ(files.Read("own/tool"), Bytes("new"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplacedSetIdFile,
    ::testing::Values(
        SetIdCase{"AUserReplacingTheSuperusersSetUidFile", 0, 0, 04777, true, 0777, OtherUser, OtherGroup},
        SetIdCase{"AUserReplacingTheSuperusersSetUidAndSetGidFile", 0, 0, 06757, true, 0757, OtherUser, OtherGroup},
        SetIdCase{"AUserReplacingTheirFileOfAGroupTheyAreNotIn", OtherUser, 0, 02775, true, 0775, OtherUser,
                  OtherGroup},
        SetIdCase{"AUserReplacingAnotherOwnersFileOfTheirGroup", FolderOwner, OtherGroup, 06777, true, 02777,
                  OtherUser, OtherGroup},
        SetIdCase{"TheSuperuserReplacingAnotherOwnersFile", FolderOwner, FolderOwner, 06755, false, 06755,
                  FolderOwner, FolderOwner}),
    [](const auto& info) { return std::string(info.param.name); });

// The file that takes a replaced file's place is the owner's alone until it
// has that file's permissions: another user who opened it in between could
// read the new bytes whatever its mode became. Seen where the file system
// has no unnamed files, so that the file has a name meanwhile, with the
// permissions set afterwards left out, so that it keeps those it was made with.
#if defined(__x86_64__)
constexpr std::uint32_t SystemArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t SystemArch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t SystemArch = 0;
#endif

// In a child process: unnamed files refused, as some file systems refuse
// them, and fchmod done as nothing; false when the filter cannot be set.
bool WithoutUnnamedFilesOrLaterPermissions()
{
    const std::uint32_t unnamed = O_TMPFILE & ~O_DIRECTORY;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SystemArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])), // the flags' low half
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamed, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return SystemArch != 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(NamedTemporaryFile, IsTheOwnersAloneWhenItReplacesAFile)
{
    const std::pair<bool, mode_t> cases[] = {
        {true, 0600},  // replacing a file of 0644
        {false, 0644}, // a new file: what the umask leaves of 0666, as ever
    };
    for (const auto& [replacing, expected] : cases) {
        TempFolder files;
        const std::string out = files.Path("secret");
        if (replacing) {
            files.Write("secret", Bytes("old"));
            ASSERT_EQ(::chmod(out.c_str(), 0644), 0);
        }
        const ChildRun run = RunInChild([&]() -> std::string {
            ::umask(022);
            if (!WithoutUnnamedFilesOrLaterPermissions())
                return std::string("skip: no system call filter can be set here: ") + std::strerror(errno);
            auto status = WriteFileReplacing(out, Bytes("new"));
            return status ? std::string("written") : status.error();
        });
        if (run.said.rfind("skip: ", 0) == 0)
            GTEST_SKIP() << run.said.substr(6);
        ASSERT_EQ(run.said, "written");
        struct stat status {};
        ASSERT_EQ(::stat(out.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, expected) << replacing;
        EXPECT_EQ(files.Read("secret"), Bytes("new"));
        EXPECT_EQ(files.Files(), std::vector<std::string>{"secret"}); // the temporary took its place
    }
}

// A run stopped by SIGINT, SIGTERM, SIGHUP or SIGQUIT while a file is
// replaced ends by that signal and leaves the old file or the new one, and
// nothing else: where the file system has unnamed files and where the
// temporary is named from the start. The child stops itself at the moment.
struct StopCase {
    const char* name;
    bool named; // unnamed files refused, as some file systems refuse them
    ReplacementMoment moment;
    const char* standing; // what the output holds afterwards
};

int stopSignal = 0;
ReplacementMoment stopMoment = ReplacementMoment::Writing;

void StopAtTheMoment(ReplacementMoment moment)
{
    if (moment == stopMoment)
        ::raise(stopSignal);
}

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoppedReplacement : public ::testing::TestWithParam<std::tuple<int, StopCase>> {};

TEST_P(StoppedReplacement, LeavesTheOldFileOrTheNewAndNothingElse)
{
    const auto& [signal, c] = GetParam();
    TempFolder files;
    files.Write("out", Bytes("old"));
    const ChildRun run = RunInChild([&]() -> std::string {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore); // SIGQUIT's default
        std::signal(signal, SIG_DFL);      // whatever the tests were started with
        if (c.named && !WithoutUnnamedFilesOrLaterPermissions())
            return std::string("skip: no system call filter can be set here: ") + std::strerror(errno);
        stopSignal = signal;
        stopMoment = c.moment;
        replacementMomentHook = StopAtTheMoment;
        auto status = WriteFileReplacing(files.Path("out"), Bytes("new"));
        return status ? std::string("not stopped") : status.error();
    });
    if (run.said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << run.said.substr(6);
    EXPECT_EQ(run.signal, signal) << run.said;
    EXPECT_EQ(files.Files(), std::vector<std::string>{"out"});
    EXPECT_EQ(files.Read("out"), Bytes(c.standing));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoppedReplacement,
    ::testing::Combine(::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                       ::testing::Values(StopCase{"UnnamedWhileWritten", false, ReplacementMoment::Writing, "old"},
                                         StopCase{"UnnamedOnceNamed", false, ReplacementMoment::Named, "new"},
                                         StopCase{"NamedWhileWritten", true, ReplacementMoment::Writing, "old"},
                                         StopCase{"NamedOnceComplete", true, ReplacementMoment::Named, "new"})),
    [](const auto& info) {
        return std::string(sigabbrev_np(std::get<0>(info.param))) + std::get<1>(info.param).name;
    });

// The handler that removes a named temporary is there only while one lives,
// and only for a stop whose action is the default: an ignored one stays
// ignored (as under nohup) and a program's own handler stays the program's.
int ownStops = 0;
std::string actionsWhileWritten;

void OwnStop(int)
{
    ++ownStops;
}

// SIGINT, SIGTERM and SIGHUP's actions: ignored, default, own or taken (the library's).
std::string StopActions()
{
    std::string text;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        ::sigaction(signal, nullptr, &action);
        text += action.sa_handler == SIG_IGN   ? "ignored "
                : action.sa_handler == SIG_DFL ? "default "
                : action.sa_handler == OwnStop ? "own "
                                               : "taken ";
    }
    return text;
}

TEST(StopDuringReplacement, LeavesIgnoredAndHandledSignalsAsTheyWere)
{
    TempFolder files;
    files.Write("out", Bytes("old"));
    const ChildRun run = RunInChild([&]() -> std::string {
        if (!WithoutUnnamedFilesOrLaterPermissions())
            return std::string("skip: no system call filter can be set here: ") + std::strerror(errno);
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGTERM, OwnStop);
        std::signal(SIGHUP, SIG_DFL);
        replacementMomentHook = [](ReplacementMoment moment) {
            if (moment != ReplacementMoment::Writing)
                return;
            actionsWhileWritten = StopActions();
            ::raise(SIGINT);
            ::raise(SIGTERM);
        };
        auto status = WriteFileReplacing(files.Path("out"), Bytes("new"));
        return (status ? std::string("written") : status.error()) + "; while written: " + actionsWhileWritten +
               "; after: " + StopActions() + "; own handler called " + std::to_string(ownStops);
    });
    if (run.said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << run.said.substr(6);
    EXPECT_EQ(run.said, "written; while written: ignored own taken ; after: ignored own default ; own handler called 1");
    EXPECT_EQ(files.Files(), std::vector<std::string>{"out"});
    EXPECT_EQ(files.Read("out"), Bytes("new"));
}

// An append-only folder lets a file be made but no name go: the temporary
// that could not take the old file's place stays, and the message names it.
TEST(AppendOnlyFolder, NamesTheTemporaryThatCannotBeDeleted)
{
    TempFolder files;
    files.Write("box/o.bin", Bytes("old"));
    const int box = ::open(files.Path("box").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(box, 0);
    int flags = 0;
    if (::ioctl(box, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= FS_APPEND_FL, ::ioctl(box, FS_IOC_SETFLAGS, &flags)) != 0) {
        const int error = errno;
        ::close(box);
        GTEST_SKIP() << "no folder can be made append-only here (the file system or the user's rights): "
                     << std::strerror(error);
    }
    auto status = WriteFileReplacing(files.Path("box/o.bin"), Bytes("new"));
    const std::vector<std::string> left = files.Files("box");
    flags &= ~FS_APPEND_FL;
    EXPECT_EQ(::ioctl(box, FS_IOC_SETFLAGS, &flags), 0) << std::strerror(errno); // so that the folder can go
    ::close(box);

    ASSERT_FALSE(status.ok());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1], "o.bin");
    EXPECT_EQ(left[0].rfind(".kestrava-", 0), 0u) << left[0];
    const std::string refused = "you are not allowed to write into its folder";
    EXPECT_EQ(status.error(), "Cannot write \"" + files.Path("box/o.bin") + "\": " + refused +
                                  ". Cannot delete the temporary file \"" + files.Path("box/" + left[0]) +
                                  "\": " + refused + ".");
    EXPECT_EQ(files.Read("box/o.bin"), Bytes("old"));
}

// A folder with the set-group-id bit gives a new file its own group; the
// replaced file's group, which the user may set, is what it keeps.
TEST(ReplacedFile, KeepsItsGroupInAFolderThatGivesItsOwn)
{
    gid_t folderGroup = OtherGroup;
    if (!Superuser()) {
        // An ordinary user may give the folder only a group of theirs other than their own.
        std::vector<gid_t> groups(std::size_t(std::max(::getgroups(0, nullptr), 0)));
        groups.resize(std::size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
        auto other = std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != ::getegid(); });
        if (other == groups.end())
            GTEST_SKIP() << "the user belongs to no group but their own, so no folder can give another";
        folderGroup = *other;
    }
    TempFolder files;
    files.Write("shared/file", Bytes("old"));
    ASSERT_EQ(::chown(files.Path("shared").c_str(), uid_t(-1), folderGroup), 0);
    ASSERT_EQ(::chmod(files.Path("shared").c_str(), 02775), 0);
    ASSERT_TRUE(WriteFileReplacing(files.Path("shared/file"), Bytes("new")));
    struct stat status {};
    ASSERT_EQ(::stat(files.Path("shared/file").c_str(), &status), 0);
    EXPECT_EQ(status.st_gid, ::getegid());
    EXPECT_EQ(files.Read("shared/file"), Bytes("new"));
    // A new file there still gets the folder's.
    ASSERT_TRUE(WriteFileReplacing(files.Path("shared/new"), Bytes("new")));
    ASSERT_EQ(::stat(files.Path("shared/new").c_str(), &status), 0);
    EXPECT_EQ(status.st_gid, folderGroup);
}

// The descriptor by which the process holds `path` open, or -1.
int DescriptorOf(const std::string& path)
{
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return -1;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        struct stat held {};
        if (::stat(entry.path().c_str(), &held) == 0 && held.st_dev == file.st_dev && held.st_ino == file.st_ino)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// A mapped input is held open while its output is made: a name that leads to
// it through that descriptor is refused, however the name gets there, while
// its own name is replaced, as a routine's output may replace its input.
TEST(HeldInput, IsNoOutputThroughItsDescriptor)
{
    TempFolder files;
    const std::vector<std::uint8_t> old(300 * 1024, 'o');
    files.Write("in", old);
    auto input = ReadFileBytes(files.Path("in"));
    ASSERT_TRUE(input.ok()) << input.error();
    const int fd = DescriptorOf(files.Path("in"));
    ASSERT_GE(fd, 0);
    const std::string number = std::to_string(fd);
    fs::create_symlink("/dev/fd/" + number, files.Path("link"));
    for (const std::string& out : {"/dev/fd/" + number, "/proc/self/fd/" + number, files.Path("link")}) {
        auto written = WriteFileReplacing(out, Bytes("new"), &*input);
        ASSERT_FALSE(written.ok()) << out;
        EXPECT_EQ(written.error(), "Cannot write \"" + out + "\": it leads to the file that it is made from.");
        EXPECT_EQ(written.kind(), FailureKind::CannotWrite);
        EXPECT_EQ(WhyNotReplaceable(out), ReplaceRefusal::IsItsInput) << out;
        EXPECT_EQ(files.Read("in"), old) << out;
    }
    EXPECT_EQ(files.Files(), (std::vector<std::string>{"in", "link"}));
    ASSERT_TRUE(WriteFileReplacing(files.Path("in"), Bytes("new"), &*input));
    EXPECT_EQ(files.Read("in"), Bytes("new"));
}

// Inputs that open() cannot take as files: a socket, and a terminal, which
// must not become the program's own by being opened.
TEST(InputThatIsNoFile, IsRefusedAsNotAnOrdinaryFile)
{
    TempFolder files;
    ASSERT_GE(BindSocketAt(files.Path("sock")), 0) << std::strerror(errno);
    auto socket = ReadFileBytes(files.Path("sock"));
    ASSERT_FALSE(socket.ok());
    EXPECT_EQ(socket.error(), "Cannot read \"" + files.Path("sock") + "\": it is not an ordinary file.");

    // In a session of its own, a process has no terminal until it opens one without O_NOCTTY.
    const ChildRun run = RunInChild([]() -> std::string {
        if (::setsid() < 0)
            return "skip: no session of its own";
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname(master) == nullptr)
            return "skip: no pseudo-terminal can be made";
        const std::string terminal = ::ptsname(master);
        auto read = ReadFileBytes(terminal);
        const std::string said = read ? "read" : read.error();
        if (::open("/dev/tty", O_RDONLY | O_NOCTTY) >= 0)
            return said + " / the terminal became the process's own";
        return said == "Cannot read \"" + terminal + "\": it is not an ordinary file." ? "refused" : said;
    });
    if (run.said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << run.said.substr(6);
    EXPECT_EQ(run.said, "refused");
}

// A bus error that another program sent, or the program raised, is not an
// access to a mapped input: it gets what it would have had without the guard,
// and the guard stays for the mapped inputs. Each case runs in a fresh process,
// so that the guard takes the action that the case set as the one before it.
class BusSignal : public ::testing::Test {
protected:
    void SetUp() override
    {
        style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, style); }
    std::string style;

    // Maps a large input, sends the signal both ways, then cuts the input
    // short and reads it all: 0 when the guard told that it became shorter.
    static int SendThenShorten(const TempFolder& files)
    {
        const std::string path = files.Path("large.bin");
        files.Write("large.bin", testfiles::ByteVector(1 << 20, 7));
        auto bytes = ReadFileBytes(path);
        if (!bytes)
            return 2;
        ::raise(SIGBUS);
        ::kill(::getpid(), SIGBUS);
        if (::truncate(path.c_str(), 4096) != 0)
            return 3;
        unsigned sum = 0;
        for (std::size_t k = 0; k < bytes->size(); k += 4096)
            sum += bytes->data()[k];
        auto whole = bytes->Whole();
        if (whole || whole.error() != "Cannot read \"" + path + "\": it became shorter while it was read.")
            return 4;
        return sum == 7 ? 0 : 5; // the first page's byte, then zeros
    }
};

std::atomic<int> busSignalsHandled{0};

// A sent signal that was ignored changes nothing for the program's other
// calls, whatever the flags of the ignoring action: a write that waits on a
// full pipe goes on waiting and then writes, and nothing else happens.
class IgnoredBusSignal : public BusSignal, public ::testing::WithParamInterface<int> {
protected:
    // With the guard in place, a write waits on a full pipe while another
    // thread sends the signal and then reads; 0 when the write wrote it all.
    static int SentWhileAWriteWaits(const TempFolder& files, int flags)
    {
        struct sigaction ignored {};
        ignored.sa_handler = SIG_IGN;
        ignored.sa_flags = flags;
        sigemptyset(&ignored.sa_mask);
        if (::sigaction(SIGBUS, &ignored, nullptr) != 0)
            return 2;
        files.Write("large.bin", testfiles::ByteVector(1 << 20, 7));
        auto bytes = ReadFileBytes(files.Path("large.bin"));
        int ends[2];
        if (!bytes || ::pipe2(ends, O_NONBLOCK) != 0)
            return 3;
        const char block[4096] = {};
        while (::write(ends[1], block, sizeof block) > 0) {
        }
        if (::fcntl(ends[1], F_SETFL, 0) != 0)
            return 4;
        const pid_t writer = ::gettid();
        std::thread sender([&] {
            sigset_t bus;
            sigemptyset(&bus);
            sigaddset(&bus, SIGBUS);
            ::pthread_sigmask(SIG_BLOCK, &bus, nullptr); // so that the writer gets it
            const std::string syscall = "/proc/self/task/" + std::to_string(writer) + "/syscall";
            for (std::string call; call != std::to_string(SYS_write);) {
                std::ifstream(syscall) >> call;
                std::this_thread::yield();
            }
            ::kill(::getpid(), SIGBUS);
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // for the signal to arrive
            char taken[sizeof block];
            static_cast<void>(::read(ends[0], taken, sizeof taken));
        });
        const ssize_t wrote = ::write(ends[1], block, sizeof block);
        const int error = errno;
        sender.join();
        return wrote == ssize_t(sizeof block) ? 0 : error == EINTR ? 5 : 6;
    }
};

TEST_P(IgnoredBusSignal, LeavesAWriteThatWaitsToWrite)
{
    TempFolder files;
    EXPECT_EXIT(std::exit(SentWhileAWriteWaits(files, GetParam())), ::testing::ExitedWithCode(0), "");
}

// SA_SIGINFO: the action's handler is SIG_IGN all the same, not a function to call.
INSTANTIATE_TEST_SUITE_P(Flags, IgnoredBusSignal, ::testing::Values(0, SA_SIGINFO),
                         [](const auto& info) { return info.param == 0 ? "Ignored" : "IgnoredWithSigInfo"; });

TEST_F(BusSignal, EndsTheProcessByDefault)
{
    TempFolder files;
    files.Write("large.bin", testfiles::ByteVector(1 << 20, 7));
    EXPECT_EXIT(
        {
            std::signal(SIGBUS, SIG_DFL);
            auto bytes = ReadFileBytes(files.Path("large.bin"));
            ::raise(SIGBUS);
            std::exit(bytes ? 0 : 2);
        },
        ::testing::KilledBySignal(SIGBUS), "");
}

TEST_F(BusSignal, StaysIgnoredWhenIgnored)
{
    TempFolder files;
    EXPECT_EXIT(
        {
            std::signal(SIGBUS, SIG_IGN);
            std::exit(SendThenShorten(files));
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(BusSignal, GoesToTheHandlerBefore)
{
    TempFolder files;
    EXPECT_EXIT(
        {
            std::signal(SIGBUS, [](int) { ++busSignalsHandled; });
            const int shortened = SendThenShorten(files);
            std::exit(shortened != 0 ? shortened : busSignalsHandled == 2 ? 0 : 6);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
