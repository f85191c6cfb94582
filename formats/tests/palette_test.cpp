// The palette lookup, seen through ConvertPbmpToBmp: which file colours an image.
#include "conversions.h"
#include "palette.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <climits>

using namespace kestrava;
using namespace testfiles;

namespace {

// INT32_MIN has no positive int32 counterpart, so its case shows that the text is built without
// negating the number into an overflow.
TEST(PaletteNameText, DecimalDigitsWithMinusForNegatives)
{
    EXPECT_EQ(PaletteNameText(1071), "1071");
    EXPECT_EQ(PaletteNameText(0), "0");
    EXPECT_EQ(PaletteNameText(-1), "-1");
    EXPECT_EQ(PaletteNameText(INT32_MIN), "-2147483648");
}

// One lookup scenario: the palette files placed in pals/, the answers the chooser gives in turn,
// the file whose colours must end up in the bitmap, and whether the chooser is asked at all.
struct LookupCase {
    const char* name;
    std::int32_t paletteId;
    std::vector<std::string> paletteFiles; // in pals/, each with its own colours
    std::vector<std::string> chooserAnswers;
    std::string expectedFile;              // whose colours the bitmap carries
    bool asksChooser;
};
void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.name;
}

class PaletteLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(PaletteLookup, ColoursTheImageFromTheRightFile)
{
    const auto& c = GetParam();
    TempFolder files;
    // Each file gets its own PatternColours from a rising seed, so the colour table of the output
    // shows which file was read.
    int seed = 1;
    std::map<std::string, Colours> written;
    for (const auto& name : c.paletteFiles) {
        written[name] = PatternColours(seed++);
        files.Write("pals/" + name, PaletteBytes(written[name]));
    }
    PbmpImage image{.width = 2, .height = 2, .paletteId = c.paletteId};
    files.Write("in.bmp", PbmpBytes(image));
    RecordingCallbacks cb;
    // The chooser's answers are handed out in this order, one per ChooseWorldPalette call.
    cb.worlds.assign(c.chooserAnswers.begin(), c.chooserAnswers.end());

    ASSERT_TRUE(ConvertPbmpToBmp(files.Path("in.bmp"), files.Path("out.bmp"), files.Path("pals/"), cb));

    EXPECT_EQ(files.Read("out.bmp"), ExpectedBitmap(2, 2, 8, ImageRows(image), written.at(c.expectedFile)));
    auto expectedCalls = RowCalls(2, 2);
    // When expected, the chooser call comes right after the first of the calls that RowCalls lists
    // for the image.
    if (c.asksChooser)
        expectedCalls.insert(expectedCalls.begin() + 1, "ChooseWorldPalette");
    EXPECT_EQ(cb.calls, expectedCalls); // asked once at most, and no message
}

// 1071 is the only number in the table that asks the chooser. -1 must find neither "1.pal" nor
// "4294967295.pal". Letter case is ignored both for numbered files and for grey, and "IceWorld"
// finds "icEworld.pal". An answer of "Grey", an empty answer or a name with no file gives
// grey.pal, even when 1071.pal exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteLookup,
    ::testing::Values(
        LookupCase{"Numbered", 500, {"grey.pal", "500.pal"}, {}, "500.pal", false},
        LookupCase{"MissingFallsBackToGrey", 503, {"grey.pal", "500.pal"}, {}, "grey.pal", false},
        LookupCase{"NegativeFound", -5, {"grey.pal", "-5.pal"}, {}, "-5.pal", false},
        LookupCase{"NegativeFallsBackToGrey", -1, {"grey.pal", "1.pal", "4294967295.pal"}, {}, "grey.pal", false},
        LookupCase{"LetterCaseOfTheNumberedFile", 500, {"grey.pal", "500.PAL"}, {}, "500.PAL", false},
        LookupCase{"LetterCaseOfGrey", 503, {"GREY.Pal"}, {}, "GREY.Pal", false},
        LookupCase{"WorldGreyFindsGreyPal", 1071, {"grey.pal", "1071.pal"}, {"Grey"}, "grey.pal", true},
        LookupCase{"WorldPaletteChosen", 1071, {"grey.pal", "icEworld.pal"}, {"IceWorld"}, "icEworld.pal", true},
        LookupCase{"TypedNameWithoutFile", 1071, {"grey.pal", "1071.pal"}, {"Nowhere"}, "grey.pal", true},
        LookupCase{"EmptyName", 1071, {"grey.pal"}, {""}, "grey.pal", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The BMP colour table starts at byte 54 with 4 bytes per entry, so entry k's fourth byte is at 54
// + 4k + 3. For k = 2 that is byte 65. Palette 42 has no file, so grey.pal supplies the colours.
TEST(PaletteLookupFlags, ReservedBytesCarryTheFlags)
{
    TempFolder files;
    Colours colours = PatternColours(9);
    // XOR with 0x5A gives each of the 256 entries a distinct flag byte that differs from its
    // index.
    for (int k = 0; k < 256; ++k)
        colours[std::size_t(k)][3] = std::uint8_t(k ^ 0x5A);
    files.Write("pals/grey.pal", PaletteBytes(colours));
    files.Write("in.bmp", PbmpBytes({.width = 1, .height = 1, .paletteId = 42}));
    RecordingCallbacks cb;
    ASSERT_TRUE(ConvertPbmpToBmp(files.Path("in.bmp"), files.Path("out.bmp"), files.Path("pals/"), cb));
    auto written = files.Read("out.bmp");
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(written[std::size_t(54 + 4 * k + 3)], k ^ 0x5A) << "entry " << k;
}

TEST(PaletteLookupFlags, OnlyTheFirst1048BytesAreRead)
{
    // A palette file written from a palette list is 1052 bytes, with odd head fields.
    TempFolder files;
    Colours colours = PatternColours(3);
    auto palette = PaletteBytes(colours);
    palette[4] = 0x99;  // RIFF size
    palette[22] = 0x07; // entry count
    Bytes number;
    number.i32(500);
    // The palette number appended here makes the file 1048 + 4 = 1052 bytes. Like the altered
    // header bytes, it must not change the bitmap.
    palette.insert(palette.end(), number.v.begin(), number.v.end());
    files.Write("pals/500.pal", palette);
    PbmpImage image{.width = 3, .height = 1, .paletteId = 500};
    files.Write("in.bmp", PbmpBytes(image));
    RecordingCallbacks cb;
    ASSERT_TRUE(ConvertPbmpToBmp(files.Path("in.bmp"), files.Path("out.bmp"), files.Path("pals/"), cb));
    // A width of 3 pads to a stride of 4, so one row gives 4 bytes of data.
    EXPECT_EQ(files.Read("out.bmp"), ExpectedBitmap(3, 1, 4, ImageRows(image), colours));
}

} // namespace
