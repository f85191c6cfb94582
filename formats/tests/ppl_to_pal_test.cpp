/*
 * Tests ExtractPplPalettes, which writes each palette of a list file as "<number>.pal" in the
 * output folder. Each file is built from a template palette whose header fields and fourth bytes
 * are kept while the colours are replaced, and the number is appended to make 1052 bytes. A name
 * that already exists, in any letter case, calls ConfirmReplace first. Other tests cover a file
 * made by another run during the write through replacementMomentHook, a table of damaged lists and
 * templates, read-only and missing outputs, and memory shortages. Each is checked by the messages,
 * the count, the Failure kind and the bytes on disk.
 */
#include "conversions.h"
#include "file_io.h"
#include "memory_shortage.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

using namespace kestrava;
using namespace testfiles;
namespace fs = std::filesystem;

namespace {

// A template with odd head fields and flags, so that copying them shows.
ByteVector TemplateBytes()
{
    // Every third entry gets flag 0 and the others 0x80 + k % 5, so flags copied from the template
    // differ from the list's 0xEE fourth bytes.
    Colours c = GreyRamp();
    for (int k = 0; k < 256; ++k)
        c[std::size_t(k)][3] = std::uint8_t(k % 3 == 0 ? 0 : 0x80 + k % 5);
    auto bytes = PaletteBytes(c);
    bytes[16] = 0x05; // data chunk size 1029
    return bytes;
}

// The 1052-byte file expected for a palette of the list.
ByteVector ExpectedPalette(const PplPalette& p)
{
    // Colour k's three bytes go at 24 + 4k. The flags and header stay as in the template, and the
    // number goes after them: 1048 + 4 = 1052 bytes.
    auto bytes = TemplateBytes();
    for (std::size_t k = 0; k < 256; ++k)
        for (std::size_t j = 0; j < 3; ++j)
            bytes[24 + 4 * k + j] = p.colours[k][j];
    auto number = Bytes().i32(p.paletteId).v;
    bytes.insert(bytes.end(), number.begin(), number.end());
    return bytes;
}

PplPalette Palette(int seed, std::int32_t id)
{
    // Fourth bytes set, to show that they are not used.
    return {PatternColours(seed, 0xEE), id};
}

class PplToPal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The template sits outside pals/, so the output folder starts empty.
        files.Write("grey.pal", TemplateBytes());
        fs::create_directory(files.Path("pals"));
    }
    void Extract(const std::vector<PplPalette>& palettes, RecordingCallbacks& cb,
                 std::optional<std::int32_t> count = std::nullopt)
    {
        // A given `count` replaces the header's count, whatever the list holds.
        files.Write("in.ppl", PplBytes(palettes, count));
        failure = FailureOf(ExtractPplPalettes(files.Path("in.ppl"), files.Path("pals/"), files.Path("grey.pal"), cb));
    }
    TempFolder files;
    RecordingCallbacks callbacks;
    std::optional<Failure> failure; // of the last Extract
    std::vector<PplPalette> three = {Palette(1, 500), Palette(2, 1071), Palette(3, 4294)};
};

TEST_F(PplToPal, ThreePalettesBecomeNumberedFiles)
{
    Extract(three, callbacks);
    // Names are listed in string order, so "1071.pal" sorts before "500.pal".
    EXPECT_EQ(files.Files("pals"), (std::vector<std::string>{"1071.pal", "4294.pal", "500.pal"}));
    EXPECT_EQ(files.Read("pals/500.pal"), ExpectedPalette(three[0]));
    EXPECT_EQ(files.Read("pals/1071.pal"), ExpectedPalette(three[1]));
    EXPECT_EQ(files.Read("pals/4294.pal"), ExpectedPalette(three[2]));
    EXPECT_EQ(files.Read("pals/4294.pal").size(), 1052u);
    // No file existed, so nothing is asked and only the count is shown.
    EXPECT_EQ(callbacks.calls, std::vector<std::string>{"ShowMessage 3 PAL file(s) extracted."});
}

TEST_F(PplToPal, AsksBeforeReplacingAndKeepsWhatTheUserKeeps)
{
    Extract(three, callbacks);
    std::vector<PplPalette> again = {Palette(7, 500), Palette(8, 1071), Palette(9, 4294)};
    RecordingCallbacks second;
    // Answers are used in list order: 500 yes, 1071 no, 4294 yes.
    second.replaceAnswers = {true, false, true};
    Extract(again, second);

    const std::string ask = "ConfirmReplace PAL file exists. Do you wish to replace it?";
    // The count is 2 because the palette the user kept is not counted.
    EXPECT_EQ(second.calls, (std::vector<std::string>{ask, ask, ask, "ShowMessage 2 PAL file(s) extracted."}));
    EXPECT_EQ(files.Read("pals/500.pal"), ExpectedPalette(again[0]));
    EXPECT_EQ(files.Read("pals/1071.pal"), ExpectedPalette(three[1]));
    EXPECT_EQ(files.Read("pals/4294.pal"), ExpectedPalette(again[2]));
}

TEST_F(PplToPal, NoPalettesForCountsUpToZero)
{
    // -32768 is the smallest count accepted, as the CountUnder32768 case shows. Counts up to zero
    // extract nothing, without any error.
    for (std::int32_t count : {0, -1, -32768}) {
        RecordingCallbacks cb;
        Extract(three, cb, count);
        EXPECT_EQ(cb.calls, std::vector<std::string>{"ShowMessage 0 PAL file(s) extracted."}) << count;
    }
    EXPECT_TRUE(files.Files("pals").empty());
}

TEST_F(PplToPal, SecondPaletteOfTheSameNumberFindsTheFirst)
{
    std::vector<PplPalette> twins = {Palette(1, -5), Palette(2, -5)};
    Extract(twins, callbacks);
    // The second -5 finds the file just written by the same run. With no answer queued it is not
    // written, and the count is 1.
    EXPECT_EQ(callbacks.calls, (std::vector<std::string>{"ConfirmReplace PAL file exists. Do you wish to replace it?",
                                                         "ShowMessage 1 PAL file(s) extracted."}));
    EXPECT_EQ(files.Read("pals/-5.pal"), ExpectedPalette(twins[0]));

    RecordingCallbacks yes;
    yes.replaceAnswers = {true, true};
    // Both answered yes: the second palette replaces the first, and the count is 2 although only
    // one file remains.
    Extract(twins, yes);
    EXPECT_EQ(yes.Messages(), std::vector<std::string>{"2 PAL file(s) extracted."});
    EXPECT_EQ(files.Read("pals/-5.pal"), ExpectedPalette(twins[1]));
}

TEST_F(PplToPal, AnExistingNameInOtherLetterCaseIsReplacedInPlace)
{
    // The lookup would find the old file before a new one beside it.
    files.Write("pals/500.PAL", {'o', 'l', 'd'});
    callbacks.replaceAnswers = {true};
    Extract({Palette(1, 500)}, callbacks);
    // No separate 500.pal appears beside the existing 500.PAL.
    EXPECT_EQ(files.Files("pals"), std::vector<std::string>{"500.PAL"});
    EXPECT_EQ(files.Read("pals/500.PAL"), ExpectedPalette(Palette(1, 500)));
}

// A palette that another run writes after this one found its name free is
// one that exists: the question is asked, No leaves it and the count alone,
// Yes replaces it.
std::string madeMeanwhile;

TEST_F(PplToPal, APaletteMadeMeanwhileIsAskedAbout)
{
    for (bool yes : {false, true}) {
        fs::remove_all(files.Path("pals"));
        fs::create_directory(files.Path("pals"));
        // madeMeanwhile names the file the hook creates. std::exchange empties it on first use, so
        // the file is made only once per run.
        madeMeanwhile = files.Path("pals/500.pal");
        // The hook creates the file at the Writing moment, after the run has found the name free.
        replacementMomentHook = [](ReplacementMoment moment) {
            if (moment == ReplacementMoment::Writing && !madeMeanwhile.empty())
                std::ofstream(std::exchange(madeMeanwhile, {}), std::ios::binary) << "other";
        };
        RecordingCallbacks cb;
        cb.replaceAnswers = {yes};
        Extract({Palette(1, 500)}, cb);
        // Reset before the checks, so no other test sees the hook.
        replacementMomentHook = nullptr;
        EXPECT_EQ(cb.calls, (std::vector<std::string>{"ConfirmReplace PAL file exists. Do you wish to replace it?",
                                                      yes ? "ShowMessage 1 PAL file(s) extracted."
                                                          : "ShowMessage 0 PAL file(s) extracted."}));
        EXPECT_EQ(files.Files("pals"), std::vector<std::string>{"500.pal"});
        // With No, the other run's file and a count of 0 remain; with Yes, the palette replaces
        // it.
        EXPECT_EQ(files.Read("pals/500.pal"), yes ? ExpectedPalette(Palette(1, 500)) : (ByteVector{'o', 't', 'h', 'e', 'r'}));
    }
}

TEST_F(PplToPal, WrittenPalettesAreFoundByTheLookup)
{
    Extract(three, callbacks);
    // The lookup needs a grey.pal in pals/ beside the extracted files.
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    PbmpImage image{.width = 3, .height = 2, .paletteId = 4294};
    files.Write("img.pbmp", PbmpBytes(image));
    RecordingCallbacks cb;
    ASSERT_TRUE(ConvertPbmpToBmp(files.Path("img.pbmp"), files.Path("img.bmp"), files.Path("pals/"), cb));
    Colours expected = three[2].colours;
    auto flags = TemplateBytes();
    // The bitmap's fourth bytes come from the template's flags, not from the 0xEE bytes of the
    // list's colours.
    for (std::size_t k = 0; k < 256; ++k)
        expected[k][3] = flags[24 + 4 * k + 3];
    EXPECT_EQ(files.Read("img.bmp"), ExpectedBitmap(3, 2, 8, ImageRows(image), expected));
}

// Damaged lists and templates: the whole palettes before the damage are
// written, one message names the file and the problem, then the count.
struct DamagedCase {
    const char* name;
    std::function<ByteVector()> ppl; // none: no input file
    int written;                     // palettes 500, 501, ... written whole
    // The file that the first message must name.
    std::string namedFile;
    std::string messagePart;
    std::function<void(TempFolder&)> setUp = nullptr;
    // Only the output-folder case expects CannotWrite.
    FailureKind kind = FailureKind::RefusedInput;
};
void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Palette i gets seed i and number 500 + i.
std::vector<PplPalette> Numbered(int n)
{
    std::vector<PplPalette> p;
    for (int i = 0; i < n; ++i)
        p.push_back(Palette(i, 500 + i));
    return p;
}

ByteVector CutPpl(int palettes, std::optional<std::int32_t> count, std::size_t cut)
{
    auto bytes = PplBytes(Numbered(palettes), count);
    // `cut` must not exceed the size.
    bytes.resize(bytes.size() - cut);
    return bytes;
}

class DamagedPpl : public PplToPal, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedPpl, KeepsTheWholePalettesAndSaysWhatIsWrong)
{
    const auto& c = GetParam();
    if (c.ppl)
        files.Write("in.ppl", c.ppl());
    if (c.setUp)
        c.setUp(files);
    const auto failure =
        FailureOf(ExtractPplPalettes(files.Path("in.ppl"), files.Path("pals/"), files.Path("grey.pal"), callbacks));

    auto messages = callbacks.Messages();
    // Exactly two messages: the problem, then the count.
    ASSERT_EQ(messages.size(), 2u);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, c.kind);
    EXPECT_EQ(failure->message, messages[0]);
    EXPECT_NE(messages[0].find(c.namedFile), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(c.messagePart), std::string::npos) << messages[0];
    EXPECT_EQ(messages[1], std::to_string(c.written) + " PAL file(s) extracted.");
    auto palettes = Numbered(c.written);
    std::vector<std::string> names;
    for (const auto& p : palettes) {
        names.push_back(std::to_string(p.paletteId) + ".pal");
        EXPECT_EQ(files.Read("pals/" + names.back()), ExpectedPalette(p));
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> present;
    // Only regular files count, so the folder made in OutputIsAFolder is not listed.
    for (const auto& name : files.Files("pals"))
        if (fs::is_regular_file(files.Path("pals/" + name)))
            present.push_back(name);
    EXPECT_EQ(present, names);
}

// Cutting one byte from a bare header leaves 51 of the 52 bytes. Counts must lie between -32768
// and 32767. A list announcing 5 palettes but holding 3 writes those 3 and names palette 4. A
// folder at 501.pal stops the run after 500.pal, as CannotWrite.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedPpl,
    ::testing::Values(
        DamagedCase{"MissingInput", nullptr, 0, "in.ppl", "Cannot read \""},
        DamagedCase{"MissingTemplate", [] { return PplBytes(Numbered(1)); }, 0, "grey.pal", "it does not exist",
                    [](TempFolder& f) { fs::remove(f.Path("grey.pal")); }},
        DamagedCase{"ShortTemplate", [] { return PplBytes(Numbered(1)); }, 0, "grey.pal",
                    "is only 1047 bytes long, but a palette needs 1048 bytes",
                    [](TempFolder& f) { f.Write("grey.pal", ByteVector(1047, 1)); }},
        DamagedCase{"ShortHeader", [] { return CutPpl(0, 0, 1); }, 0, "in.ppl", "only 51 bytes long, too short for its 52-byte header"},
        DamagedCase{"CountOver32767", [] { return PplBytes(Numbered(2), 32768); }, 0, "in.ppl",
                    "its header says that it holds 32768 palettes, but a palette list holds at most 32767"},
        DamagedCase{"CountUnder32768", [] { return PplBytes(Numbered(2), -32769); }, 0, "in.ppl",
                    "its header gives -32769 as its number of palettes, a number below the smallest (-32768)"},
        DamagedCase{"CountBeyondThePalettes", [] { return PplBytes(Numbered(3), 5); }, 3, "in.ppl",
                    "palette 4 of 5 from"},
        DamagedCase{"EndsInsideAPalette", [] { return CutPpl(3, std::nullopt, 1); }, 2, "in.ppl",
                    "holds only 2 whole palettes"},
        DamagedCase{"OutputIsAFolder", [] { return PplBytes(Numbered(3)); }, 1, "501.pal", "a folder of that name",
                    [](TempFolder& f) { fs::create_directory(f.Path("pals/501.pal")); }, FailureKind::CannotWrite}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PplToPal, AReadOnlyPaletteIsNeverTouched)
{
    files.Write("pals/1071.pal", {'o', 'l', 'd'});
    fs::permissions(files.Path("pals/1071.pal"), fs::perms::owner_read);
    callbacks.replaceAnswers = {true};
    // The answer is yes, yet the read-only file keeps its bytes. The run stops there, so 4294.pal
    // is not made and the count is 1.
    Extract(three, callbacks);
    auto messages = callbacks.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find(files.Path("pals/1071.pal")), std::string::npos) << messages[0];
    EXPECT_EQ(messages[1], "1 PAL file(s) extracted.");
    EXPECT_EQ(files.Read("pals/1071.pal"), (ByteVector{'o', 'l', 'd'}));
    EXPECT_EQ(files.Files("pals"), (std::vector<std::string>{"1071.pal", "500.pal"}));

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, FailureKind::CannotWrite);

    RecordingCallbacks cb;
    // An output folder that does not exist fails on the first palette, and the message names
    // absent/500.pal.
    auto absent = FailureOf(ExtractPplPalettes(files.Path("in.ppl"), files.Path("absent/"), files.Path("grey.pal"), cb));
    ASSERT_TRUE(absent);
    EXPECT_EQ(absent->kind, FailureKind::CannotWrite);
    ASSERT_EQ(cb.Messages().size(), 2u);
    EXPECT_NE(cb.Messages()[0].find(files.Path("absent/500.pal")), std::string::npos);
}

// Memory that runs out once a file is in place stops the run with a message
// that does not deny the file and names it as it is on disk; and a file
// counts as soon as it is in place, so that the count told is the files written.
TEST_F(PplToPal, AShortageOfMemoryAfterAFileIsInPlaceCountsItAndNamesIt)
{
    struct Case {
        const char* name;
        // The name of a file that exists before the run, if any, holding "old".
        const char* before; // a file in the folder before the run, with "old" in it
        const char* onDisk; // the name of the first palette's file once it is in place
    } cases[] = {
        {"made", nullptr, "500.pal"},
        {"replacing another letter case", "500.PAL", "500.PAL"},
    };
    for (const Case& c : cases) {
        fs::remove_all(files.Path("pals"));
        fs::create_directory(files.Path("pals"));
        if (c.before)
            files.Write(std::string("pals/") + c.before, {'o', 'l', 'd'});
        const std::string first = files.Path(std::string("pals/") + c.onDisk);
        RecordingCallbacks cb;
        // Needed only in the replacing case, where 500.PAL already exists.
        cb.replaceAnswers = {true};
        {
            // The first allocation once the new palette is there.
            MemoryShortage shortage([&first] {
                // stat fills a struct on the stack without allocating. Size 1052 means the new
                // palette is in place and not the 3-byte old file.
                struct stat status {};
                return ::stat(first.c_str(), &status) == 0 && status.st_size == 1052;
            });
            Extract(three, cb);
            EXPECT_TRUE(shortage.Met()) << c.name;
        }
        EXPECT_EQ(cb.Messages(), (std::vector<std::string>{"\"" + first +
                                                               "\" is in place, but there is not enough memory to go "
                                                               "on after it.",
                                                           "1 PAL file(s) extracted."}))
            << c.name;
        // The run stops after the first palette, so neither 1071.pal nor 4294.pal exists.
        EXPECT_EQ(files.Files("pals"), std::vector<std::string>{c.onDisk}) << c.name;
        EXPECT_EQ(files.Read(std::string("pals/") + c.onDisk), ExpectedPalette(three[0])) << c.name;
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, FailureKind::CannotWrite);
    }
}

TEST_F(PplToPal, AShortageOfMemoryInTheQuestionIsTheOutputs)
{
    struct ShortOfMemoryWhenAsked : RecordingCallbacks {
        // Throws bad_alloc from the question itself.
        bool ConfirmReplace(const std::string&) override { throw std::bad_alloc(); }
    } cb;
    files.Write("pals/500.pal", {'o', 'l', 'd'});
    Extract(three, cb);
    // The shortage is reported as a failure to write the file being asked about, and the run stops
    // with a count of 0.
    EXPECT_EQ(cb.Messages(),
              (std::vector<std::string>{"Cannot write \"" + files.Path("pals/500.pal") +
                                            "\": there is not enough memory for it.",
                                        "0 PAL file(s) extracted."}));
    // The old file is left as it was.
    EXPECT_EQ(files.Read("pals/500.pal"), (ByteVector{'o', 'l', 'd'}));
}

} // namespace
