// Inputs that are not ordinary files, inputs that another program shortens
// while a routine reads them, and callbacks that memory fails.
#include "conversions.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kestrava;
using namespace testfiles;

namespace {

// The four routines, each given its files by name inside one folder.
enum class Routine { PbmpToBmp, BmpToPbmp, PbaToBmp, PplToPal };

std::optional<Failure> RunRoutine(Routine routine, const TempFolder& files, RecordingCallbacks& cb,
                           const std::string& in = "in.file", const std::string& palettes = "pals/",
                           const std::string& paletteTemplate = "grey.pal")
{
    switch (routine) {
    case Routine::PbmpToBmp:
        return FailureOf(ConvertPbmpToBmp(files.Path(in), files.Path("out.bmp"), files.Path(palettes), cb));
    case Routine::BmpToPbmp:
        return FailureOf(ConvertBmpToPbmp(files.Path(in), files.Path("out.pbmp"), "0", "1", cb));
    case Routine::PbaToBmp:
        return FailureOf(ExtractPbaToBmp(files.Path(in), files.Path("out/STAR"), files.Path(palettes), cb));
    case Routine::PplToPal:
        return FailureOf(ExtractPplPalettes(files.Path(in), files.Path("out/"), files.Path(paletteTemplate), cb));
    }
    return std::nullopt;
}

// A named pipe in the place of each file that a routine reads: refused at once,
// never waited on. A routine that waits is let go by opening the pipe for
// writing, so that a regression fails instead of hanging the suite.
struct PipeCase {
    const char* name;
    Routine routine;
    std::string pipe; // the file that is a pipe
    std::function<void(TempFolder&)> setUp;
};
void PrintTo(const PipeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs `routine`, failing the test when it waits on the pipe at `pipe` for
// long, and then opening it for writing so that the routine can go on.
std::optional<Failure> RunWithoutWaitingOn(const std::string& pipe, std::function<std::optional<Failure>()> routine)
{
    auto failure = std::async(std::launch::async, std::move(routine));
    if (failure.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the routine waits on the pipe " << pipe;
        ::close(::open(pipe.c_str(), O_WRONLY));
    }
    return failure.get();
}

class NamedPipe : public ::testing::TestWithParam<PipeCase> {};

TEST_P(NamedPipe, IsRefusedAtOnceAsNotAnOrdinaryFile)
{
    const auto& c = GetParam();
    TempFolder files;
    fs::create_directory(files.Path("out"));
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    files.Write("grey.pal", PaletteBytes(GreyRamp()));
    if (c.setUp)
        c.setUp(files);
    ASSERT_EQ(::mkfifo(files.Path(c.pipe).c_str(), 0600), 0);

    RecordingCallbacks cb;
    auto result = RunWithoutWaitingOn(files.Path(c.pipe), [&] { return RunRoutine(c.routine, files, cb); });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, FailureKind::RefusedInput);
    const std::string expected = "Cannot read \"" + files.Path(c.pipe) + "\": it is not an ordinary file.";
    EXPECT_NE(result->message.find(expected), std::string::npos) << result->message;
    ASSERT_FALSE(cb.Messages().empty());
    EXPECT_EQ(cb.Messages()[0], result->message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NamedPipe,
    ::testing::Values(PipeCase{"PbmpInput", Routine::PbmpToBmp, "in.file", nullptr},
                      PipeCase{"BitmapInput", Routine::BmpToPbmp, "in.file", nullptr},
                      PipeCase{"PbaInput", Routine::PbaToBmp, "in.file", nullptr},
                      PipeCase{"PplInput", Routine::PplToPal, "in.file", nullptr},
                      PipeCase{"PaletteTemplate", Routine::PplToPal, "grey.pal",
                               [](TempFolder& f) {
                                   fs::remove(f.Path("grey.pal"));
                                   f.Write("in.file", PplBytes({{GreyRamp(), 500}}));
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A pipe named as an image's palette is no palette file: the image takes "grey" at once.
TEST(NamedPipeAsPalette, IsPassedOverForGrey)
{
    TempFolder files;
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    PbmpImage image{.width = 4, .height = 2, .paletteId = 500};
    files.Write("in.file", PbmpBytes(image));
    ASSERT_EQ(::mkfifo(files.Path("pals/500.pal").c_str(), 0600), 0);
    RecordingCallbacks cb;
    auto failure = RunWithoutWaitingOn(files.Path("pals/500.pal"), [&] { return RunRoutine(Routine::PbmpToBmp, files, cb); });
    EXPECT_FALSE(failure) << failure->message;
    EXPECT_EQ(files.Read("out.bmp"), ExpectedBitmap(4, 2, 8, ImageRows(image), GreyRamp()));
}

// Callbacks that shorten the input when the routine reaches `trigger`, once.
class ShorteningCallbacks : public RecordingCallbacks {
public:
    ShorteningCallbacks(std::string path, std::string trigger, off_t length)
        : path_(std::move(path)), trigger_(std::move(trigger)), length_(length)
    {
    }
    void ReportRowProgress(std::int32_t RowsDone, std::int32_t RowsTotal) override
    {
        RecordingCallbacks::ReportRowProgress(RowsDone, RowsTotal);
        Reached(calls.back());
    }
    std::string ChooseWorldPalette() override
    {
        auto answer = RecordingCallbacks::ChooseWorldPalette();
        Reached(calls.back());
        return answer;
    }
    bool ConfirmReplace(const std::string& Prompt) override
    {
        bool answer = RecordingCallbacks::ConfirmReplace(Prompt);
        Reached("ConfirmReplace");
        return answer;
    }

private:
    void Reached(const std::string& call)
    {
        if (call != trigger_ || done_)
            return;
        done_ = true;
        ASSERT_EQ(::truncate(path_.c_str(), length_), 0);
    }
    std::string path_;
    std::string trigger_;
    off_t length_;
    bool done_ = false;
};

// Where the input is cut: well inside what was mapped, so that later pages
// are gone, or inside its last page, whose missing bytes would read as zeros.
enum class Cut { InsideTheMapping, InTheLastPage };

constexpr std::size_t Page = 4096;

// Large enough to be mapped; the palette lists' palettes are 1032 bytes from offset 52.
constexpr std::int32_t Width = 1024;
constexpr int PplPalettes = 300;
std::size_t PplOffset(int palette)
{
    return 52 + std::size_t(palette - 1) * 1032;
}

struct ShorteningCase {
    const char* name;
    Routine routine;
    Cut cut;
};
void PrintTo(const ShorteningCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShortenedWhileRead : public ::testing::TestWithParam<ShorteningCase> {};

TEST_P(ShortenedWhileRead, GivesOneMessageAndLeavesTheOlderOutput)
{
    const auto& c = GetParam();
    TempFolder files;
    fs::create_directory(files.Path("out"));
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    files.Write("grey.pal", PaletteBytes(GreyRamp()));

    // Each routine's input, the callback at which it is cut, the length it is
    // cut to, the older output that must stay, and the count message if any.
    ByteVector input;
    std::string trigger;
    std::size_t inside = 0;
    std::string older;
    std::size_t outputs = 0; // in out/, the older one included
    std::optional<std::string> count;
    const ByteVector old = {'o', 'l', 'd'};
    switch (c.routine) {
    case Routine::PbmpToBmp:
        input = PbmpBytes({.width = Width, .height = 300});
        trigger = "ReportRowProgress 150 300";
        inside = input.size() / 3;
        older = "out.bmp";
        break;
    case Routine::BmpToPbmp:
        input = BmpBytes({.width = Width, .height = 300});
        trigger = "ReportRowProgress 150 300";
        inside = input.size() / 3;
        older = "out.pbmp";
        break;
    case Routine::PbaToBmp: {
        // Cut while the palette chooser is open for the first image.
        PbmpImage image{.width = Width, .height = 150, .paletteId = 1071};
        input = PbaBytes({image, image});
        trigger = "ChooseWorldPalette";
        inside = input.size() / 3;
        older = "out/STAR0.bmp";
        outputs = 1;
        count = "0 BMP files extracted from PBA";
        break;
    }
    case Routine::PplToPal: {
        // Cut while the user is asked about palette `asked`'s existing file
        // (and says No), so that the palettes after it are read from the cut file.
        std::vector<PplPalette> palettes;
        for (int i = 1; i <= PplPalettes; ++i)
            palettes.push_back({PatternColours(i), 1000 + i});
        input = PplBytes(palettes);
        const int asked = c.cut == Cut::InsideTheMapping ? PplPalettes / 2 : PplPalettes - 1;
        trigger = "ConfirmReplace";
        inside = PplOffset(asked + 1) - PplOffset(asked + 1) % Page;
        older = "out/" + std::to_string(1000 + asked) + ".pal";
        outputs = std::size_t(asked); // the palettes before the one asked about, and its older file
        count = std::to_string(asked - 1) + " PAL file(s) extracted.";
        break;
    }
    }
    ASSERT_GE(input.size(), std::size_t(256 * 1024));
    files.Write("in.file", input);
    files.Write(older, old);
    const std::size_t length = c.cut == Cut::InsideTheMapping ? inside : input.size() - 30;
    ASSERT_EQ(length / Page == (input.size() - 1) / Page, c.cut == Cut::InTheLastPage);

    ShorteningCallbacks cb(files.Path("in.file"), trigger, off_t(length));
    auto failure = RunRoutine(c.routine, files, cb);

    const std::string shorter = "Cannot read \"" + files.Path("in.file") + "\": it became shorter while it was read.";
    std::vector<std::string> expected = {shorter};
    if (count)
        expected.push_back(*count);
    EXPECT_EQ(cb.Messages(), expected);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, FailureKind::RefusedInput);
    EXPECT_EQ(failure->message, shorter);
    EXPECT_EQ(files.Read(older), old);
    // Nothing else was written from it: no other output, and nothing left on the way.
    EXPECT_EQ(files.Files("out").size(), outputs);
    EXPECT_EQ(files.Files().size(), c.routine == Routine::PbmpToBmp || c.routine == Routine::BmpToPbmp ? 5u : 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortenedWhileRead,
    ::testing::Values(ShorteningCase{"PbmpInsideTheMapping", Routine::PbmpToBmp, Cut::InsideTheMapping},
                      ShorteningCase{"PbmpInTheLastPage", Routine::PbmpToBmp, Cut::InTheLastPage},
                      ShorteningCase{"BitmapInsideTheMapping", Routine::BmpToPbmp, Cut::InsideTheMapping},
                      ShorteningCase{"BitmapInTheLastPage", Routine::BmpToPbmp, Cut::InTheLastPage},
                      ShorteningCase{"PbaInsideTheMapping", Routine::PbaToBmp, Cut::InsideTheMapping},
                      ShorteningCase{"PbaInTheLastPage", Routine::PbaToBmp, Cut::InTheLastPage},
                      ShorteningCase{"PplInsideTheMapping", Routine::PplToPal, Cut::InsideTheMapping},
                      ShorteningCase{"PplInTheLastPage", Routine::PplToPal, Cut::InTheLastPage}),
    [](const auto& info) { return std::string(info.param.name); });

// Callbacks that run out of memory when a routine tells them its failure or
// its count: the routine still ends with what it did, and no exception leaves
// it (the workbench would end at once, the driver abort).
struct ShortOfMemoryWhenTold : RecordingCallbacks {
    void ShowMessage(const std::string&) override { throw std::bad_alloc(); }
};

TEST(ShortOfMemoryWhenTold, TheRoutineEndsWithWhatItDid)
{
    struct Case {
        const char* name;
        Routine routine;
        ByteVector input;
        const char* written; // what the routine wrote, or nothing when it refused its input
    } cases[] = {
        {"refused PBMP", Routine::PbmpToBmp, {'n', 'o'}, nullptr},
        {"refused bitmap", Routine::BmpToPbmp, {'n', 'o'}, nullptr},
        {"refused PBA", Routine::PbaToBmp, {'n', 'o'}, nullptr},
        {"PBA's count", Routine::PbaToBmp, PbaBytes({PbmpImage{.width = 2, .height = 2}}), "STAR0.bmp"},
        {"refused PPL", Routine::PplToPal, {'n', 'o'}, nullptr},
        {"PPL's count", Routine::PplToPal, PplBytes({{GreyRamp(), 500}}), "500.pal"},
    };
    for (const Case& c : cases) {
        TempFolder files;
        fs::create_directory(files.Path("out"));
        files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
        files.Write("grey.pal", PaletteBytes(GreyRamp()));
        files.Write("in.file", c.input);
        ShortOfMemoryWhenTold cb;
        std::optional<Failure> failure;
        EXPECT_NO_THROW(failure = RunRoutine(c.routine, files, cb)) << c.name;
        EXPECT_EQ(failure.has_value(), c.written == nullptr) << c.name;
        EXPECT_EQ(files.Files("out"), c.written ? std::vector<std::string>{c.written} : std::vector<std::string>{})
            << c.name;
    }
}

} // namespace
