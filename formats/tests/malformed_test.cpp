// Bad inputs: each gives exactly one message naming the file and the problem,
// writes nothing and leaves an existing output as it was.
#include "conversions.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>

using namespace kestrava;
using namespace testfiles;
namespace fs = std::filesystem;

namespace {

// Chooses the conversion a case calls: PbmpToBmp is given the palette folder "pals/", and
// BmpToPbmp is given the two strings "0" and "1".
enum class Routine { PbmpToBmp, BmpToPbmp };

struct MalformedCase {
    const char* name;
    Routine routine;
    std::function<ByteVector()> input; // none: the input does not exist
    std::string messagePart;           // what the message must say besides the file's name
    std::string namedFile = "in.file"; // the file that the message must name
    // When null, nothing extra is prepared. Otherwise it runs after in.file is written and before
    // out.file is placed, so it can remove or replace palettes or put a folder where the input
    // goes.
    std::function<void(TempFolder&)> setUp = nullptr;
};
// Makes gtest print a case by its name instead of dumping the struct's bytes. Argument-dependent
// lookup finds it because it sits in the same namespace as MalformedCase.
void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}
void PrintTo(Routine r, std::ostream* os)
{
    *os << (r == Routine::PbmpToBmp ? "PbmpToBmp" : "BmpToPbmp");
}

// Keeps the first size bytes, so a well-formed file can be cut off at an exact offset to make it
// malformed.
ByteVector Truncated(ByteVector bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Changes only the data size field and leaves every other field as PbmpBytes writes it.
ByteVector WithDataSize(PbmpImage image, std::int32_t dataSize)
{
    image.dataSize = dataSize;
    return PbmpBytes(image);
}

// A head that claims a huge image in a file of a few bytes.
ByteVector HugeClaim(std::int32_t width, std::int32_t height)
{
    return PbmpHeaderBytes({.width = width, .height = height, .dataSize = 0});
}

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

// Every case runs the same sequence. It writes grey.pal, then the input (if any), then runs setUp,
// then writes an old out.file and snapshots the folder. It then requires exactly one message,
// equal to the RefusedInput failure's text, naming the file and the problem, with no row progress
// reported. The old output must be unchanged and no file may be added or removed.
TEST_P(Malformed, OneMessageNoOutput)
{
    const auto& c = GetParam();
    TempFolder files;
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    if (c.input)
        files.Write("in.file", c.input());
    if (c.setUp)
        c.setUp(files);
    // Written after setUp so the check on the file list also covers whatever setUp created.
    files.Write("out.file", {'o', 'l', 'd'});
    // Taken after every preparation step, so any file the routine leaves behind shows up as a
    // difference.
    auto before = files.Files();
    RecordingCallbacks cb;

    const auto failure =
        c.routine == Routine::PbmpToBmp
            ? FailureOf(ConvertPbmpToBmp(files.Path("in.file"), files.Path("out.file"), files.Path("pals/"), cb))
            : FailureOf(ConvertBmpToPbmp(files.Path("in.file"), files.Path("out.file"), "0", "1", cb));

    auto messages = cb.Messages();
    // Asserted before messages[0] is read, so a wrong count stops the test instead of indexing an
    // empty vector.
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, FailureKind::RefusedInput);
    EXPECT_EQ(failure->message, messages[0]);
    EXPECT_NE(messages[0].find(c.namedFile), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(c.messagePart), std::string::npos) << messages[0];
    // A refusal must still begin by resetting row progress.
    EXPECT_EQ(cb.calls.front(), "ResetRowProgress");
    // rfind with position 0 is a starts-with test: the last call must be the message.
    EXPECT_EQ(cb.calls.back().rfind("ShowMessage ", 0), 0u);
    for (const auto& call : cb.calls)
        EXPECT_EQ(call.find("ReportRowProgress"), std::string::npos) << call;
    EXPECT_EQ(files.Read("out.file"), (ByteVector{'o', 'l', 'd'}));
    EXPECT_EQ(files.Files(), before);
}

// Rows take the width rounded up to a multiple of 4, so width 5 gives 8-byte rows. SmallSize is
// the 44-byte header plus 3 rows of 8 plus a 24-byte tail, which is 92 bytes.
const PbmpImage Small{.width = 5, .height = 3, .paletteId = 500};
const std::size_t SmallSize = 44 + 8 * 3 + 24;

// HugeClaim(32764, 32767) needs 44 + 32764 * 32767 + 24 = 1073578056 bytes. Width 32765 rounds up
// to a 32768-byte row, one over 32767. The data size INT32_MAX - 1077 is 2147482570, and adding
// the 1078 bytes of bitmap headers and palette gives 2^31, one past INT32_MAX. EndsInsideTheRows
// keeps 54 of Small's 92 bytes, and NoRoomForTheTail keeps 91. The message search is
// case-sensitive, so "Grey.pal" and "grey.pal" are different expectations.
INSTANTIATE_TEST_SUITE_P(
    PbmpInputs, Malformed,
    ::testing::Values(
        MalformedCase{"Missing", Routine::PbmpToBmp, nullptr, "Cannot read \"", "in.file\": it does not exist."},
        MalformedCase{"Folder", Routine::PbmpToBmp, nullptr, "it is a folder, not a file", "in.file",
                      [](TempFolder& f) { fs::create_directory(f.Path("in.file")); }},
        MalformedCase{"ShorterThanHeader", Routine::PbmpToBmp, [] { return Truncated(PbmpBytes(Small), 30); },
                      "only 30 bytes long, too short for its 44-byte header"},
        MalformedCase{"OnlyTheTag", Routine::PbmpToBmp, [] { return ByteVector{'P', 'B', 'M', 'P'}; },
                      "only 4 bytes long, too short for its 44-byte header"},
        MalformedCase{"ZeroWidth", Routine::PbmpToBmp, [] { return PbmpBytes({.width = 0, .height = 3, .rows = {1}}); },
                      "width is 0 pixels"},
        MalformedCase{"NegativeWidth", Routine::PbmpToBmp, [] { return HugeClaim(-4, 3); }, "width is -4 pixels"},
        MalformedCase{"StrideOver32767", Routine::PbmpToBmp, [] { return HugeClaim(32765, 1); }, "width is 32765"},
        MalformedCase{"ZeroHeight", Routine::PbmpToBmp, [] { return PbmpBytes({.width = 4, .height = 0, .rows = {1}}); },
                      "height is 0 rows"},
        MalformedCase{"NegativeHeight", Routine::PbmpToBmp, [] { return HugeClaim(4, INT32_MIN); }, "height is -2147483648"},
        MalformedCase{"HeightOver32767", Routine::PbmpToBmp, [] { return HugeClaim(4, 32768); }, "height is 32768"},
        MalformedCase{"DataSizeOverflowsBfSize", Routine::PbmpToBmp, [] { return WithDataSize(Small, INT32_MAX - 1077); },
                      "data size field says 2147482570 bytes, more than a bitmap file can hold"},
        MalformedCase{"HugeImageInATinyFile", Routine::PbmpToBmp, [] { return HugeClaim(32764, 32767); },
                      "but its header, rows and tail need 1073578056 bytes"},
        MalformedCase{"EndsInsideTheRows", Routine::PbmpToBmp, [] { return Truncated(PbmpBytes(Small), 44 + 10); },
                      "only 54 bytes long, but its header, rows and tail need 92 bytes"},
        MalformedCase{"NoRoomForTheTail", Routine::PbmpToBmp, [] { return Truncated(PbmpBytes(Small), SmallSize - 1); },
                      "need 92 bytes"},
        MalformedCase{"NoPaletteAtAll", Routine::PbmpToBmp, [] { return PbmpBytes(Small); }, "grey.pal", "500.pal",
                      [](TempFolder& f) { fs::remove(f.Path("pals/grey.pal")); }},
        MalformedCase{"NoGreyForTheWorldChoice", Routine::PbmpToBmp,
                      [] { return PbmpBytes({.width = 1, .height = 1, .paletteId = 1071}); }, "Grey.pal", "in.file",
                      [](TempFolder& f) { fs::remove(f.Path("pals/grey.pal")); }},
        MalformedCase{"ShortNumberedPalette", Routine::PbmpToBmp, [] { return PbmpBytes(Small); },
                      "is only 1047 bytes long, but a palette needs 1048 bytes", "500.pal",
                      [](TempFolder& f) { f.Write("pals/500.pal", Truncated(PaletteBytes(GreyRamp()), 1047)); }},
        MalformedCase{"ShortGreyPalette", Routine::PbmpToBmp, [] { return PbmpBytes(Small); }, "is only 0 bytes long",
                      "grey.pal", [](TempFolder& f) { f.Write("pals/grey.pal", {}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds a bitmap and keeps only its first size bytes.
ByteVector BmpTruncated(BmpImage image, std::size_t size)
{
    return Truncated(BmpBytes(image), size);
}

// Headers and palette of a bitmap that claims more than it holds.
ByteVector BmpClaim(std::int32_t width, std::int32_t height, std::int32_t bfSize = 2000)
{
    // Cut at 1078 bytes, the headers and palette, so any positive row count claims rows the file
    // does not hold. bfSize defaults to 2000 so that only the field a case changes is wrong.
    return BmpTruncated({.width = width, .height = height, .bfSize = bfSize, .rows = {0}}, 1078);
}

// Width 5 gives 8-byte rows here as well, so 3 rows need 1078 + 24 = 1102 bytes, while the file
// keeps 1098. BmpClaim(32764, 32767) needs 1078 + 32764 * 32767 = 1073579066 bytes. INT32_MIN +
// 1000 is -2147482648. Each test's name comes from the case's name, so names must be unique within
// a suite.
INSTANTIATE_TEST_SUITE_P(
    BmpInputs, Malformed,
    ::testing::Values(
        MalformedCase{"Missing", Routine::BmpToPbmp, nullptr, "it does not exist"},
        MalformedCase{"ShorterThanHeaders", Routine::BmpToPbmp, [] { return BmpTruncated({}, 60); },
                      "only 60 bytes long, too short for its headers and palette (1078 bytes)"},
        MalformedCase{"ShorterThanPalette", Routine::BmpToPbmp, [] { return BmpTruncated({}, 1077); },
                      "only 1077 bytes long"},
        MalformedCase{"ZeroWidth", Routine::BmpToPbmp, [] { return BmpClaim(0, 2); }, "width is 0 pixels"},
        MalformedCase{"WidthOver32764", Routine::BmpToPbmp, [] { return BmpClaim(32765, 1); }, "width is 32765"},
        MalformedCase{"TopDown", Routine::BmpToPbmp, [] { return BmpClaim(4, -2); },
                      "its height is -2, so its rows are stored top row first; a skin needs a bitmap stored bottom row first"},
        MalformedCase{"ZeroHeight", Routine::BmpToPbmp, [] { return BmpClaim(4, 0); }, "height is 0 rows"},
        MalformedCase{"HeightOver32767", Routine::BmpToPbmp, [] { return BmpClaim(4, 32768); }, "height is 32768"},
        MalformedCase{"EndsInsideTheRows", Routine::BmpToPbmp,
                      [] { return BmpTruncated({.width = 5, .height = 3}, 1078 + 20); },
                      "only 1098 bytes long, but its headers, palette and rows need 1102 bytes"},
        MalformedCase{"HugeImageInATinyFile", Routine::BmpToPbmp, [] { return BmpClaim(32764, 32767); },
                      "need 1073579066 bytes"},
        MalformedCase{"SizeFieldUnderflows", Routine::BmpToPbmp, [] { return BmpClaim(4, 1, INT32_MIN + 1000); },
                      "file size field says -2147482648, which no bitmap can be"},
        // Only an uncompressed 8-bit bitmap becomes a skin; any other would be taken as colour indices.
        MalformedCase{"TwentyFourBits", Routine::BmpToPbmp, [] { return BmpBytes({.width = 4, .height = 2, .bitCount = 24}); },
                      "it has 24 bits per pixel; a skin needs an 8-bit bitmap"},
        MalformedCase{"OneBit", Routine::BmpToPbmp, [] { return BmpBytes({.width = 4, .height = 2, .bitCount = 1}); },
                      "it has 1 bit per pixel; a skin needs an 8-bit bitmap"},
        MalformedCase{"RunLengthEncoded", Routine::BmpToPbmp,
                      [] { return BmpBytes({.width = 4, .height = 2, .compression = 1}); },
                      "it is compressed with 8-bit run-length encoding; a skin needs an uncompressed bitmap"},
        MalformedCase{"Png", Routine::BmpToPbmp, [] { return BmpBytes({.width = 4, .height = 2, .compression = 5}); },
                      "it holds a PNG picture; a skin needs an uncompressed bitmap"},
        MalformedCase{"UnknownCompression", Routine::BmpToPbmp,
                      [] { return BmpBytes({.width = 4, .height = 2, .compression = 77}); },
                      "its compression is 77, a kind of bitmap this program does not know"}),
    [](const auto& info) { return std::string(info.param.name); });

// The output cannot be written: one message naming it, and no file lost.
class OutputFailure : public ::testing::TestWithParam<Routine> {};

// Uses a valid 4 by 2 input, so the only failure left is writing the output. It covers a read-only
// file, a missing parent folder and an existing folder at the output path.
TEST_P(OutputFailure, ExistingOutputSurvivesAndTheMessageNamesIt)
{
    TempFolder files;
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    if (GetParam() == Routine::PbmpToBmp)
        files.Write("in.file", PbmpBytes({.width = 4, .height = 2}));
    else
        files.Write("in.file", BmpBytes({.width = 4, .height = 2}));
    // True when the routine failed for its output, carrying the one message it showed.
    auto cannotWrite = [&](const std::string& out, RecordingCallbacks& cb) {
        auto failure = GetParam() == Routine::PbmpToBmp
                           ? FailureOf(ConvertPbmpToBmp(files.Path("in.file"), out, files.Path("pals/"), cb))
                           : FailureOf(ConvertBmpToPbmp(files.Path("in.file"), out, "0", "1", cb));
        // Requires a CannotWrite failure, and also that the recorded messages are exactly the
        // failure's message, no more and no fewer.
        return failure && failure->kind == FailureKind::CannotWrite && cb.Messages() == std::vector{failure->message};
    };

    // A read-only output file.
    files.Write("out.file", {'o', 'l', 'd'});
    // Leaves only the owner read bit, so an attempt to open the file for writing is refused.
    fs::permissions(files.Path("out.file"), fs::perms::owner_read);
    RecordingCallbacks readOnly;
    EXPECT_TRUE(cannotWrite(files.Path("out.file"), readOnly));
    ASSERT_EQ(readOnly.Messages().size(), 1u);
    EXPECT_NE(readOnly.Messages()[0].find("out.file"), std::string::npos);
    EXPECT_NE(readOnly.Messages()[0].find("read-only"), std::string::npos);
    // A write failure is expected only after the rows have been processed. The calls must be
    // RowCalls(2, 2) followed by the one ShowMessage.
    auto expected = RowCalls(2, 2);
    expected.push_back("ShowMessage " + readOnly.Messages()[0]);
    EXPECT_EQ(readOnly.calls, expected);
    EXPECT_EQ(files.Read("out.file"), (ByteVector{'o', 'l', 'd'}));

    // A folder that does not exist, and a folder in the output's place.
    for (std::string out : {files.Path("absent/out.file"), files.Path("pals")}) {
        RecordingCallbacks cb;
        EXPECT_TRUE(cannotWrite(out, cb));
        ASSERT_EQ(cb.Messages().size(), 1u);
        EXPECT_NE(cb.Messages()[0].find(out), std::string::npos) << cb.Messages()[0];
    }
    // Confirms that no "absent" folder was created and that nothing replaced "pals" or was written
    // into it.
    EXPECT_EQ(files.Files(), (std::vector<std::string>{"in.file", "out.file", "pals"}));
    EXPECT_EQ(files.Files("pals"), std::vector<std::string>{"grey.pal"});
}

// Names the two instances after the routine they run.
INSTANTIATE_TEST_SUITE_P(Routines, OutputFailure, ::testing::Values(Routine::PbmpToBmp, Routine::BmpToPbmp),
                         [](const auto& info) { return info.param == Routine::PbmpToBmp ? "PbmpToBmp" : "BmpToPbmp"; });

} // namespace
