/*
 * Tests ConvertBmpToPbmp. Each test writes bitmap bytes into a temporary folder, converts them,
 * and compares the written PBMP with ExpectedPbmp, which is built here from width, height, bfSize,
 * rows, flags and palette id. The fixture keeps the folder, one set of recording callbacks and the
 * failure of the last conversion. Parameterized suites cover row widths, the choice-to-palette
 * table and the option-to-flags table. Single tests cover ignored offsets, wrong sizes, refused
 * inputs in a batch, output over its own input, a large input, and a round trip back through
 * ConvertPbmpToBmp.
 */
#include "conversions.h"
#include "test_files.h"

#include <gtest/gtest.h>

using namespace kestrava;
using namespace testfiles;

namespace {

class BmpToPbmp : public ::testing::Test {
protected:
    // The defaults "0" and "1" give palette id 500 and flags 8, by the tables below; most single
    // tests rely on that.
    void Convert(const std::string& in, const std::string& out, const std::string& choice = "0",
                 const std::string& option = "1")
    {
        // Each call overwrites `failure`, so a loop of conversions keeps only the last outcome,
        // while `callbacks` gathers the calls of all of them.
        failure = FailureOf(ConvertBmpToPbmp(files.Path(in), files.Path(out), choice, option, callbacks));
    }
    TempFolder files;
    RecordingCallbacks callbacks;
    std::optional<Failure> failure; // of the last Convert
};

// The PBMP that a bitmap with these rows (bottom row first) and bfSize should give.
ByteVector ExpectedPbmp(std::int32_t width, std::int32_t height, std::int32_t bfSize, const ByteVector& bitmapRows,
                        std::int32_t attributeFlags, std::int32_t paletteId)
{
    Bytes b;
    // The header is 44 bytes with tag, size, head chunk, width, height, bits and flags. Its size
    // field is bfSize - 1046, 32 more than the data size; for bfSize 1086 it is 40.
    b.tag("PBMP").i32(bfSize - 1046).tag("head").i32(20).i32(3);       // tag, size, head chunk, version
    b.i32(width).i32(height).i32(8).i32(attributeFlags);                 // width, height, bits, flags
    // bfSize - 1078 is what lies past a bitmap's 54 header bytes and 1024 palette bytes: 8 for a
    // 2×2 bitmap of 4-byte rows. Because both sizes come from bfSize, a wrong bfSize moves them
    // and nothing else.
    b.tag("data").i32(bfSize - 1078);                                    // data chunk
    b.raw(ReversedRows(bitmapRows, width, height));                      // top row first
    // The tail is 24 bytes, and the palette id fills its last four, which the palette tests read.
    b.tag("DETL").i32(4).i32(1).tag("PiDX").i32(4).i32(paletteId);      // tail
    return b.v;
}

TEST_F(BmpToPbmp, TwoByTwoGivesTheSeventySixBytes)
{
    // 1086 = 1078 + 8 row bytes, so the output is 44 + 8 + 24 = 76 bytes.
    BmpImage bmp{.width = 2, .height = 2, .bfSize = 1086};
    files.Write("in.bmp", BmpBytes(bmp));

    Convert("in.bmp", "out.pbmp", "9", "2");

    auto written = files.Read("out.pbmp");
    ASSERT_EQ(written.size(), 76u);
    // Choice "9" gives palette 1071 and option "2" gives flags 24, as in the two tables.
    EXPECT_EQ(written, ExpectedPbmp(2, 2, 1086, PatternRows(2, 2), 24, 1071));
    EXPECT_EQ(callbacks.calls, RowCalls(2, 2)); // 1071 is written without asking
}

class BmpWidths : public BmpToPbmp, public ::testing::WithParamInterface<int> {};

TEST_P(BmpWidths, RowsAreReversedWithTheirPadBytes)
{
    int width = GetParam();
    BmpImage bmp{.width = width, .height = 3};
    files.Write("in.bmp", BmpBytes(bmp));
    Convert("in.bmp", "out.pbmp");
    // The rows take Stride(width) bytes each, pad included; for example, the large test shows
    // Stride(999) is 1000.
    std::int32_t bfSize = 1078 + Stride(width) * 3;
    auto written = files.Read("out.pbmp");
    EXPECT_EQ(written, ExpectedPbmp(width, 3, bfSize, PatternRows(width, 3), 8, 500));
    // The size is 44 header bytes, then the rows, then the 24-byte tail.
    EXPECT_EQ(written.size(), std::size_t(44 + Stride(width) * 3 + 24));
    // The first row written is the last row of the bitmap file.
    EXPECT_EQ(ByteVector(written.begin() + 44, written.begin() + 44 + Stride(width)), Row(PatternRows(width, 3), width, 2));
}

INSTANTIATE_TEST_SUITE_P(Widths, BmpWidths, ::testing::Values(1, 3, 4, 5, 6, 7, 8));

struct ChoiceCase {
    std::string choice;
    std::int32_t paletteId;
};
// Lets gtest name each case by its choice text, quoted, so that "" and " 9" stay visible.
void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << '"' << c.choice << '"';
}
class PaletteChoices : public BmpToPbmp, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(PaletteChoices, ChoiceTextGivesThePaletteNumber)
{
    files.Write("in.bmp", BmpBytes({.width = 4, .height = 1}));
    Convert("in.bmp", "out.pbmp", GetParam().choice);
    auto written = files.Read("out.pbmp");
    ASSERT_EQ(written.size(), 44u + 4u + 24u);
    // The palette id is the last four bytes of the file.
    EXPECT_EQ(ByteVector(written.end() - 4, written.end()), Bytes().i32(GetParam().paletteId).v);
}

// Only the exact texts "0" to "19" select a palette. Empty, out-of-range, zero-padded, space-led
// and negative texts all give id 0, so the text is matched as written, not parsed as a number.
INSTANTIATE_TEST_SUITE_P(
    Table, PaletteChoices,
    ::testing::Values(ChoiceCase{"0", 500}, ChoiceCase{"1", 503}, ChoiceCase{"2", 504}, ChoiceCase{"3", 506},
                      ChoiceCase{"4", 509}, ChoiceCase{"5", 510}, ChoiceCase{"6", 518}, ChoiceCase{"7", 519},
                      ChoiceCase{"8", 520}, ChoiceCase{"9", 1071}, ChoiceCase{"10", 1135}, ChoiceCase{"11", 1136},
                      ChoiceCase{"12", 1137}, ChoiceCase{"13", 1467}, ChoiceCase{"14", 1974}, ChoiceCase{"15", 1975},
                      ChoiceCase{"16", 1976}, ChoiceCase{"17", 1977}, ChoiceCase{"18", 4294}, ChoiceCase{"19", 5150},
                      ChoiceCase{"", 0}, ChoiceCase{"20", 0}, ChoiceCase{"00", 0}, ChoiceCase{" 9", 0},
                      ChoiceCase{"-1", 0}));

struct OptionCase {
    std::string option;
    std::int32_t flags;
};
void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << '"' << c.option << '"';
}
class AttributeOptions : public BmpToPbmp, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(AttributeOptions, OptionTextGivesTheAttributeWord)
{
    files.Write("in.bmp", BmpBytes({.width = 4, .height = 1}));
    Convert("in.bmp", "out.pbmp", "0", GetParam().option);
    auto written = files.Read("out.pbmp");
    ASSERT_GE(written.size(), 44u);
    // Bytes 32 to 35 hold the flags: 4 each for tag, size, "head", 20, version, width, height and
    // bits come first.
    EXPECT_EQ(ByteVector(written.begin() + 32, written.begin() + 36), Bytes().i32(GetParam().flags).v);
}

// "1" to "5" give 8, 24, 40, 12 and 9; "6", "", "0" and "05" fall back to 8, the same as "1".
INSTANTIATE_TEST_SUITE_P(Table, AttributeOptions,
                         ::testing::Values(OptionCase{"1", 8}, OptionCase{"2", 24}, OptionCase{"3", 40},
                                           OptionCase{"4", 12}, OptionCase{"5", 9}, OptionCase{"6", 8},
                                           OptionCase{"", 8}, OptionCase{"0", 8}, OptionCase{"05", 8}));

TEST_F(BmpToPbmp, RowsAreTakenFrom1078WhateverOffBitsSays)
{
    // bfOffBits of 54 is ignored: the output still holds the rows from offset 1078 onward.
    BmpImage bmp{.width = 4, .height = 2, .bfOffBits = 54};
    files.Write("in.bmp", BmpBytes(bmp));
    Convert("in.bmp", "out.pbmp");
    EXPECT_EQ(files.Read("out.pbmp"), ExpectedPbmp(4, 2, 1086, PatternRows(4, 2), 8, 500));
}

TEST_F(BmpToPbmp, WrongBfSizeShiftsBothSizeFieldsOnly)
{
    // With bfSize 5000 the two size fields become 3954 and 3922, while the rows stay 8 × 2 bytes.
    BmpImage bmp{.width = 5, .height = 2, .bfSize = 5000};
    files.Write("in.bmp", BmpBytes(bmp));
    Convert("in.bmp", "out.pbmp");
    EXPECT_EQ(files.Read("out.pbmp"), ExpectedPbmp(5, 2, 5000, PatternRows(5, 2), 8, 500));
}

TEST_F(BmpToPbmp, WrongTagGivesOnlyTheFormatMessage)
{
    // Tags that differ only in case, or that belong to the other format, are all refused. Each try
    // gets fresh callbacks so that its calls are compared alone.
    for (std::string type : {"bm", "Bm", "PB"}) {
        RecordingCallbacks cb;
        files.Write("in.bmp", BmpBytes({.type = type, .width = 4, .height = 1}));
        auto failure = FailureOf(ConvertBmpToPbmp(files.Path("in.bmp"), files.Path("out.pbmp"), "0", "1", cb));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, FailureKind::RefusedInput);
        // Row progress is reset before the tag is tested, and the refusal is the only message
        // shown.
        EXPECT_EQ(cb.calls, (std::vector<std::string>{"ResetRowProgress", "ShowMessage This is not a valid Bitmap file"}));
        EXPECT_FALSE(files.Exists("out.pbmp"));
    }
}

TEST_F(BmpToPbmp, ABitmapThatIsNotUncompressedEightBitIsRefusedAndTheBatchGoesOn)
{
    files.Write("a.bmp", BmpBytes({.width = 4, .height = 2}));
    files.Write("true-colour.bmp", BmpBytes({.width = 4, .height = 2, .bitCount = 24}));
    files.Write("packed.bmp", BmpBytes({.width = 4, .height = 2, .compression = 1}));
    files.Write("c.bmp", BmpBytes({.width = 4, .height = 2}));
    // All four share the fixture's callbacks, so the messages of both refusals gather in order,
    // and conversion goes on after each of them.
    for (std::string name : {"a", "true-colour", "packed", "c"})
        Convert(name + ".bmp", name + ".pbmp");

    EXPECT_EQ(callbacks.Messages(),
              (std::vector<std::string>{
                  "Cannot convert \"" + files.Path("true-colour.bmp") +
                      "\": it has 24 bits per pixel; a skin needs an 8-bit bitmap.",
                  "Cannot convert \"" + files.Path("packed.bmp") +
                      "\": it is compressed with 8-bit run-length encoding; a skin needs an uncompressed bitmap."}));
    // Only a and c get a .pbmp; the refused inputs leave nothing behind.
    EXPECT_EQ(files.Files(), (std::vector<std::string>{"a.bmp", "a.pbmp", "c.bmp", "c.pbmp", "packed.bmp",
                                                       "true-colour.bmp"}));
    EXPECT_EQ(files.Read("c.pbmp"), ExpectedPbmp(4, 2, 1078 + 8, PatternRows(4, 2), 8, 500));
}

TEST_F(BmpToPbmp, ReplacesItsOwnInput)
{
    files.Write("skin.bmp", BmpBytes({.width = 3, .height = 2}));
    // The output path is the input's own. Choice "13" gives 1467 and option "5" gives 9;
    // afterwards the folder holds only the replaced file.
    Convert("skin.bmp", "skin.bmp", "13", "5");
    EXPECT_EQ(files.Read("skin.bmp"), ExpectedPbmp(3, 2, 1078 + 8, PatternRows(3, 2), 9, 1467));
    EXPECT_EQ(files.Files(), std::vector<std::string>{"skin.bmp"});
}

// Large enough to be mapped rather than read into a buffer.
TEST_F(BmpToPbmp, ALargeBitmapIsConvertedExactlyAlsoOverItsOwnInput)
{
    files.Write("large.bmp", BmpBytes({.width = 999, .height = 600}));
    Convert("large.bmp", "large.bmp", "19", "3");
    EXPECT_EQ(files.Read("large.bmp"), ExpectedPbmp(999, 600, 1078 + 1000 * 600, PatternRows(999, 600), 40, 5150));
    // All 600 rows report their progress, as in the small case.
    EXPECT_EQ(callbacks.calls, RowCalls(600, 600));
    EXPECT_EQ(files.Files(), std::vector<std::string>{"large.bmp"});
}

// A bitmap made into a skin and back has the same size fields and rows; only
// its colours come from the palette file that the skin names.
class RoundTrip : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RoundTrip, BitmapToSkinToBitmap)
{
    // Choice "16" names palette 1976, so pals/1976.pal gives back.bmp its colours, while the rows
    // and size fields must come back unchanged.
    auto [width, height] = GetParam();
    TempFolder files;
    Colours colours = PatternColours(11, 3);
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    files.Write("pals/1976.pal", PaletteBytes(colours));
    auto rows = PatternRows(width, height, width);
    files.Write("in.bmp", BmpBytes({.width = width, .height = height, .rows = rows}));

    RecordingCallbacks cb;
    ASSERT_TRUE(ConvertBmpToPbmp(files.Path("in.bmp"), files.Path("skin.bmp"), "16", "3", cb));
    auto size = ConvertPbmpToBmp(files.Path("skin.bmp"), files.Path("back.bmp"), files.Path("pals/"), cb);

    ASSERT_TRUE(size);
    ASSERT_EQ(*size, (BitmapSize{width, height}));
    auto original = files.Read("in.bmp");
    auto back = files.Read("back.bmp");
    ASSERT_EQ(back.size(), original.size());
    EXPECT_EQ(ByteVector(back.begin() + 2, back.begin() + 6), ByteVector(original.begin() + 2, original.begin() + 6));   // bfSize
    EXPECT_EQ(ByteVector(back.begin() + 18, back.begin() + 26), ByteVector(original.begin() + 18, original.begin() + 26)); // width, height
    EXPECT_EQ(ByteVector(back.begin() + 34, back.begin() + 38), ByteVector(original.begin() + 34, original.begin() + 38)); // biSizeImage
    // The palette bytes between 54 and 1078 are those of pals/1976.pal, not the input's.
    EXPECT_EQ(ByteVector(back.begin() + 54, back.begin() + 1078), BmpPaletteBytes(colours));
    EXPECT_EQ(ByteVector(back.begin() + 1078, back.end()), rows);
    // No message is shown, so the palette was found without any question.
    EXPECT_EQ(cb.Messages(), std::vector<std::string>{});
}

// Widths 1, 3, 5 and 17 need pad bytes and 4 does not, so both kinds of row survive the trip.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip,
                         ::testing::Values(std::pair{1, 1}, std::pair{3, 2}, std::pair{4, 4}, std::pair{5, 3},
                                           std::pair{17, 9}));

} // namespace
