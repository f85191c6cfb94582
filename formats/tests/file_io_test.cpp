#include "file_io.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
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
