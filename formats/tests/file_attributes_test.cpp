// A replaced file keeps its access list and extended attributes, as far as
// they are the user's settings and no one gains access by them.
#include "file_io.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace testfiles;

namespace {

constexpr const char* AccessList = "system.posix_acl_access";
constexpr const char* DefaultAccessList = "system.posix_acl_default";

// An access list as the system keeps it in its attribute: a 4-byte version
// (2), then 8-byte entries {u16 tag, u16 permissions rwx = 4 2 1, u32 id},
// ordered by tag, then id; the id is all ones where the tag names no one.
enum AclTag : std::uint16_t {
    UserObj = 0x01,  // the owner
    User = 0x02,     // a named user
    GroupObj = 0x04, // the owning group
    Mask = 0x10,     // the most that named entries and the owning group get
    Other = 0x20,
};
struct AclEntry {
    AclTag tag;
    std::uint16_t permissions;
    std::uint32_t id = 0xFFFFFFFF;
};

ByteVector AccessListBytes(std::initializer_list<AclEntry> entries)
{
    Bytes bytes;
    bytes.i32(2);
    for (const AclEntry& e : entries)
        bytes.u16(e.tag).u16(e.permissions).i32(std::int32_t(e.id));
    return bytes.v;
}

// The owner reads and writes, the group reads, the other user reads and writes
// through an entry of its own, the rest nothing: the permission bits read 0660.
const ByteVector OtherUserMayWrite = AccessListBytes(
    {{UserObj, 6}, {User, 6, OtherUser}, {GroupObj, 4}, {Mask, 6}, {Other, 0}});

ByteVector Text(std::string_view text)
{
    return {text.begin(), text.end()};
}

// The attribute's value, or none when the file has no such attribute.
std::optional<ByteVector> Attribute(const std::string& path, const char* name)
{
    ByteVector value(65536);
    const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (got < 0)
        return std::nullopt;
    value.resize(std::size_t(got));
    return value;
}

bool SetAttribute(const std::string& path, const char* name, const ByteVector& value)
{
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

bool Superuser()
{
    return ::geteuid() == 0;
}

// What the other user gets opening `path` with `flags`: "opened", or the system's reason.
std::string OtherUserOpening(const std::string& path, int flags)
{
    const ChildRun run = RunInChild(
        [&]() -> std::string {
            const int fd = ::open(path.c_str(), flags);
            if (fd < 0)
                return std::strerror(errno);
            ::close(fd);
            return "opened";
        },
        true);
    return run.code == CannotBecomeOtherUser ? "cannot become the other user" : run.said;
}

// The test's own folder, where the file system keeps user attributes and
// access lists: in the temporary folder, else in the build folder that the
// tests run in; skipped where neither does.
class FileAttributes : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kestrava-attributes-") + std::to_string(::getpid()) + "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '_');
        std::string missing;
        for (const fs::path& base : {fs::temp_directory_path(), fs::current_path()}) {
            dir = base / name;
            fs::remove_all(dir);
            fs::create_directories(dir);
            fs::permissions(dir, fs::perms(0755)); // for the other user, whatever the umask
            Write("probe", Text("probe"));
            const bool user = SetAttribute(Path("probe"), "user.probe", Text("1"));
            const bool list = SetAttribute(Path("probe"), AccessList, OtherUserMayWrite);
            fs::remove(Path("probe"));
            if (user && list)
                return;
            missing += base.string() + (user ? " keeps no access lists; " : " keeps no user attributes; ");
            fs::remove_all(dir);
            dir.clear();
        }
        GTEST_SKIP() << missing;
    }
    void TearDown() override
    {
        if (!dir.empty())
            fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Write(const std::string& name, const ByteVector& bytes) const
    {
        ASSERT_TRUE(kestrava::WriteFileReplacing(Path(name), bytes).ok());
    }

    fs::path dir;
};

// The ways a file is replaced: by the library's write, and by the driver's
// vol-read, which writes a volume's member over it.
struct Replacer {
    const char* name;
    std::function<bool(const FileAttributes& folder, const std::string& out)> replace;
    friend void PrintTo(const Replacer& r, std::ostream* os) { *os << r.name; }
};

bool RunDriver(std::vector<std::string> args)
{
    std::vector<char*> argv;
    std::string driver = KESTRAVA_FORMATS_DRIVER;
    argv.push_back(driver.data());
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int error = posix_spawn(&child, driver.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    while (error == 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return error == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ReplacedFileAttributes : public FileAttributes, public ::testing::WithParamInterface<Replacer> {};

TEST_P(ReplacedFileAttributes, KeepsItsAccessListAndAttributes)
{
    const std::string out = Path("kept.bin");
    Write("kept.bin", Text("old content"));
    // Larger than any first guess at a value's size.
    ByteVector large(3000);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = std::uint8_t(i * 7);
    ASSERT_TRUE(SetAttribute(out, "user.note", Text("skin of the week")));
    ASSERT_TRUE(SetAttribute(out, "user.large", large));
    ASSERT_TRUE(SetAttribute(out, AccessList, OtherUserMayWrite));
    // The set-group-id bit too: what the permissions end as is what they were.
    ASSERT_EQ(::chmod(out.c_str(), 02660), 0);
    if (Superuser()) {
        ASSERT_EQ(OtherUserOpening(out, O_RDWR), "opened");
    }

    ASSERT_TRUE(GetParam().replace(*this, out));

    EXPECT_EQ(*ReadWholeFile(out), Text("new"));
    EXPECT_EQ(Attribute(out, "user.note"), Text("skin of the week"));
    EXPECT_EQ(Attribute(out, "user.large"), large);
    EXPECT_EQ(Attribute(out, AccessList), OtherUserMayWrite);
    struct stat status {};
    ASSERT_EQ(::stat(out.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 02660u) << std::oct << status.st_mode;
    if (Superuser()) {
        EXPECT_EQ(OtherUserOpening(out, O_RDWR), "opened");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ReplacedFileAttributes,
    ::testing::Values(Replacer{"WriteFileReplacing",
                               [](const FileAttributes&, const std::string& out) {
                                   return kestrava::WriteFileReplacing(out, Text("new")).ok();
                               }},
                      Replacer{"DriverVolRead",
                               [](const FileAttributes&, const std::string& out) {
                                   const std::string volume = out + ".vol";
                                   const ByteVector bytes = VolBytes({{"member.bin", "new"}}).bytes;
                                   if (!kestrava::WriteFileReplacing(volume, bytes).ok())
                                       return false;
                                   const bool done = RunDriver({"vol-read", volume, "0", out});
                                   fs::remove(volume);
                                   return done;
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder's default access list gives every new file in it an access list;
// a file that replaces one without a list has none all the same, so that
// the folder's entries do not open it to more users than before.
TEST_F(FileAttributes, AReplacedFileWithoutAnAccessListGetsNoneFromItsFolder)
{
    ASSERT_TRUE(SetAttribute(dir.string(), DefaultAccessList,
                             AccessListBytes({{UserObj, 7}, {User, 7, OtherUser}, {GroupObj, 5}, {Mask, 7}, {Other, 5}})));
    const std::string out = Path("plain.bin");
    Write("plain.bin", Text("old"));
    ASSERT_EQ(::removexattr(out.c_str(), AccessList), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);

    ASSERT_TRUE(kestrava::WriteFileReplacing(out, Text("new")).ok());

    EXPECT_EQ(Attribute(out, AccessList), std::nullopt);
    struct stat status {};
    ASSERT_EQ(::stat(out.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u) << std::oct << status.st_mode;
    if (Superuser()) {
        EXPECT_EQ(OtherUserOpening(out, O_WRONLY), std::strerror(EACCES));
    }
    // A new file is what the folder makes of it, as any new file there.
    Write("new.bin", Text("new"));
    EXPECT_NE(Attribute(Path("new.bin"), AccessList), std::nullopt);
}

// File capabilities let a program run with privileges, as a set-user-id bit
// does, and the system drops them whenever the file is written: new bytes
// under the old name do not inherit them. The user's other attributes stay.
TEST_F(FileAttributes, AReplacedFileLosesItsCapabilities)
{
    if (!Superuser())
        GTEST_SKIP() << "only the superuser may give a file capabilities";
    const std::string out = Path("tool");
    Write("tool", Text("old"));
    ASSERT_EQ(::chmod(out.c_str(), 0755), 0);
    // Revision 2 with the effective flag; permitted: binding low ports (bit 10).
    Bytes capabilities;
    capabilities.i32(0x02000001).i32(1 << 10).i32(0).i32(0).i32(0);
    if (!SetAttribute(out, "security.capability", capabilities.v))
        GTEST_SKIP() << "this file system keeps no capabilities: " << std::strerror(errno);
    ASSERT_TRUE(SetAttribute(out, "user.note", Text("tool")));

    ASSERT_TRUE(kestrava::WriteFileReplacing(out, Text("new")).ok());

    EXPECT_EQ(Attribute(out, "security.capability"), std::nullopt);
    EXPECT_EQ(Attribute(out, "user.note"), Text("tool"));
}

} // namespace
