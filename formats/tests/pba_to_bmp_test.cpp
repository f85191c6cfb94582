/*
 * Tests ExtractPbaToBmp, which splits an array of images into bitmaps named by the output prefix
 * plus an index (out/STAR0.bmp, out/STAR1.bmp, ...) and colours each one from a palette in pals/.
 * The fixture writes the grey, 500 and IceWorld palettes and runs one extraction per Extract call,
 * keeping only that run's Failure. Tests compare the bitmaps byte for byte and the exact sequence
 * of callback calls. A table of damaged arrays checks that the whole images before the damage
 * stay, that the damaged image's output is left alone, and that one message naming the file comes
 * before the count. Unwritable outputs and a memory shortage after a bitmap is in place end the
 * run as CannotWrite.
 */
#include "conversions.h"
#include "memory_shortage.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>

#include <unistd.h>

using namespace kestrava;
using namespace testfiles;
namespace fs = std::filesystem;

namespace {

class PbaToBmp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // IceWorld.pal is there for chooser answers, which are matched without regard to letter
        // case.
        files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
        files.Write("pals/500.pal", PaletteBytes(colours500));
        files.Write("pals/IceWorld.pal", PaletteBytes(ice));
        // The output prefix is out/STAR, so the folder must exist before any run.
        fs::create_directory(files.Path("out"));
    }
    void Extract(const ByteVector& pba, RecordingCallbacks& cb)
    {
        files.Write("STAR.PBA", pba);
        // FailureOf holds a value only when the run failed, as the damaged-array test checks
        // against whether a message was expected.
        failure = FailureOf(ExtractPbaToBmp(files.Path("STAR.PBA"), files.Path("out/STAR"), files.Path("pals/"), cb));
    }
    // The calls of one image that is written whole: its rows, then the image count.
    static void AddImageCalls(std::vector<std::string>& calls, std::int32_t height, std::int32_t done, std::int32_t total,
                              bool chooser = false)
    {
        // Inside an array the second count is height + 1, where a lone image in the PbmpToBmp
        // tests uses height.
        auto rows = RowCalls(height, height + 1);
        if (chooser)
            rows.insert(rows.begin() + 1, "ChooseWorldPalette");
        calls.insert(calls.end(), rows.begin(), rows.end());
        // `total` is one more than the number of images: 4 for three images, 3 for two and 1 for
        // none.
        calls.push_back("ReportEntryProgress " + std::to_string(done) + " " + std::to_string(total));
    }
    TempFolder files;
    RecordingCallbacks callbacks;
    std::optional<Failure> failure; // of the last Extract
    Colours colours500 = PatternColours(5, 9);
    Colours ice = PatternColours(8);
};

TEST_F(PbaToBmp, ThreeImagesBecomeNumberedBitmaps)
{
    // The middle image has no "PiDX": the next one follows 12 bytes after its rows,
    // and its palette number is read from the next image's "head" tag.
    std::vector<PbmpImage> images = {
        {.width = 5, .height = 2, .rows = PatternRows(5, 2, 1), .paletteId = 500},
        {.width = 4, .height = 3, .rows = PatternRows(4, 3, 2), .paletteChunk = false},
        {.width = 3, .height = 1, .dataSize = 99, .rows = PatternRows(3, 1, 3), .paletteId = 500},
    };
    // Compares the builder's layout with where the reader must find the first rows.
    auto pba = PbaBytes(images);
    ASSERT_EQ(ByteVector(pba.begin() + 68, pba.begin() + 68 + 16), images[0].rows); // first rows at 68
    Extract(pba, callbacks);

    EXPECT_EQ(files.Files("out"), (std::vector<std::string>{"STAR0.bmp", "STAR1.bmp", "STAR2.bmp"}));
    EXPECT_EQ(files.Read("out/STAR0.bmp"), ExpectedBitmap(5, 2, 16, images[0].rows, colours500));
    // The middle image's number comes from bytes of the next image's header, which name no palette
    // file, so grey.pal colours it.
    EXPECT_EQ(files.Read("out/STAR1.bmp"), ExpectedBitmap(4, 3, 12, images[1].rows, GreyRamp()));
    // The data size of 99 goes into the size fields even though the image holds only one 4-byte
    // row.
    EXPECT_EQ(files.Read("out/STAR2.bmp"), ExpectedBitmap(3, 1, 99, images[2].rows, colours500));

    std::vector<std::string> calls{"ResetEntryProgress", "ResetRowProgress", "ReportEntryProgress 0 4"};
    AddImageCalls(calls, 2, 1, 4);
    AddImageCalls(calls, 3, 2, 4);
    AddImageCalls(calls, 1, 3, 4);
    // The count is the number of bitmaps written, here 3.
    calls.push_back("ShowMessage 3 BMP files extracted from PBA");
    EXPECT_EQ(callbacks.calls, calls);
}

TEST_F(PbaToBmp, EveryWorldImageAsksTheChooserAnew)
{
    std::vector<PbmpImage> images = {{.width = 2, .height = 1, .paletteId = 1071},
                                     {.width = 2, .height = 1, .paletteId = 1071}};
    // Each 1071 image takes the next answer. Lower-case "iceworld" still finds IceWorld.pal, and
    // "Grey" finds grey.pal.
    callbacks.worlds = {"iceworld", "Grey"};
    Extract(PbaBytes(images), callbacks);

    EXPECT_EQ(files.Read("out/STAR0.bmp"), ExpectedBitmap(2, 1, 4, ImageRows(images[0]), ice));
    EXPECT_EQ(files.Read("out/STAR1.bmp"), ExpectedBitmap(2, 1, 4, ImageRows(images[1]), GreyRamp()));
    std::vector<std::string> calls{"ResetEntryProgress", "ResetRowProgress", "ReportEntryProgress 0 3"};
    AddImageCalls(calls, 1, 1, 3, true);
    AddImageCalls(calls, 1, 2, 3, true);
    calls.push_back("ShowMessage 2 BMP files extracted from PBA");
    EXPECT_EQ(callbacks.calls, calls);
}

TEST_F(PbaToBmp, LastImageWithoutPaletteChunkIsColouredGrey)
{
    // With no PiDX chunk and no image after it, the last image has no palette number to read and
    // falls back to grey.
    std::vector<PbmpImage> images = {{.width = 4, .height = 2, .paletteId = 500},
                                     {.width = 4, .height = 2, .paletteChunk = false}};
    Extract(PbaBytes(images), callbacks);
    EXPECT_EQ(files.Read("out/STAR1.bmp"), ExpectedBitmap(4, 2, 8, ImageRows(images[1]), GreyRamp()));
    EXPECT_EQ(callbacks.Messages(), std::vector<std::string>{"2 BMP files extracted from PBA"});
}

TEST_F(PbaToBmp, EmptyArrayAndASecondCallCountOnlyTheirOwn)
{
    Extract(PbaBytes({{.width = 4, .height = 1}}), callbacks);
    RecordingCallbacks second;
    // A fresh callbacks object with an empty array reports 0 of total 1, so no count carries over
    // from the first run.
    Extract(PbaBytes({}), second);
    EXPECT_EQ(second.calls, (std::vector<std::string>{"ResetEntryProgress", "ResetRowProgress", "ReportEntryProgress 0 1",
                                                      "ShowMessage 0 BMP files extracted from PBA"}));
    // The empty array leaves the first run's STAR0.bmp in place.
    EXPECT_EQ(files.Files("out"), std::vector<std::string>{"STAR0.bmp"});
}

TEST_F(PbaToBmp, WrongTagGivesOnlyTheFormatMessage)
{
    // The third argument replaces the array tag with the single-image tag, so the run stops before
    // any entry progress is reported and writes nothing.
    Extract(PbaBytes({{.width = 4, .height = 1}}, std::nullopt, "PBMP"), callbacks);
    EXPECT_EQ(callbacks.calls, (std::vector<std::string>{"ResetEntryProgress", "ResetRowProgress",
                                                         "ShowMessage This is not a valid Rorazor Erivud Array file"}));
    EXPECT_TRUE(files.Files("out").empty());
}

// Damaged arrays: the whole images before the damage are written, one message
// names the file and the problem, and the count says how many were written.
struct DamagedCase {
    const char* name;
    // When null, the test writes no input file, and setUp may put something else at that path.
    std::function<ByteVector()> pba;
    int written;             // STAR0 .. STAR(written - 1) are whole
    std::string messagePart; // empty: no message beside the count
    // Only the case whose input is a folder shows no count message.
    bool countShown = true;
    std::function<void(TempFolder&)> setUp = nullptr;
};
void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << c.name;
}

// A 5×2 image has a stride of 8 and so 16 bytes of rows; its palette is 500.
const PbmpImage Good{.width = 5, .height = 2, .paletteId = 500};

// `fromEnd` must not exceed the size, or the subtraction wraps and resize fails.
ByteVector Cut(ByteVector bytes, std::ptrdiff_t fromEnd)
{
    bytes.resize(bytes.size() - std::size_t(fromEnd));
    return bytes;
}

// The header counts images.size() + 1, so the bad image appended after the good ones is the last
// one announced. `headOnly` appends only its header, for sizes whose rows cannot be built.
ByteVector WithImage(std::vector<PbmpImage> images, PbmpImage bad, bool headOnly = false)
{
    auto bytes = PbaBytes(images, std::int32_t(images.size() + 1));
    auto extra = headOnly ? PbmpHeaderBytes(bad) : PbmpBytes(bad);
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    return bytes;
}

class DamagedPba : public PbaToBmp, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedPba, KeepsTheWholeImagesAndSaysWhatIsWrong)
{
    const auto& c = GetParam();
    if (c.setUp)
        c.setUp(files);
    // A file that the damaged image would have been written to stays as it was.
    files.Write("out/STAR" + std::to_string(c.written) + ".bmp", {'o', 'l', 'd'});
    // For the Missing case, setUp has already put a folder where the input would be, and nothing
    // is written over it.
    if (c.pba)
        files.Write("STAR.PBA", c.pba());
    const auto failure =
        FailureOf(ExtractPbaToBmp(files.Path("STAR.PBA"), files.Path("out/STAR"), files.Path("pals/"), callbacks));

    auto messages = callbacks.Messages();
    std::vector<std::string> expected;
    // A failure is expected exactly when a message besides the count is expected.
    EXPECT_EQ(failure.has_value(), !c.messagePart.empty());
    if (!c.messagePart.empty()) {
        ASSERT_GE(messages.size(), 1u);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, FailureKind::RefusedInput);
        // The failure carries the same text that was shown first.
        EXPECT_EQ(failure->message, messages[0]);
        EXPECT_NE(messages[0].find("STAR.PBA"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.messagePart), std::string::npos) << messages[0];
        expected.push_back(messages[0]);
    }
    if (c.countShown)
        expected.push_back(std::to_string(c.written) + " BMP files extracted from PBA");
    EXPECT_EQ(messages, expected);

    std::vector<std::string> names;
    // The list includes STAR<written>.bmp, the "old" file placed above.
    for (int i = 0; i <= c.written; ++i)
        names.push_back("STAR" + std::to_string(i) + ".bmp");
    EXPECT_EQ(files.Files("out"), names);
    for (int i = 0; i < c.written; ++i)
        EXPECT_EQ(files.Read("out/STAR" + std::to_string(i) + ".bmp"), ExpectedBitmap(5, 2, 16, ImageRows(Good), colours500));
    EXPECT_EQ(files.Read("out/STAR" + std::to_string(c.written) + ".bmp"), (ByteVector{'o', 'l', 'd'}));
}

// Width 32767 rounds up to a stride of 32768, which exceeds 32767 although the width does not. The
// NoPaletteAtAll case removes grey.pal as well as 500.pal, so no fallback remains and the message
// names grey.pal. In ShortPalette the 3-byte 500.pal is refused rather than replaced by grey.
// Cutting 4 bytes removes the last image's palette number.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedPba,
    ::testing::Values(
        DamagedCase{"Missing", nullptr, 0, "it is a folder, not a file", false,
                    [](TempFolder& f) { fs::create_directory(f.Path("STAR.PBA")); }},
        DamagedCase{"ShortHeader", [] { return ByteVector{'P', 'B', 'M', 'A', 0, 0}; }, 0, "only 6 bytes long, too short for its 24-byte header"},
        DamagedCase{"NegativeCount", [] { return PbaBytes({Good}, -1); }, 0, "its header gives -1 as its number of images, and a number of images cannot be negative"},
        DamagedCase{"CountBeyondTheImages", [] { return PbaBytes({Good, Good}, 5); }, 2,
                    "image 3 of 5 from \""},
        DamagedCase{"LargestCount", [] { return PbaBytes({Good}, INT32_MAX); }, 1,
                    "its header names 2147483647 images, but the file holds only 1 whole image"},
        DamagedCase{"ZeroWidth", [] { return WithImage({Good}, {.width = 0, .height = 2, .rows = {1}}); }, 1,
                    "image 2 of 2 from \""},
        DamagedCase{"NegativeHeight", [] { return WithImage({}, {.width = 4, .height = -3, .dataSize = 0}, true); }, 0,
                    "height is -3 rows"},
        DamagedCase{"StrideOver32767", [] { return WithImage({Good}, {.width = 32767, .height = 1, .dataSize = 0}, true); },
                    1, "width is 32767 pixels"},
        DamagedCase{"HeightOver32767", [] { return WithImage({Good}, {.width = 4, .height = 32768, .dataSize = 0}, true); },
                    1, "height is 32768 rows"},
        DamagedCase{"DataSizeOverflows", [] { return WithImage({Good}, {.width = 4, .height = 1, .dataSize = INT32_MAX}); },
                    1, "data size field says 2147483647 bytes"},
        DamagedCase{"EndsInsideTheRows", [] { return Cut(PbaBytes({Good, Good}), 30); }, 1,
                    "the file ends before this image is complete"},
        DamagedCase{"EndsInsideTheDetailChunk",
                    [] { return Cut(PbaBytes({Good, {.width = 5, .height = 2, .paletteChunk = false}}), 1); }, 1,
                    "holds only 1 whole image"},
        DamagedCase{"EndsInsideThePaletteChunk", [] { return Cut(PbaBytes({Good, Good}), 4); }, 1, "image 2 of 2"},
        DamagedCase{"NoPaletteAtAll", [] { return PbaBytes({Good}); }, 0, "grey.pal",
                    true, [](TempFolder& f) { fs::remove(f.Path("pals/grey.pal")); fs::remove(f.Path("pals/500.pal")); }},
        DamagedCase{"ShortPalette", [] { return PbaBytes({Good}); }, 0, "but a palette needs 1048 bytes", true,
                    [](TempFolder& f) { f.Write("pals/500.pal", {1, 2, 3}); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PbaToBmp, StopsAtTheFirstOutputThatCannotBeWritten)
{
    files.Write("out/STAR1.bmp", {'o', 'l', 'd'});
    // With only owner read permission, STAR1.bmp cannot be opened for writing, so the run stops
    // there and STAR2.bmp is not made.
    fs::permissions(files.Path("out/STAR1.bmp"), fs::perms::owner_read);
    Extract(PbaBytes({Good, Good, Good}), callbacks);
    auto messages = callbacks.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find(files.Path("out/STAR1.bmp")), std::string::npos) << messages[0];
    EXPECT_EQ(messages[1], "1 BMP files extracted from PBA");
    EXPECT_EQ(files.Files("out"), (std::vector<std::string>{"STAR0.bmp", "STAR1.bmp"}));
    EXPECT_EQ(files.Read("out/STAR1.bmp"), (ByteVector{'o', 'l', 'd'}));

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, FailureKind::CannotWrite);

    RecordingCallbacks cb;
    // An output prefix in a missing folder fails on the first bitmap, and the message names that
    // path.
    auto absent = FailureOf(ExtractPbaToBmp(files.Path("STAR.PBA"), files.Path("absent/STAR"), files.Path("pals/"), cb));
    ASSERT_TRUE(absent);
    EXPECT_EQ(absent->kind, FailureKind::CannotWrite);
    ASSERT_EQ(cb.Messages().size(), 2u);
    EXPECT_NE(cb.Messages()[0].find(files.Path("absent/STAR0.bmp")), std::string::npos);
    EXPECT_EQ(cb.Messages()[1], "0 BMP files extracted from PBA");
}

// Memory that runs out once a bitmap is in place (in the image count that
// follows it) stops the run with a message that does not deny that bitmap.
TEST_F(PbaToBmp, AShortageOfMemoryAfterABitmapIsInPlaceCountsItAndNamesIt)
{
    const std::string first = files.Path("out/STAR0.bmp");
    {
        // The predicate only calls access on a string built before the shortage starts, since
        // `when` must not allocate. It becomes true once STAR0.bmp exists.
        MemoryShortage shortage([&first] { return ::access(first.c_str(), F_OK) == 0; });
        Extract(PbaBytes({Good, Good, Good}), callbacks);
        EXPECT_TRUE(shortage.Met());
    }
    EXPECT_EQ(callbacks.Messages(),
              (std::vector<std::string>{"\"" + first + "\" is in place, but there is not enough memory to go on after it.",
                                        "1 BMP files extracted from PBA"}));
    // STAR1.bmp is not created, since the run stops before the second image.
    EXPECT_EQ(files.Files("out"), std::vector<std::string>{"STAR0.bmp"});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, FailureKind::CannotWrite);
}

} // namespace
