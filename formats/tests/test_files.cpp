/*
 * Builds byte images of the formats under test field by field with the Bytes writer, plus a
 * per-test folder, callbacks that record their calls, and a runner that forks a child process.
 * Rows come from PatternRows whenever a fixture gives none, padded to Stride, and are kept in
 * stored order. ExpectedBitmap reverses them, since the stored order is top row first and the
 * bitmap's is bottom row first. VolBytes hands back the offsets of its blocks so that tests can
 * damage fields with PutI32. TempFolder gives each test its own folder and restores owner
 * permissions before removing it.
 */
#include "test_files.h"

#include "file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testfiles {

kestrava::Result<ByteVector> ReadWholeFile(const std::string& path)
{
    // A failure of the library's reader is passed on unchanged; on success its bytes are copied
    // into a plain vector.
    auto bytes = kestrava::ReadFileBytes(path);
    if (!bytes)
        return bytes.failure();
    return ByteVector(bytes->bytes().begin(), bytes->bytes().end());
}

std::optional<std::string> FindFileIgnoringCase(const std::string& folder, const std::string& name)
{
    return kestrava::FolderView(folder).Find(name);
}

void PutI32(ByteVector& bytes, std::size_t at, std::int32_t value)
{
    // Writes little-endian, so byte i takes bits 8i to 8i+7. There is no bounds check: `at + 4`
    // must not exceed the vector's size.
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(std::uint32_t(value) >> (8 * i));
}

std::int32_t Stride(std::int32_t width)
{
    // Rounds up to a multiple of four. Width 5 gives 5 + (4 - 1) % 4 = 8, and width 8 gives 8 + 4
    // % 4 = 8.
    return width + (4 - width % 4) % 4;
}

ByteVector PatternRows(std::int32_t width, std::int32_t height, int seed)
{
    ByteVector rows(std::size_t(Stride(width)) * std::size_t(height));
    // Byte i is i*7 + seed*13 + 1 wrapped to eight bits, so neighbours always differ by 7. With
    // seed 0 the bytes run 1, 8, 15, and so on.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = std::uint8_t(i * 7 + std::size_t(seed) * 13 + 1);
    return rows;
}

ByteVector Row(const ByteVector& rows, std::int32_t width, std::int32_t r)
{
    auto stride = std::size_t(Stride(width));
    // Takes bytes r*stride up to (r+1)*stride, so r must be below the number of rows held.
    return ByteVector(rows.begin() + std::ptrdiff_t(std::size_t(r) * stride),
                      rows.begin() + std::ptrdiff_t(std::size_t(r + 1) * stride));
}

ByteVector ReversedRows(const ByteVector& rows, std::int32_t width, std::int32_t height)
{
    ByteVector out;
    // Walks from the last stored row back to the first; a height of 0 gives an empty vector.
    for (std::int32_t r = height - 1; r >= 0; --r) {
        auto row = Row(rows, width, r);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

ByteVector ImageRows(const PbmpImage& image)
{
    return image.rows.empty() ? PatternRows(image.width, image.height) : image.rows;
}

ByteVector PbmpHeaderBytes(const PbmpImage& image)
{
    // A given dataSize lets the header disagree with the rows actually written. The size field is
    // summed as unsigned, so a huge dataSize wraps instead of overflowing. For example, width 5
    // and height 2 give stride 8, dataSize 16 and size 48.
    std::int32_t dataSize = image.dataSize ? *image.dataSize : Stride(image.width) * image.height;
    return Bytes()
        .tag(image.tag)              //  0 tag
        .i32(std::int32_t(std::uint32_t(dataSize) + 32u)) //  4 size
        .tag("head")                 //  8 head tag
        .i32(20)                     // 12 head size
        .i32(3)                      // 16 version
        .i32(image.width)            // 20 width
        .i32(image.height)           // 24 height
        .i32(8)                      // 28 bits per pixel
        .i32(image.attributeFlags)   // 32 attribute flags
        .tag("data")                 // 36 data tag
        .i32(dataSize)               // 40 data size
        .v;
}

ByteVector PbmpBytes(const PbmpImage& image)
{
    Bytes b;
    // The rows come from ImageRows whatever dataSize says. They are followed by the 12-byte detail
    // chunk and, when present, the 12-byte palette chunk.
    b.raw(PbmpHeaderBytes(image)).raw(ImageRows(image));
    b.tag("DETL").i32(4).i32(1); // detail chunk: tag, size, levels
    if (image.paletteChunk)
        b.tag(image.paletteTag).i32(4).i32(image.paletteId); // palette chunk: tag, size, number
    return b.v;
}

ByteVector PbaBytes(const std::vector<PbmpImage>& images, std::optional<std::int32_t> count, std::string tag)
{
    Bytes b;
    // A given count lets the header claim a number of images other than the number appended after
    // it.
    b.tag(tag)                                       //  0 tag
        .i32(1)                                      //  4 value
        .i32(2)                                      //  8 value
        .tag("xxxx")                                 // 12 four characters
        .i32(count.value_or(std::int32_t(images.size()))) // 16 image count
        .i32(0);                                     // 20 value
    for (const auto& image : images)
        b.raw(PbmpBytes(image));
    return b.v;
}

ByteVector BmpBytes(const BmpImage& image)
{
    // The default bfSize is 1078 plus the length of the rows actually written. For example, width
    // 3 and height 2 give stride 4, 8 bytes of rows and bfSize 1086.
    ByteVector rows = image.rows.empty() ? PatternRows(image.width, image.height) : image.rows;
    Bytes b;
    b.tag(image.type)                                                   //  0 bfType
        .i32(image.bfSize.value_or(1078 + std::int32_t(rows.size())))   //  2 bfSize
        .u16(0)                                                         //  6 bfReserved1
        .u16(0)                                                         //  8 bfReserved2
        .i32(image.bfOffBits)                                           // 10 bfOffBits
        .i32(40)                                                        // 14 biSize
        .i32(image.width)                                               // 18 biWidth
        .i32(image.height)                                              // 22 biHeight
        .u16(1)                                                         // 26 biPlanes
        .u16(image.bitCount)                                            // 28 biBitCount
        .i32(image.compression)                                         // 30 biCompression
        .i32(std::int32_t(rows.size()))                                 // 34 biSizeImage
        .i32(2835)                                                      // 38 biXPelsPerMeter
        .i32(2835)                                                      // 42 biYPelsPerMeter
        .i32(256)                                                       // 46 biClrUsed
        .i32(0);                                                        // 50 biClrImportant
    for (int k = 0; k < 256; ++k)                                       // 54 palette, unused by the reader
        b.u8(std::uint8_t(255 - k)).u8(std::uint8_t(k)).u8(7).u8(0);
    b.raw(rows);                                                        // 1078 rows
    return b.v;
}

Colours GreyRamp()
{
    Colours c{};
    for (int k = 0; k < 256; ++k)
        c[std::size_t(k)] = {std::uint8_t(k), std::uint8_t(k), std::uint8_t(k), 0};
    return c;
}

Colours PatternColours(int seed, std::uint8_t flags)
{
    Colours c{};
    // Each channel wraps to eight bits, and the seed shifts all three channels.
    for (int k = 0; k < 256; ++k)
        c[std::size_t(k)] = {std::uint8_t(k * 3 + seed), std::uint8_t(k * 5 + seed * 2 + 1),
                             std::uint8_t(255 - k - seed), flags};
    return c;
}

ByteVector PaletteBytes(const Colours& colours)
{
    Bytes b;
    // The RIFF size 1040 counts "PAL ", "data", the data size field and the 1028 data bytes. With
    // the first eight bytes that makes the 1048-byte file.
    b.tag("RIFF").i32(1040).tag("PAL ").tag("data"); // RiffPalHeader
    // The 1028 data bytes are the version, the entry count and 256 four-byte entries.
    b.i32(1028).u16(0x0300).u16(256);                // data size, version, entry count
    for (const auto& c : colours)
        b.u8(c[0]).u8(c[1]).u8(c[2]).u8(c[3]);       // red, green, blue, flags
    return b.v;
}

ByteVector BmpPaletteBytes(const Colours& colours)
{
    Bytes b;
    // Swaps red and blue into bitmap order and carries the palette file's flags into the reserved
    // byte.
    for (const auto& c : colours)
        b.u8(c[2]).u8(c[1]).u8(c[0]).u8(c[3]); // blue, green, red, reserved = flags
    return b.v;
}

ByteVector ExpectedBitmap(std::int32_t width, std::int32_t height, std::int32_t dataSize, const ByteVector& storedRows,
                          const Colours& colours)
{
    Bytes b;
    // dataSize fills both bfSize and biSizeImage. The rows written are all the stored rows,
    // reversed, whatever dataSize says.
    b.tag("BM").i32(dataSize + 1078).u16(0).u16(0).i32(1078);                 // file header
    b.i32(40).i32(width).i32(height).u16(1).u16(8).i32(0).i32(dataSize);      // info header ...
    // Unlike BmpBytes, the expected bitmap has a resolution of zero.
    b.i32(0).i32(0).i32(256).i32(256);                                         // ... resolution, colours
    b.raw(BmpPaletteBytes(colours));
    b.raw(ReversedRows(storedRows, width, height));
    return b.v;
}

ByteVector PplBytes(const std::vector<PplPalette>& palettes, std::optional<std::int32_t> count)
{
    Bytes b;
    // A given count lets the header disagree with the palettes that follow it.
    b.tag("PPL ").i32(count.value_or(std::int32_t(palettes.size()))); // tag, palette count
    // Tag, count and these eleven values make the 52-byte header. Each palette then takes 1024
    // colour bytes plus two values, 1032 bytes in all.
    for (int i = 0; i < 11; ++i)
        b.i32(100 + i); // eleven values, unused
    for (const auto& p : palettes) {
        for (const auto& c : p.colours)
            b.u8(c[0]).u8(c[1]).u8(c[2]).u8(c[3]); // red, green, blue, fourth byte
        b.i32(p.paletteId).i32(-7);                // palette number, unused value
    }
    return b.v;
}

VolFile VolBytes(const std::vector<VolMember>& members, std::string_view tag)
{
    VolFile v;
    Bytes b;
    b.tag(tag).i32(0); // Tag, DirOffset (set below)
    for (const VolMember& m : members) {
        // Records where the member's 8-byte "HEAD" record starts, not its data. The index's
        // DataOffset points here, and the data begins 8 bytes later.
        v.dataOffsets.push_back(std::int32_t(b.v.size()));
        b.tag("HEAD").i32(-77); // 8 bytes before the member's data that are never read
        b.v.insert(b.v.end(), m.data.begin(), m.data.end());
    }
    // The filler's four-byte fields read as -1.
    b.v.insert(b.v.end(), 16, 0xFF);
    v.directory = b.v.size();
    // With "PVOL" the DirOffset points at the names block; with any other tag it points 16 bytes
    // earlier, at the filler. For example, one 3-byte member ends at 8 + 8 + 3 = 19, so the
    // directory is at 35. The DirOffset is then 35 for "PVOL" and 19 otherwise.
    PutI32(b.v, 4, std::int32_t(tag == "PVOL" ? v.directory : v.directory - 16));

    std::string names;
    std::vector<std::int32_t> nameOffsets;
    for (const VolMember& m : members) {
        // Offsets count from the start of the names block. Names are appended as given, so each
        // member decides whether its name carries a NUL.
        nameOffsets.push_back(std::int32_t(names.size()));
        names += m.nameRange;
    }
    b.tag("nams").i32(std::int32_t(names.size())).tag(names); // Tag (not tested), NamesSize, names
    // The pad byte keeps the index at an even offset, and NamesSize does not count it.
    if (names.size() % 2 == 1)
        b.u8(0xEE); // pad byte
    v.indexHeader = b.v.size();
    // Each index entry is four 32-bit fields and one byte, 17 bytes in all, which matches EntryAt.
    b.tag("indx").i32(std::int32_t(17 * members.size())); // Tag (not tested), IndexSize
    for (std::size_t k = 0; k < members.size(); ++k) {
        b.i32(members[k].lead)                       // LeadValue
            .i32(nameOffsets[k])                     // NameOffset
            .i32(v.dataOffsets[k])                   // DataOffset
            .i32(std::int32_t(members[k].data.size())) // Size
            .u8(members[k].compression);             // Compression
    }
    v.bytes = std::move(b.v);
    return v;
}

TempFolder::TempFolder()
{
    // The process id and this counter keep names apart across processes and within one run. The
    // '/' of parameterised test names would otherwise make a nested path.
    static std::atomic<int> serial{0};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "-" + test->name() : "fixture";
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() /
           ("kestrava-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "-" + name);
    // Clears anything left under the same name by an earlier process with the same id.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // Owner permissions are restored on everything first, so that a test which took them away does
    // not block removal. The error_code forms keep the destructor from throwing, and their errors
    // are ignored.
    for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
}

std::string TempFolder::Folder() const
{
    // The trailing separator lets Path join by plain concatenation; a name may include subfolders.
    return dir_.string() + "/";
}

std::string TempFolder::Path(const std::string& name) const
{
    return Folder() + name;
}

void TempFolder::Write(const std::string& name, const ByteVector& bytes) const
{
    // Parent folders are created, and an existing file is truncated.
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

ByteVector TempFolder::Read(const std::string& name) const
{
    std::ifstream in(Path(name), std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempFolder::Exists(const std::string& name) const
{
    return fs::exists(Path(name));
}

std::vector<std::string> TempFolder::Files(const std::string& sub) const
{
    std::vector<std::string> names;
    // An empty `sub` lists the folder itself.
    for (const auto& e : fs::directory_iterator(dir_ / sub))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void RecordingCallbacks::ResetRowProgress()
{
    calls.push_back("ResetRowProgress");
}
void RecordingCallbacks::ReportRowProgress(std::int32_t RowsDone, std::int32_t RowsTotal)
{
    calls.push_back("ReportRowProgress " + std::to_string(RowsDone) + " " + std::to_string(RowsTotal));
}
void RecordingCallbacks::ResetEntryProgress()
{
    calls.push_back("ResetEntryProgress");
}
void RecordingCallbacks::ReportEntryProgress(std::int32_t EntriesDone, std::int32_t EntriesTotal)
{
    calls.push_back("ReportEntryProgress " + std::to_string(EntriesDone) + " " + std::to_string(EntriesTotal));
}
std::string RecordingCallbacks::ChooseWorldPalette()
{
    // The call is recorded before the queued answer is taken.
    calls.push_back("ChooseWorldPalette");
    if (worlds.empty())
        return "Grey";
    std::string answer = worlds.front();
    worlds.pop_front();
    return answer;
}
void RecordingCallbacks::ShowMessage(const std::string& Text)
{
    calls.push_back("ShowMessage " + Text);
}
bool RecordingCallbacks::ConfirmReplace(const std::string& Prompt)
{
    calls.push_back("ConfirmReplace " + Prompt);
    if (replaceAnswers.empty())
        return false;
    bool answer = replaceAnswers.front();
    replaceAnswers.pop_front();
    return answer;
}

std::vector<std::string> RecordingCallbacks::Messages() const
{
    std::vector<std::string> texts;
    // "ShowMessage " is 12 characters, stripped from each matching line.
    for (const auto& c : calls)
        if (c.rfind("ShowMessage ", 0) == 0)
            texts.push_back(c.substr(12));
    return texts;
}

std::vector<std::string> RowCalls(std::int32_t rows, std::int32_t total)
{
    std::vector<std::string> calls{"ResetRowProgress"};
    // Gives rows + 1 reports. For example, rows 2 and total 5 give Reset, then "0 5", "1 5" and "2
    // 5".
    for (std::int32_t r = 0; r <= rows; ++r)
        calls.push_back("ReportRowProgress " + std::to_string(r) + " " + std::to_string(total));
    return calls;
}

ChildRun RunInChild(const std::function<std::string()>& body, bool asOtherUser)
{
    ChildRun run;
    int channel[2];
    // When the pipe or the fork fails, the run comes back with code -1 and no signal.
    if (::pipe(channel) != 0)
        return run;
    // Flushing first keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return run;
    if (child == 0) {
        ::close(channel[0]);
        // The groups are dropped before the user is changed, since a process that has given up the
        // superuser can no longer change its groups.
        if (asOtherUser && (::setgroups(0, nullptr) != 0 || ::setgid(OtherGroup) != 0 || ::setuid(OtherUser) != 0))
            ::_exit(CannotBecomeOtherUser);
        const std::string said = body();
        // Loops over partial writes and exits with 126 when a write fails. _exit skips the exit
        // handlers and static destructors that the child shares with the test process.
        for (std::size_t done = 0; done < said.size();) {
            const ssize_t wrote = ::write(channel[1], said.data() + done, said.size() - done);
            if (wrote <= 0)
                ::_exit(126);
            done += std::size_t(wrote);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    char buffer[4096];
    ssize_t got;
    // Reads until end of file, retrying on EINTR. End of file comes only because the parent closed
    // its own copy of the write end.
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            run.said.append(buffer, std::size_t(got));
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The code is set only for an exit and the signal only for a termination by signal; otherwise
    // the defaults stay.
    if (WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

} // namespace testfiles
