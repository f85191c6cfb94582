/*
 * Tests ConvertPbmpToBmp on single images: the bitmap it writes, the BitmapSize it returns and its
 * row progress calls. The fixture writes grey.pal and 500.pal, and Convert resolves every path
 * inside the temporary folder. The cases cover rows written bottom-up with their pad bytes, a
 * palette number taken from the last four bytes, header size fields taken from the data size, the
 * refusal of wrong tags with the old output kept, and output over the input itself.
 */
#include "conversions.h"
#include "test_files.h"

#include <gtest/gtest.h>

using namespace kestrava;
using namespace testfiles;

namespace {

class PbmpToBmp : public ::testing::Test {
protected:
    void SetUp() override
    {
        files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
        files.Write("pals/500.pal", PaletteBytes(colours500));
    }
    Result<BitmapSize> Convert(const std::string& in, const std::string& out)
    {
        return ConvertPbmpToBmp(files.Path(in), files.Path(out), files.Path("pals/"), callbacks);
    }
    TempFolder files;
    RecordingCallbacks callbacks;
    Colours colours500 = PatternColours(5, 0x42);
};

TEST_F(PbmpToBmp, WritesTheBitmapBytesAndReportsEveryRow)
{
    PbmpImage image{.width = 5, .height = 2, .paletteId = 500};
    files.Write("in.bmp", PbmpBytes(image));

    auto size = Convert("in.bmp", "out.bmp");

    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (BitmapSize{5, 2}));
    auto written = files.Read("out.bmp");
    // 1078 bytes of headers and colour table, plus 2 rows at a stride of 8.
    EXPECT_EQ(written.size(), 1078u + 16u);
    EXPECT_EQ(written, ExpectedBitmap(5, 2, 16, ImageRows(image), colours500));
    // The bitmap's first row is the second stored row.
    EXPECT_EQ(ByteVector(written.begin() + 1078, written.begin() + 1086), Row(ImageRows(image), 5, 1));
    EXPECT_EQ(callbacks.calls, RowCalls(2, 2));
}

class PbmpWidths : public PbmpToBmp, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(PbmpWidths, RowsComeOutReversedWithTheirPadBytes)
{
    auto [width, height] = GetParam();
    PbmpImage image{.width = width, .height = height, .paletteId = 500};
    files.Write("in.bmp", PbmpBytes(image));

    ASSERT_EQ(ValueOf(Convert("in.bmp", "out.bmp")), (BitmapSize{width, height}));
    EXPECT_EQ(files.Read("out.bmp"), ExpectedBitmap(width, height, Stride(width) * height, ImageRows(image), colours500));
    EXPECT_EQ(callbacks.calls, RowCalls(height, height));
}

// These widths need 3 pad bytes (1, 5, 33), 1 pad byte (3) or none (4, 8). For example, 33 pads to
// a stride of 36.
INSTANTIATE_TEST_SUITE_P(Widths, PbmpWidths,
                         ::testing::Values(std::pair{1, 1}, std::pair{3, 3}, std::pair{4, 2}, std::pair{5, 4},
                                           std::pair{8, 1}, std::pair{33, 7}));

TEST_F(PbmpToBmp, PaletteNumberIsTheFilesLastFourBytes)
{
    // Extra bytes after the tail, and a second tag that is not "PiDX".
    PbmpImage image{.width = 4, .height = 1, .paletteTag = "XXXX", .paletteId = 77};
    auto bytes = PbmpBytes(image);
    Bytes extra;
    // The appended PiDX chunk leaves 500 in the last four bytes, so 500 colours the image while
    // the 77 under the "XXXX" tag is ignored.
    extra.tag("junk").i32(0).tag("PiDX").i32(4).i32(500);
    bytes.insert(bytes.end(), extra.v.begin(), extra.v.end());
    files.Write("in.bmp", bytes);

    ASSERT_TRUE(Convert("in.bmp", "out.bmp"));
    EXPECT_EQ(files.Read("out.bmp"), ExpectedBitmap(4, 1, 4, ImageRows(image), colours500));
}

TEST_F(PbmpToBmp, SizeFieldsFollowTheDataSizeNotTheRows)
{
    PbmpImage image{.width = 3, .height = 2, .dataSize = 1000, .paletteId = 500};
    files.Write("in.bmp", PbmpBytes(image));

    ASSERT_TRUE(Convert("in.bmp", "out.bmp"));
    auto written = files.Read("out.bmp");
    // Only 2 rows at a stride of 4, 8 bytes, are written, while the header fields carry the data
    // size of 1000.
    EXPECT_EQ(written.size(), 1078u + 8u);
    EXPECT_EQ(written, ExpectedBitmap(3, 2, 1000, ImageRows(image), colours500));
}

TEST_F(PbmpToBmp, WrongTagGivesOnlyTheFormatMessage)
{
    // "pbmp" shows that the tag is compared with letter case, and "PBMA" that the array tag is
    // refused here.
    for (std::string tag : {"pbmp", "PBMA", "BM66"}) {
        RecordingCallbacks cb;
        PbmpImage image{.tag = tag, .width = 4, .height = 1};
        files.Write("in.bmp", PbmpBytes(image));
        files.Write("out.bmp", {'o', 'l', 'd'});
        auto failure = FailureOf(ConvertPbmpToBmp(files.Path("in.bmp"), files.Path("out.bmp"), files.Path("pals/"), cb));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, FailureKind::RefusedInput);
        EXPECT_EQ(cb.calls, (std::vector<std::string>{"ResetRowProgress",
                                                      "ShowMessage This is not a valid Rorazor Erivud file"}));
        EXPECT_EQ(files.Read("out.bmp"), (ByteVector{'o', 'l', 'd'}));
    }
}

TEST_F(PbmpToBmp, ReplacesItsOwnInputAndLongerOldOutputs)
{
    PbmpImage image{.width = 5, .height = 3, .paletteId = 500};
    files.Write("same.bmp", PbmpBytes(image));
    // Converting a file onto itself must read the whole input before the output replaces it.
    ASSERT_TRUE(Convert("same.bmp", "same.bmp"));
    EXPECT_EQ(files.Read("same.bmp"), ExpectedBitmap(5, 3, 24, ImageRows(image), colours500));

    files.Write("in.bmp", PbmpBytes(image));
    files.Write("out.bmp", ByteVector(5000, 0xEE));
    ASSERT_TRUE(Convert("in.bmp", "out.bmp"));
    // The longer old output is replaced, not overwritten in place: 1078 + 3 rows × 8 = 1102 bytes.
    EXPECT_EQ(files.Read("out.bmp").size(), 1078u + 24u);
    // Nothing but the two inputs' results is left in the folder.
    EXPECT_EQ(files.Files(), (std::vector<std::string>{"in.bmp", "out.bmp", "pals", "same.bmp"}));
}

} // namespace

// Large enough to be mapped rather than read into a buffer: the rows go out
// from the mapping, which outlives the input's replacement.
TEST_F(PbmpToBmp, ALargeImageIsConvertedExactlyAlsoOverItsOwnInput)
{
    PbmpImage image{.width = 1001, .height = 700, .paletteId = 500};
    files.Write("large.bmp", PbmpBytes(image));
    ASSERT_EQ(ValueOf(Convert("large.bmp", "large.bmp")), (BitmapSize{1001, 700}));
    // A width of 1001 pads to a stride of 1004, so 1004 × 700 = 702800 bytes of rows.
    EXPECT_EQ(files.Read("large.bmp"), ExpectedBitmap(1001, 700, 1004 * 700, ImageRows(image), colours500));
    EXPECT_EQ(callbacks.calls, RowCalls(700, 700));
    EXPECT_EQ(files.Files(), (std::vector<std::string>{"large.bmp", "pals"}));
}
