#include "file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace kestrava;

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
    EXPECT_NE(missing.error().find("x.bin"), std::string::npos);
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
    EXPECT_EQ(*ReadFileRange(Path("r.bin"), 8, 5), Bytes("89"));
    EXPECT_TRUE(ReadFileRange(Path("r.bin"), 20, 5)->empty());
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
