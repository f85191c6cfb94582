// formats-driver end to end: its lines on standard output and the files it writes.
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>

using namespace testfiles;

namespace {

struct Run {
    int status = -1;
    std::string output;
};

std::string Quote(const std::string& arg)
{
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Run Driver(const std::vector<std::string>& args)
{
    std::string command = Quote(KESTRAVA_FORMATS_DRIVER);
    for (const auto& a : args)
        command += " " + Quote(a);
    command += " 2>/dev/null";
    Run run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    return text;
}

TEST(Driver, PbmpToBmpTracesEveryCallAndGivesTheSize)
{
    TempFolder files;
    Colours ice = PatternColours(4);
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    files.Write("pals/IceWorld.pal", PaletteBytes(ice));
    PbmpImage image{.width = 5, .height = 2, .paletteId = 1071};
    files.Write("in.bmp", PbmpBytes(image));

    auto run = Driver({"--trace", "--world", "iceworld", "pbmp2bmp", files.Path("in.bmp"), files.Path("out.bmp"),
                       files.Path("pals/")});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, Lines({"ResetRowProgress", "ChooseWorldPalette", "ReportRowProgress 0 2",
                                 "ReportRowProgress 1 2", "ReportRowProgress 2 2", "BitmapSize 5 2"}));
    EXPECT_EQ(files.Read("out.bmp"), ExpectedBitmap(5, 2, 16, ImageRows(image), ice));
}

TEST(Driver, BmpToPbmpWithoutTraceShowsOnlyMessages)
{
    TempFolder files;
    files.Write("in.bmp", BmpBytes({.width = 2, .height = 2}));
    auto run = Driver({"bmp2pbmp", files.Path("in.bmp"), files.Path("out.pbmp"), "9", "4"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(files.Read("out.pbmp").size(), 76u);

    files.Write("bad.bmp", {'b', 'm'});
    run = Driver({"--trace", "bmp2pbmp", files.Path("bad.bmp"), files.Path("bad.pbmp"), "9", "4"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, Lines({"ResetRowProgress", "ShowMessage This is not a valid Bitmap file"}));
    EXPECT_FALSE(files.Exists("bad.pbmp"));
}

TEST(Driver, NoSizeLineWhenNothingWasWritten)
{
    TempFolder files;
    auto run = Driver({"pbmp2bmp", files.Path("absent.bmp"), files.Path("out.bmp"), files.Path("pals/")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "ShowMessage Cannot read \"" + files.Path("absent.bmp") + "\": it does not exist.\n");
    EXPECT_EQ(run.output.find("BitmapSize"), std::string::npos);
}

TEST(Driver, PbaToBmpWritesEveryImageWithBothProgressRanges)
{
    TempFolder files;
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    std::vector<PbmpImage> images = {{.width = 4, .height = 1, .paletteId = 1071}, {.width = 3, .height = 2}};
    files.Write("STAR.PBA", PbaBytes(images));

    auto run = Driver({"--trace", "pba2bmp", files.Path("STAR.PBA"), files.Path("STAR"), files.Path("pals/")});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output,
              Lines({"ResetEntryProgress", "ResetRowProgress", "ReportEntryProgress 0 3", "ResetRowProgress",
                     "ChooseWorldPalette", "ReportRowProgress 0 2", "ReportRowProgress 1 2", "ReportEntryProgress 1 3",
                     "ResetRowProgress", "ReportRowProgress 0 3", "ReportRowProgress 1 3", "ReportRowProgress 2 3",
                     "ReportEntryProgress 2 3", "ShowMessage 2 BMP files extracted from PBA"}));
    EXPECT_EQ(files.Read("STAR0.bmp"), ExpectedBitmap(4, 1, 4, ImageRows(images[0]), GreyRamp()));
    EXPECT_EQ(files.Read("STAR1.bmp"), ExpectedBitmap(3, 2, 8, ImageRows(images[1]), GreyRamp()));
}

TEST(Driver, PplToPalAnswersTheQuestionFromReplace)
{
    TempFolder files;
    files.Write("grey.pal", PaletteBytes(GreyRamp()));
    files.Write("in.ppl", PplBytes({{PatternColours(1), 500}, {PatternColours(2), 1071}}));
    files.Write("out/500.pal", {'o', 'l', 'd'});
    const std::string ask = "ConfirmReplace PAL file exists. Do you wish to replace it?";

    auto run = Driver({"ppl2pal", files.Path("in.ppl"), files.Path("out/"), files.Path("grey.pal")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, Lines({ask, "ShowMessage 1 PAL file(s) extracted."}));
    EXPECT_EQ(files.Read("out/500.pal"), (ByteVector{'o', 'l', 'd'}));

    run = Driver({"--replace", "yes", "ppl2pal", files.Path("in.ppl"), files.Path("out/"), files.Path("grey.pal")});
    EXPECT_EQ(run.output, Lines({ask, ask, "ShowMessage 2 PAL file(s) extracted."}));
    EXPECT_EQ(files.Read("out/500.pal").size(), 1052u);
}

TEST(Driver, FoldersWithOrWithoutTheirSeparator)
{
    TempFolder files;
    Colours colours = PatternColours(6);
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    files.Write("pals/500.pal", PaletteBytes(colours));
    PbmpImage image{.width = 3, .height = 2, .paletteId = 500};
    files.Write("in.bmp", PbmpBytes(image));
    files.Write("in.pba", PbaBytes({image}));
    files.Write("grey.pal", PaletteBytes(GreyRamp()));
    files.Write("in.ppl", PplBytes({{PatternColours(1), 700}}));
    std::filesystem::create_directory(files.Path("out"));

    for (std::string pals : {files.Path("pals"), files.Path("pals/")}) {
        EXPECT_EQ(Driver({"pbmp2bmp", files.Path("in.bmp"), files.Path("out.bmp"), pals}).output, "BitmapSize 3 2\n");
        EXPECT_EQ(files.Read("out.bmp"), ExpectedBitmap(3, 2, 8, ImageRows(image), colours)) << pals;
        EXPECT_EQ(Driver({"pba2bmp", files.Path("in.pba"), files.Path("A"), pals}).output,
                  "ShowMessage 1 BMP files extracted from PBA\n");
        EXPECT_EQ(files.Read("A0.bmp"), ExpectedBitmap(3, 2, 8, ImageRows(image), colours)) << pals;
    }
    EXPECT_EQ(Driver({"ppl2pal", files.Path("in.ppl"), files.Path("out"), files.Path("grey.pal")}).output,
              "ShowMessage 1 PAL file(s) extracted.\n");
    EXPECT_EQ(files.Files("out"), std::vector<std::string>{"700.pal"});
}

struct UsageRun {
    int status = -1;
    std::string err;
};

UsageRun DriverErrors(const std::vector<std::string>& args)
{
    TempFolder files;
    std::string command = Quote(KESTRAVA_FORMATS_DRIVER);
    for (const auto& a : args)
        command += " " + Quote(a);
    command += " 2>" + Quote(files.Path("err")) + " >/dev/null";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, [&] {
                auto bytes = files.Read("err");
                return std::string(bytes.begin(), bytes.end());
            }()};
}

TEST(Driver, UsageErrorsSayWhatIsWrongAndExitWithTwo)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no command was given."},
        {{"pbmp2bmp", "a", "b"}, "pbmp2bmp takes IN OUT PALETTEFOLDER, not 2 arguments."},
        {{"vol-list"}, "vol-list takes VOL, not 0 arguments."},
        {{"--replace", "maybe", "ppl2pal", "a", "b", "c"}, "--replace needs \"yes\" or \"no\" after it."},
        {{"--world"}, "--world needs the name of a world palette after it."},
        {{"--verbose", "vol-list", "a"}, "\"--verbose\" is not an option."},
        {{"-x", "vol-list", "a"}, "\"-x\" is not an option."},
        {{"frobnicate"}, "\"frobnicate\" is not a command."},
    };
    for (const auto& [args, problem] : cases) {
        auto run = DriverErrors(args);
        EXPECT_EQ(run.status, 2) << problem;
        EXPECT_EQ(run.err.rfind("formats-driver: " + problem + "\n\nusage: formats-driver", 0), 0u) << run.err;
    }
}

// Help and version go to standard output, so that they can be paged or read
// by a script, and end with 0; also after other options.
TEST(Driver, HelpAndVersionAnswerOnStandardOutput)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--help"}, "usage: formats-driver "},
        {{"-h"}, "usage: formats-driver "},
        {{"--trace", "--help", "frobnicate"}, "usage: formats-driver "},
        {{"--version"}, std::string("formats-driver ") + KESTRAVA_VERSION + "\n"},
    };
    for (const auto& [args, start] : cases) {
        auto run = Driver(args);
        EXPECT_EQ(run.status, 0) << args[0];
        EXPECT_EQ(run.output.rfind(start, 0), 0u) << run.output;
    }
    EXPECT_NE(Driver({"--help"}).output.find("\n  vol-read VOL INDEX OUT "), std::string::npos);
    EXPECT_EQ(Driver({"--version"}).output, std::string("formats-driver ") + KESTRAVA_VERSION + "\n");
}

} // namespace
