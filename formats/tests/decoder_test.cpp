// Bitmaps that the conversions write, read by Qt's own bitmap decoder.
#include "conversions.h"
#include "test_files.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace kestrava;
using namespace testfiles;

namespace {

// Every pixel of the decoded image has the colour of its index in `colours`;
// `storedRows` are the PBMP's rows, top row first, as the picture shows them.
void ExpectPicture(const std::string& path, std::int32_t width, std::int32_t height, const ByteVector& storedRows,
                   const Colours& colours)
{
    // Loading with the "BMP" format lets Qt's decoder, not this project's reader, judge the
    // written file.
    QImage image(QString::fromStdString(path), "BMP");
    ASSERT_FALSE(image.isNull()) << path;
    ASSERT_EQ(image.width(), width);
    ASSERT_EQ(image.height(), height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            // storedRows run top row first with pad bytes, so y * Stride(width) + x skips the pad.
            // The byte is an index into `colours`, whose first three values are compared as red,
            // green and blue.
            const auto& c = colours[storedRows[std::size_t(y * Stride(width) + x)]];
            ASSERT_EQ(image.pixel(x, y), qRgb(c[0], c[1], c[2])) << "pixel " << x << "," << y;
        }
}

class Decoder : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(Decoder, ReadsConvertedPbmpImages)
{
    auto [width, height] = GetParam();
    TempFolder files;
    // The colour table depends on width + height, so each size checks a different table.
    Colours colours = PatternColours(width + height, 7);
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    files.Write("pals/510.pal", PaletteBytes(colours));
    // Palette id 510 makes the conversion read pals/510.pal for the colours.
    PbmpImage image{.width = width, .height = height, .rows = PatternRows(width, height, height), .paletteId = 510};
    files.Write("in.bmp", PbmpBytes(image));
    RecordingCallbacks cb;
    ASSERT_TRUE(ConvertPbmpToBmp(files.Path("in.bmp"), files.Path("out.bmp"), files.Path("pals/"), cb));
    ExpectPicture(files.Path("out.bmp"), width, height, image.rows, colours);
}

TEST_P(Decoder, ReadsBitmapsRoundTrippedThroughASkin)
{
    auto [width, height] = GetParam();
    TempFolder files;
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    auto rows = PatternRows(width, height, 3);
    files.Write("in.bmp", BmpBytes({.width = width, .height = height, .rows = rows}));
    RecordingCallbacks cb;
    // Choice "19" names palette 5150. No 5150.pal is written, and the colours expected are those
    // of grey.pal.
    ASSERT_TRUE(ConvertBmpToPbmp(files.Path("in.bmp"), files.Path("skin.bmp"), "19", "1", cb));
    ASSERT_TRUE(ConvertPbmpToBmp(files.Path("skin.bmp"), files.Path("back.bmp"), files.Path("pals/"), cb));
    // The bitmap's rows are stored bottom row first, so the picture shows them reversed.
    ExpectPicture(files.Path("back.bmp"), width, height, ReversedRows(rows, width, height), GreyRamp());
}

TEST_P(Decoder, ReadsEveryImageExtractedFromAnArray)
{
    auto [width, height] = GetParam();
    TempFolder files;
    Colours colours = PatternColours(2, 1);
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    files.Write("pals/519.pal", PaletteBytes(colours));
    // The second image swaps width and height and has no palette chunk, so it is expected in grey;
    // the third is one pixel wider, which changes its padding.
    std::vector<PbmpImage> images = {
        {.width = width, .height = height, .rows = PatternRows(width, height, 1), .paletteId = 519},
        {.width = height, .height = width, .rows = PatternRows(height, width, 2), .paletteChunk = false},
        {.width = width + 1, .height = height, .rows = PatternRows(width + 1, height, 3), .paletteId = 519},
    };
    files.Write("STAR.PBA", PbaBytes(images));
    RecordingCallbacks cb;
    ASSERT_TRUE(ExtractPbaToBmp(files.Path("STAR.PBA"), files.Path("STAR"), files.Path("pals/"), cb));
    // The outputs are named by the prefix followed by each image's index.
    ExpectPicture(files.Path("STAR0.bmp"), width, height, images[0].rows, colours);
    ExpectPicture(files.Path("STAR1.bmp"), height, width, images[1].rows, GreyRamp());
    ExpectPicture(files.Path("STAR2.bmp"), width + 1, height, images[2].rows, colours);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Decoder,
                         ::testing::Values(std::pair{1, 1}, std::pair{3, 2}, std::pair{4, 4}, std::pair{5, 3},
                                           std::pair{7, 5}, std::pair{64, 33}));

} // namespace
