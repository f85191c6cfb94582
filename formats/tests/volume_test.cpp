/*
 * Tests the reading of volume files and the command-line driver built on it. The volumes are built
 * in memory by testfiles::VolBytes, written into a fresh temporary folder, and then read back with
 * ReadVolDirectory and ReadVolMember. From the tests, a volume's layout is a four-byte tag, a
 * directory offset, a "nams" block of names and an "indx" block of 17-byte entries, and each
 * member's bytes begin 8 bytes after its data offset. Damaged volumes are made by overwriting one
 * field or cutting the byte vector, and each case must name both the volume and the fault. The
 * driver tests run the driver through the shell, and one memory test reads a member under an
 * address-space limit in a child process.
 */
#include "file_io.h"
#include "shown_name_cases.h"
#include "test_files.h"
#include "volume.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using namespace kestrava;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters one byte each, so that text can be compared with member bytes.
Bytes ToBytes(std::string_view s)
{
    return {s.begin(), s.end()};
}

using testfiles::PutI32;
using testfiles::VolMember;
using Volume = testfiles::VolFile;

// Every test volume is tagged "PVOL" unless a test asks for another tag.
Volume BuildVolume(const std::vector<VolMember>& members, std::string_view tag = "PVOL")
{
    return testfiles::VolBytes(members, tag);
}

// Three members, the second compressed, the last name without its NUL; names
// out of alphabetical order, so that a sorted directory shows.
const std::vector<VolMember> ThreeMembers = {
    {std::string("zeta\\art\\a.pbmp\0", 16), "hello", 0, 7},
    {std::string("b.pba\0", 6), "zz", 5, -1},
    {"c.ppl", "xyz", 0, 123456},
};

// Each test gets its own TempFolder, and Write returns the full path so that the result can go
// straight to the readers.
class VolumeTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return files.Path(name); }
    std::string Write(const std::string& name, const Bytes& bytes) const
    {
        files.Write(name, bytes);
        return Path(name);
    }
    testfiles::TempFolder files;
};

} // namespace

// The expected entries are Name, LeadValue, NameOffset, DataOffset, Size and Compression, taken
// from each member's fields. The name offsets are 0, 16 and 22 because the first name takes 16
// bytes and the second 6.
TEST_F(VolumeTest, ListsEntriesAsStoredInIndexOrderAndReadsStoredMembers)
{
    Volume v = BuildVolume(ThreeMembers);
    std::string path = Write("three.vol", v.bytes);

    auto directory = ReadVolDirectory(path);
    ASSERT_TRUE(directory.ok()) << directory.error();
    VolDirectory expected = {
        {"zeta\\art\\a.pbmp", 7, 0, v.dataOffsets[0], 5, 0},
        {"b.pba", -1, 16, v.dataOffsets[1], 2, 5},
        {"c.ppl", 123456, 22, v.dataOffsets[2], 3, 0},
    };
    EXPECT_EQ(*directory, expected);

    auto first = ReadVolMember(path, (*directory)[0]);
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(*first, ToBytes("hello"));
    auto last = ReadVolMember(path, (*directory)[2]);
    ASSERT_TRUE(last.ok()) << last.error();
    EXPECT_EQ(*last, ToBytes("xyz"));

    // Entry 1 is listed with compression 5 but cannot be read, and its error must quote the name
    // and say that it is compressed.
    auto compressed = ReadVolMember(path, (*directory)[1]);
    ASSERT_FALSE(compressed.ok());
    EXPECT_NE(compressed.error().find("\"b.pba\""), std::string::npos) << compressed.error();
    EXPECT_NE(compressed.error().find("compressed"), std::string::npos) << compressed.error();
}

// Runs the same reads for tags in other cases and other orders, and for arbitrary four-byte tags.
class VolumeTagTest : public VolumeTest, public ::testing::WithParamInterface<std::string> {};

// Only "PVOL" keeps the directory at DirOffset; member data never moves.
TEST_P(VolumeTagTest, DirectoryMovesWithTheTagAndMembersDoNot)
{
    Volume v = BuildVolume(ThreeMembers, GetParam());
    std::string path = Write("tagged.vol", v.bytes);
    auto directory = ReadVolDirectory(path);
    ASSERT_TRUE(directory.ok()) << directory.error();
    ASSERT_EQ(directory->size(), 3u);
    EXPECT_EQ((*directory)[2].Name, "c.ppl");
    auto member = ReadVolMember(path, (*directory)[0]);
    ASSERT_TRUE(member.ok()) << member.error();
    EXPECT_EQ(*member, ToBytes("hello"));
}

INSTANTIATE_TEST_SUITE_P(Tags, VolumeTagTest,
                         ::testing::Values(std::string("PVOL"), std::string("pvol"), std::string("PVOl"),
                                           std::string("VOLP"), std::string(4, '\0'), std::string(4, '\xFF')));

// The names total 27 bytes, so one pad byte follows. The index header therefore begins 8 bytes of
// names header and 28 bytes of names after the directory.
TEST_F(VolumeTest, OddNamesSizeIsFollowedByOnePadByte)
{
    // 4 + 15 + 8 = 27 bytes of names.
    Volume v = BuildVolume({{std::string("one\0", 4), "1"},
                            {std::string("folder\\two.bin\0", 15), "22"},
                            {std::string("three\0x\0", 8), "333"}});
    ASSERT_EQ(v.indexHeader, v.directory + 8 + 28);
    auto directory = ReadVolDirectory(Write("odd.vol", v.bytes));
    ASSERT_TRUE(directory.ok()) << directory.error();
    ASSERT_EQ(directory->size(), 3u);
    EXPECT_EQ((*directory)[1].Name, "folder\\two.bin");
    EXPECT_EQ((*directory)[2].Name, "three");
    // The third name stops at its first NUL, so "x" is dropped. Size is 3, from the member data
    // "333".
    EXPECT_EQ((*directory)[2].Size, 3);
}

TEST_F(VolumeTest, NamesEndAtTheFirstNulOrAtTheEndOfTheirRange)
{
    // The first name is 28 bytes: 19 characters, a NUL, then 8 bytes that must be ignored.
    Volume v = BuildVolume({
        {std::string("maps\\ice\\floor.pbmp\0old\\junk", 28), "a"}, // folders, then bytes after the NUL
        {"", "b"},                                                 // an empty range
        {std::string("\xE9t\xE9\0", 4), "c"},                      // code-page bytes kept as they are
        {"last\\no-nul", "d"},                                     // runs to the end of the block
    });
    auto directory = ReadVolDirectory(Write("names.vol", v.bytes));
    ASSERT_TRUE(directory.ok()) << directory.error();
    ASSERT_EQ(directory->size(), 4u);
    EXPECT_EQ((*directory)[0].Name, "maps\\ice\\floor.pbmp");
    EXPECT_EQ((*directory)[1].Name, "");
    // The empty name's offset is 28, equal to the next entry's offset, which gives a range of zero
    // bytes.
    EXPECT_EQ((*directory)[1].NameOffset, 28);
    EXPECT_EQ((*directory)[2].Name, "\xE9t\xE9");
    EXPECT_EQ((*directory)[3].Name, "last\\no-nul");
}

// The names block is 2 bytes, an even size, so no pad byte follows and the "indx" header sits at
// 120 + 8 + 2 = 130. The single entry runs from 138 to 154.
TEST_F(VolumeTest, MemberBytesBeginEightBytesAfterDataOffset)
{
    // Every byte holds its own offset; the directory is written over the pattern at 120.
    Bytes b(200);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = std::uint8_t(i);
    std::memcpy(b.data(), "PVOL", 4);
    PutI32(b, 4, 120); // DirOffset
    std::memcpy(b.data() + 120, "nams", 4);
    PutI32(b, 124, 2); // NamesSize
    b[128] = 'm';
    b[129] = 0;
    std::memcpy(b.data() + 130, "indx", 4);
    PutI32(b, 134, 17);  // IndexSize
    PutI32(b, 138, 0);   // LeadValue
    PutI32(b, 142, 0);   // NameOffset
    PutI32(b, 146, 100); // DataOffset
    PutI32(b, 150, 5);   // Size
    b[154] = 0;          // Compression
    std::string path = Write("at100.vol", b);

    auto directory = ReadVolDirectory(path);
    ASSERT_TRUE(directory.ok()) << directory.error();
    ASSERT_EQ(directory->size(), 1u);
    auto member = ReadVolMember(path, (*directory)[0]);
    ASSERT_TRUE(member.ok()) << member.error();
    // DataOffset is 100, so the five bytes are read from 108 to 112, and each byte holds its own
    // offset.
    EXPECT_EQ(*member, (Bytes{108, 109, 110, 111, 112}));
}

TEST_F(VolumeTest, EmptyIndexAndEmptyMember)
{
    // A volume with no members gives an empty directory, not an error.
    auto empty = ReadVolDirectory(Write("empty.vol", BuildVolume({}).bytes));
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_TRUE(empty->empty());

    std::string path = Write("zero.vol", BuildVolume({{"nothing", ""}}).bytes);
    auto directory = ReadVolDirectory(path);
    ASSERT_TRUE(directory.ok()) << directory.error();
    ASSERT_EQ(directory->size(), 1u);
    auto member = ReadVolMember(path, (*directory)[0]);
    ASSERT_TRUE(member.ok()) << member.error();
    EXPECT_TRUE(member->empty());
}

TEST_F(VolumeTest, VolumeThatCannotBeOpened)
{
    // Both a missing file and a folder must fail, with the path quoted. ReadVolMember must fail on
    // them too, even with a hand-made entry.
    for (const std::string& path : {Path("missing.vol"), files.Folder()}) {
        auto directory = ReadVolDirectory(path);
        ASSERT_FALSE(directory.ok()) << path;
        EXPECT_NE(directory.error().find("\"" + path + "\""), std::string::npos) << directory.error();
        EXPECT_FALSE(ReadVolMember(path, {"a", 0, 0, 0, 0, 0}).ok());
    }
}

namespace {

struct DamagedCase {
    const char* name;
    std::function<void(Volume&)> damage;
    const char* error; // what the message must say
};

// Writes a 32-bit value into the volume's bytes at the given offset, for damaging one field.
Volume& Set(Volume& v, std::size_t at, std::int32_t value)
{
    PutI32(v.bytes, at, value);
    return v;
}

// Cuts the volume's bytes to the given size, for imitating a file that ends early.
void Cut(Volume& v, std::size_t size)
{
    v.bytes.resize(size);
}

// Fields of index entry k.
std::size_t NameOffsetAt(const Volume& v, std::size_t k) { return v.EntryAt(k) + 4; }
// Within a 17-byte entry, LeadValue sits at +0, NameOffset at +4, DataOffset at +8, Size at +12
// and Compression at +16.
std::size_t DataOffsetAt(const Volume& v, std::size_t k) { return v.EntryAt(k) + 8; }
std::size_t SizeAt(const Volume& v, std::size_t k) { return v.EntryAt(k) + 12; }

// Each case damages a copy of ThreeMembers, and its text must appear after the "is damaged"
// prefix. In IndexSizeFarPastTheEnd the size is 17 × 100,000,000 = 1,700,000,000, a whole number
// of entries that still fits in 32 bits, so the failure comes from the file's length.
const DamagedCase DamagedCases[] = {
    {"EmptyFile", [](Volume& v) { Cut(v, 0); }, "the file ends before its header"},
    {"ShorterThanHeader", [](Volume& v) { Cut(v, 7); }, "the file ends before its header"},
    {"NegativeDirOffset", [](Volume& v) { Set(v, 4, -1); }, "its directory offset is negative (-1)"},
    {"DirOffsetPastTheEnd", [](Volume& v) { Set(v, 4, std::int32_t(v.bytes.size()) - 4); },
     "the file ends before the names-block header"},
    {"ShiftedDirOffsetBeyond32Bits",
     [](Volume& v) {
         // The reversed tag makes the expected offset 2147483655, which is 16 more than DirOffset
         // (2147483639). For this tag the names header is looked for 16 bytes further on, past
         // INT32_MAX.
         std::memcpy(v.bytes.data(), "LOVP", 4);
         Set(v, 4, INT32_MAX - 8);
     },
     "the names-block header would begin at offset 2147483655, past the largest offset a volume can have (2147483647)"},
    {"NamesHeaderCut", [](Volume& v) { Cut(v, v.directory + 6); }, "the file ends before the names-block header"},
    {"NegativeNamesSize", [](Volume& v) { Set(v, v.directory + 4, -22); }, "its names size is negative (-22)"},
    {"NamesSizePastTheEnd", [](Volume& v) { Set(v, v.directory + 4, INT32_MAX); },
     "the file ends before the names block"},
    {"IndexHeaderCut", [](Volume& v) { Cut(v, v.indexHeader + 5); }, "the file ends before the index-block header"},
    {"NegativeIndexSize", [](Volume& v) { Set(v, v.indexHeader + 4, -17); }, "its index size is negative (-17)"},
    {"IndexSizeBelowOneEntry", [](Volume& v) { Set(v, v.indexHeader + 4, 16); },
     "its index size 16 is not a whole number of 17-byte entries"},
    {"IndexSizeWithRemainder", [](Volume& v) { Set(v, v.indexHeader + 4, 35); },
     "its index size 35 is not a whole number of 17-byte entries"},
    {"IndexCut", [](Volume& v) { Cut(v, v.bytes.size() - 1); }, "the file ends before the index"},
    {"IndexSizeFarPastTheEnd", [](Volume& v) { Set(v, v.indexHeader + 4, 17 * 100'000'000); },
     "the file ends before the index"},
    {"NegativeNameOffset", [](Volume& v) { Set(v, NameOffsetAt(v, 0), -3); },
     "the name offset of entry 0 is negative (-3)"},
    {"NameOffsetsOutOfOrder", [](Volume& v) { Set(v, NameOffsetAt(v, 1), 25); },
     "the name of entry 1 ends before it begins"},
    {"LastNameOffsetPastNamesSize",
     [](Volume& v) {
         // The index is cut to one entry whose name offset of 28 lies past the names size of 27.
         // Its name would end at 27, before it begins.
         Set(v, v.indexHeader + 4, 17);
         Set(v, NameOffsetAt(v, 0), 28);
     },
     "the name of entry 0 ends before it begins (its name offset is 28, the names size 27)"},
    {"NameRunsOutOfTheNamesBlock",
     [](Volume& v) {
         // With the offsets set to 0, 30 and 31, entry 0's name covers 30 bytes, but the names
         // block holds only 27.
         Set(v, NameOffsetAt(v, 1), 30);
         Set(v, NameOffsetAt(v, 2), 31);
     },
     "the name of entry 0 (30 bytes at name offset 0) lies outside the names block"},
    {"NegativeDataOffset", [](Volume& v) { Set(v, DataOffsetAt(v, 0), -8); },
     "the data offset of entry 0 (\"zeta\\art\\a.pbmp\") is negative (-8)"},
    {"NegativeSize", [](Volume& v) { Set(v, SizeAt(v, 2), -1); }, "the size of entry 2 (\"c.ppl\") is negative (-1)"},
    {"MemberPastTheEnd", [](Volume& v) { Set(v, SizeAt(v, 0), std::int32_t(v.bytes.size())); },
     "the file ends before the data of entry 0"},
    // Compressed members are never read, but their bytes must lie in the file all the same.
    {"CompressedMemberBeyond32Bits", [](Volume& v) { Set(v, DataOffsetAt(v, 1), INT32_MAX - 4); },
     "the data of entry 1 (\"b.pba\") would begin at offset 2147483651, past the largest offset"},
};

// Lets gtest show each case by its name instead of by its bytes.
void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedVolumeTest : public VolumeTest, public ::testing::WithParamInterface<DamagedCase> {};

} // namespace

TEST_P(DamagedVolumeTest, GivesAnErrorNamingTheVolumeAndTheProblem)
{
    Volume v = BuildVolume(ThreeMembers);
    GetParam().damage(v);
    std::string path = Write("damaged.vol", v.bytes);
    auto directory = ReadVolDirectory(path);
    ASSERT_FALSE(directory.ok()) << "read " << directory->size() << " entries";
    EXPECT_NE(directory.error().find("The volume \"" + path + "\" is damaged: "), std::string::npos)
        << directory.error();
    EXPECT_NE(directory.error().find(GetParam().error), std::string::npos) << directory.error();
}

INSTANTIATE_TEST_SUITE_P(Damaged, DamagedVolumeTest, ::testing::ValuesIn(DamagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be read as a volume and does not begin with "PVOL" is
// first said to be no volume, then what was found; a damaged "PVOL" file is
// only damaged, and a sound volume of another tag is read as ever.
TEST_F(VolumeTest, AFileThatIsNoVolumeIsSaidToBeNone)
{
    // An index size of 18 is not a multiple of 17. This volume is therefore damaged while its tag
    // is not "PVOL".
    Volume lower = BuildVolume(ThreeMembers, "pvol");
    Set(lower, lower.indexHeader + 4, 18);
    Volume damaged = BuildVolume(ThreeMembers);
    Set(damaged, damaged.indexHeader + 4, 18);
    struct Case {
        const char* name;
        Bytes bytes;
        bool noVolume;
        const char* found;
    } cases[] = {
        {"notes.txt", ToBytes("These are notes, not a volume."), true, "\" is damaged: "},
        {"two.bytes", ToBytes("PV"), true, "the file ends before its header"},
        {"lower.vol", lower.bytes, true, "its index size 18"},
        {"damaged.vol", damaged.bytes, false, "its index size 18"},
    };
    for (const Case& c : cases) {
        const std::string path = Write(c.name, c.bytes);
        auto directory = ReadVolDirectory(path);
        ASSERT_FALSE(directory.ok()) << c.name;
        const std::string noVolume =
            "The file \"" + path + "\" does not look like a volume: it does not start with \"PVOL\". The volume \"" +
            path + "\"";
        // The rfind at position 0 tests whether the message starts with the no-volume sentence.
        EXPECT_EQ(directory.error().rfind(noVolume, 0) == 0, c.noVolume) << directory.error();
        EXPECT_NE(directory.error().find(c.found), std::string::npos) << directory.error();
    }
    // The same "pvol" tag with a sound index reads normally.
    auto other = ReadVolDirectory(Write("other.vol", BuildVolume(ThreeMembers, "pvol").bytes));
    ASSERT_TRUE(other.ok()) << other.error();
    EXPECT_EQ(other->size(), 3u);
}

TEST_F(VolumeTest, MemberOutsideTheFileIsRefused)
{
    Volume v = BuildVolume(ThreeMembers);
    std::string path = Write("three.vol", v.bytes);
    auto directory = ReadVolDirectory(path);
    ASSERT_TRUE(directory.ok()) << directory.error();
    // This is the good entry for "c.ppl". The cases below keep its name and change the offsets or
    // the size.
    const VolDirectoryEntry good = (*directory)[2];
    const std::int32_t fileSize = std::int32_t(v.bytes.size());

    struct Case {
        VolDirectoryEntry entry;
        const char* error;
    } cases[] = {
        {{"c.ppl", 0, 0, -1, 3, 0}, "the data offset of the member \"c.ppl\" is negative (-1)"},
        {{"c.ppl", 0, 0, good.DataOffset, -3, 0}, "the size of the member \"c.ppl\" is negative (-3)"},
        {{"c.ppl", 0, 0, good.DataOffset, fileSize, 0}, "the file ends before the data of the member \"c.ppl\""},
        {{"c.ppl", 0, 0, fileSize - 8, 1, 0}, "the file ends before the data of the member \"c.ppl\""},
        {{"c.ppl", 0, 0, INT32_MAX, 0, 0}, "past the largest offset a volume can have"},
    };
    for (const Case& c : cases) {
        auto member = ReadVolMember(path, c.entry);
        ASSERT_FALSE(member.ok()) << c.error;
        EXPECT_NE(member.error().find("The volume \"" + path + "\" is damaged: "), std::string::npos) << member.error();
        EXPECT_NE(member.error().find(c.error), std::string::npos) << member.error();
    }

    // The volume lost its end after its directory was read.
    fs::resize_file(path, std::uintmax_t(good.DataOffset + 8 + 2));
    // The file now ends 2 bytes into the 3-byte member. The entry read earlier no longer fits, and
    // ReadVolMember must notice the shorter file.
    auto member = ReadVolMember(path, good);
    ASSERT_FALSE(member.ok());
    EXPECT_NE(member.error().find("the file ends before the data of the member \"c.ppl\""), std::string::npos)
        << member.error();
}

// The driver, run as a user runs it.
namespace {

struct DriverRun {
    int status;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Wraps the text in single quotes and writes each quote as '\'' so the shell passes it unchanged.
// For example, it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class VolumeDriverTest : public VolumeTest {
protected:
    // Runs the driver through std::system with both output streams sent to files in the temporary
    // folder, then reads those files back.
    DriverRun Driver(const std::vector<std::string>& args) const
    {
        std::string command = ShellQuoted(KESTRAVA_FORMATS_DRIVER);
        for (const auto& a : args)
            command += " " + ShellQuoted(a);
        command += " >" + ShellQuoted(Path("stdout.txt")) + " 2>" + ShellQuoted(Path("stderr.txt"));
        int raw = std::system(command.c_str());
        // A driver that does not exit normally, such as one killed by a signal, is reported with
        // status -1.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(Path("stdout.txt")), Slurp(Path("stderr.txt"))};
    }
};

} // namespace

TEST_F(VolumeDriverTest, ListsEveryEntryAndReadsStoredMembers)
{
    Volume v = BuildVolume(ThreeMembers);
    std::string vol = Write("three.vol", v.bytes);

    DriverRun list = Driver({"vol-list", vol});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.err, "");
    // Each listed line holds LeadValue, NameOffset, DataOffset, Size, Compression and the name,
    // separated by tabs.
    EXPECT_EQ(list.out, "7\t0\t" + std::to_string(v.dataOffsets[0]) + "\t5\t0\tzeta\\art\\a.pbmp\n" +
                            "-1\t16\t" + std::to_string(v.dataOffsets[1]) + "\t2\t5\tb.pba\n" +
                            "123456\t22\t" + std::to_string(v.dataOffsets[2]) + "\t3\t0\tc.ppl\n");

    DriverRun read = Driver({"vol-read", vol, "0", Path("a.pbmp")});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(Slurp(Path("a.pbmp")), "hello");

    // The older and longer file must be replaced whole, leaving only "xyz" and none of its old
    // tail.
    std::ofstream(Path("c.ppl")) << "an older and longer file";
    read = Driver({"vol-read", vol, "2", Path("c.ppl")});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(Slurp(Path("c.ppl")), "xyz");
}

TEST_F(VolumeDriverTest, RefusesWithAMessageAndWritesNothing)
{
    Volume v = BuildVolume(ThreeMembers);
    std::string vol = Write("three.vol", v.bytes);
    Volume damaged = BuildVolume(ThreeMembers);
    // The index size of 18 makes bad.vol damaged for both vol-read and vol-list.
    Set(damaged, damaged.indexHeader + 4, 18);
    std::string bad = Write("bad.vol", damaged.bytes);

    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"vol-read", vol, "1", Path("out")}, "The member \"b.pba\" of the volume \"" + vol + "\" is compressed"},
        {{"vol-read", vol, "3", Path("out")}, "The volume \"" + vol + "\" has no entry 3: it has 3 entries"},
        {{"vol-read", vol, "-1", Path("out")}, "\"-1\" is not an entry number"},
        {{"vol-read", vol, "1x", Path("out")}, "\"1x\" is not an entry number"},
        {{"vol-read", vol, "99999999999999999999999", Path("out")}, "is not an entry number"},
        {{"vol-read", bad, "0", Path("out")}, "The volume \"" + bad + "\" is damaged: its index size 18"},
        {{"vol-list", bad}, "The volume \"" + bad + "\" is damaged: its index size 18"},
        {{"vol-list", Path("missing.vol")}, "\"" + Path("missing.vol") + "\""},
    };
    // Every refusal must exit with 1, print nothing on standard output, and leave no file at
    // "out".
    for (const Case& c : cases) {
        DriverRun run = Driver(c.args);
        EXPECT_EQ(run.status, 1) << c.error;
        EXPECT_EQ(run.out, "") << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(Path("out"))) << c.error;
    }
}

// The volume as vol-read's own output, by any of its names: writing the member
// whole and renaming it would put it in the volume's place.
TEST_F(VolumeDriverTest, RefusesTheVolumeItReadsAsItsOutput)
{
    Volume v = BuildVolume(ThreeMembers);
    const std::string vol = Write("three.vol", v.bytes);
    fs::create_directory(Path("sub"));
    fs::create_symlink(vol, Path("sub/link.vol"));
    fs::create_hard_link(vol, Path("hard.vol"));
    // The output path names the volume directly, through "..", through a symlink and through a
    // hard link. Each form is tried with the volume given directly or through the symlink.
    for (const std::string& out : {vol, Path("sub/../three.vol"), Path("sub/link.vol"), Path("hard.vol")}) {
        for (const std::string& in : {vol, Path("sub/link.vol")}) {
            DriverRun run = Driver({"vol-read", in, "0", out});
            EXPECT_EQ(run.status, 1) << out;
            EXPECT_EQ(run.err, "Cannot write \"" + out + "\": it is the volume that the member is read from.\n");
            // The volume's bytes must be unchanged after every refused run.
            EXPECT_EQ(Slurp(vol), std::string(v.bytes.begin(), v.bytes.end())) << out;
        }
    }
    // The symlink must remain a symlink and must not be replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(Path("sub/link.vol")));
    // Another volume's name is written as ever.
    Write("other.vol", v.bytes);
    EXPECT_EQ(Driver({"vol-read", vol, "0", Path("other.vol")}).status, 0);
    EXPECT_EQ(Slurp(Path("other.vol")), "hello");
}

// Each entry on one line, every name in the product's one form: no control
// byte reaches the terminal, no byte of no character is printed as it is, and
// a folder separator stays as it is unless it would read as an escape.
TEST_F(VolumeDriverTest, ListsNamesWithControlBytesEscaped)
{
    std::vector<VolMember> members;
    std::string expected;
    // Each case's name gets a NUL and the member data "x". The expected listing collects the
    // escaped forms in the same order.
    for (const auto& c : testfiles::ShownNameCases) {
        members.push_back({std::string(c.bytes) + std::string(1, '\0'), "x"});
        expected += std::string(c.shown) + "\n";
    }
    const std::string vol = Write("names.vol", BuildVolume(members).bytes);
    DriverRun run = Driver({"vol-list", vol});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string listed;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        listed += line.substr(line.rfind('\t') + 1) + "\n";
    EXPECT_EQ(listed, expected);
}

// Names from a volume, and paths from the command line, are shown in every
// message as the listing shows them: no control byte reaches the terminal.
TEST_F(VolumeDriverTest, MessagesShowNamesAndPathsEscaped)
{
    // The name mixes an escape sequence, BEL, a newline, a two-byte C2 9B sequence, a lone 9B and
    // the byte FE.
    const std::string name = "x\x1b]0;pwned\x07\ny\xc2\x9b" "2J\x9b" "2J\xfe";
    // In the shown form each of those bytes is written as \xHH, both bytes of the C2 9B pair
    // included, while the printable characters stay as they are.
    const std::string shown = "x\\x1B]0;pwned\\x07\\x0Ay\\xC2\\x9B2J\\x9B2J\\xFE";
    const std::string compressed = Write("compressed.vol", BuildVolume({{name + '\0', "zz", 5}}).bytes);
    Volume damaged = BuildVolume({{name + '\0', "abc"}});
    // Setting the size of entry 0 to 1 << 30 (1073741824) makes its data run past the end of the
    // file.
    Set(damaged, damaged.EntryAt(0) + 12, 1 << 30); // its data runs past the end
    const std::string bad = Write("damaged.vol", damaged.bytes);
    // A folder with the same name puts the bytes into command-line paths as well.
    fs::create_directory(Path(name));
    const std::string path = Path(name + "/in.bmp");
    const std::string shownPath = Path(shown + "/in.bmp");

    struct Case {
        std::vector<std::string> args;
        std::string line; // on standard error, or standard output when it starts with "ShowMessage"
        int status;
    } cases[] = {
        {{"vol-read", compressed, "0", Path("out")}, "The member \"" + shown + "\" of the volume", 1},
        {{"vol-list", bad}, "entry 0 (\"" + shown + "\")", 1},
        {{"vol-list", path}, "Cannot read \"" + shownPath + "\": it does not exist.", 1},
        {{"vol-read", compressed, name, Path("out")}, "\"" + shown + "\" is not an entry number", 1},
        {{"pbmp2bmp", path, Path("out"), Path("")}, "ShowMessage Cannot read \"" + shownPath + "\"", 1},
        {{"ppl2pal", path, Path(""), path}, "ShowMessage Cannot read \"" + shownPath + "\"", 1},
        {{name}, "formats-driver: \"" + shown + "\" is not a command.\n", 2},
    };
    for (const Case& c : cases) {
        DriverRun run = Driver(c.args);
        EXPECT_EQ(run.status, c.status) << c.line;
        // Lines starting with "ShowMessage" are looked for on standard output, and all others on
        // standard error.
        const std::string& printed = c.line.rfind("ShowMessage", 0) == 0 ? run.out : run.err;
        EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
        // Neither stream may contain any of the raw bytes, whatever the case.
        for (const std::string& text : {run.out, run.err})
            for (char raw : {'\x1b', '\x07', '\x9b', '\xfe'})
                EXPECT_EQ(text.find(raw), std::string::npos) << text;
    }
}

// A member larger than the memory left is refused with a message, and the
// program goes on. The mapping fits, the copy the caller asked for does not.
TEST_F(VolumeTest, AMemberTooLargeForTheMemoryLeftIsRefused)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves far more address space than the limit this case sets";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves far more address space than the limit this case sets";
#endif
#endif
    // The member is 64 << 20 = 67,108,864 bytes.
    constexpr std::int32_t Size = 64 << 20;
    Volume v = BuildVolume({{"big.bin", ""}});
    // The data offset is the end of the built volume, so the member's bytes come from the
    // extension made by the truncate below.
    const auto dataOffset = std::int32_t(v.bytes.size());
    PutI32(v.bytes, v.EntryAt(0) + 8, dataOffset);
    PutI32(v.bytes, v.EntryAt(0) + 12, Size);
    const std::string vol = Write("big.vol", v.bytes);
    // The file is extended to dataOffset + 8 + Size, so the directory sees a member that lies
    // wholly inside the file.
    ASSERT_EQ(::truncate(vol.c_str(), off_t(dataOffset) + 8 + Size), 0);

    // The address-space limit is set inside the child, so the test process itself is not limited.
    // The child's returned text is compared through run.said.
    const auto run = testfiles::RunInChild([&]() -> std::string {
        auto directory = ReadVolDirectory(vol);
        if (!directory)
            return directory.error();
        // What is mapped now, and room for the member once more but not twice.
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        // The first field of statm gives the program's size in pages, converted here to bytes.
        // Adding 1.5 × Size, about 96 MiB, leaves room for the 64 MiB mapping but not for the
        // mapping and a 64 MiB copy together.
        const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(Size) * 3) / 2;
        // Both the soft and the hard limit are set to the same value.
        const rlimit bound{limit, limit};
        if (::setrlimit(RLIMIT_AS, &bound) != 0)
            return "no limit";
        auto member = ReadVolMember(vol, (*directory)[0]);
        // "read" would mean the copy somehow fit. The expected result is the memory error message.
        return member ? "read" : member.error();
    });
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.said, "Cannot read \"" + vol + "\": there is not enough memory for it.");
}
