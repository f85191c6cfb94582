// formats-driver end to end: its lines on standard output and the files it writes.
#include "test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, Lines({"ResetRowProgress", "ShowMessage This is not a valid Bitmap file"}));
    EXPECT_FALSE(files.Exists("bad.pbmp"));
}

TEST(Driver, NoSizeLineWhenNothingWasWritten)
{
    TempFolder files;
    auto run = Driver({"pbmp2bmp", files.Path("absent.bmp"), files.Path("out.bmp"), files.Path("pals/")});
    EXPECT_EQ(run.status, 1);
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

// The exit status says whether the command did what was asked, as the
// routine tells it: 1 where it stopped on a refused or unreadable input or
// an output it could not write, 0 where it ran to its end, also where the
// user's answer kept a palette file. The lines stay what they are.
struct StatusCase {
    const char* name;
    std::function<std::vector<std::string>(const TempFolder&)> make; // the inputs; gives the arguments
    int status;
    std::function<std::string(const TempFolder&)> output; // on standard output
};
void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.name;
}

class DriverStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(DriverStatus, SaysWhetherTheCommandDidWhatWasAsked)
{
    const auto& c = GetParam();
    TempFolder files;
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    files.Write("grey.pal", PaletteBytes(GreyRamp()));
    files.Write("notes.txt", {'n', 'o', 't', 'e', 's'});
    std::filesystem::create_directory(files.Path("out"));
    const auto run = Driver(c.make(files));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.output(files));
}

// Arguments for a command on files of the folder: "@name" is the path of that file.
std::function<std::vector<std::string>(const TempFolder&)> Args(std::vector<std::string> args,
                                                                std::function<void(const TempFolder&)> make = nullptr)
{
    return [args, make](const TempFolder& f) {
        if (make)
            make(f);
        std::vector<std::string> line;
        for (const auto& a : args)
            line.push_back(a.rfind('@', 0) == 0 ? f.Path(a.substr(1)) : a);
        return line;
    };
}

std::function<std::string(const TempFolder&)> Says(std::string lines)
{
    return [lines](const TempFolder&) { return lines; };
}

std::function<std::string(const TempFolder&)> CannotWriteThen(std::string name, std::string reason, std::string then)
{
    return [=](const TempFolder& f) {
        return "ShowMessage Cannot write \"" + f.Path(name) + "\": " + reason + ".\n" + then;
    };
}

void MakePbmp(const TempFolder& f)
{
    f.Write("in.bmp", PbmpBytes({.width = 3, .height = 2}));
}
void MakeBitmap(const TempFolder& f)
{
    f.Write("in.bmp", BmpBytes({.width = 2, .height = 2}));
}
void MakeFifo(const TempFolder& f, const std::string& name)
{
    ASSERT_EQ(::mkfifo(f.Path(name).c_str(), 0644), 0);
}
PplPalette ListPalette(std::int32_t id)
{
    return {PatternColours(id % 7), id};
}

INSTANTIATE_TEST_SUITE_P(
    Table, DriverStatus,
    ::testing::Values(
        StatusCase{"PbmpConverted", Args({"pbmp2bmp", "@in.bmp", "@out/a.bmp", "@pals"}, MakePbmp), 0,
                   Says("BitmapSize 3 2\n")},
        StatusCase{"PbmpRefused", Args({"pbmp2bmp", "@notes.txt", "@out/a.bmp", "@pals"}), 1,
                   Says("ShowMessage This is not a valid Rorazor Erivud file\n")},
        StatusCase{"PbmpUnreadable", Args({"pbmp2bmp", "@absent.bmp", "@out/a.bmp", "@pals"}), 1,
                   [](const TempFolder& f) {
                       return "ShowMessage Cannot read \"" + f.Path("absent.bmp") + "\": it does not exist.\n";
                   }},
        StatusCase{"PbmpIntoAFifo",
                   Args({"pbmp2bmp", "@in.bmp", "@out/ff", "@pals"},
                        [](const TempFolder& f) { MakePbmp(f), MakeFifo(f, "out/ff"); }),
                   1, CannotWriteThen("out/ff", "it is not an ordinary file", "")},
        StatusCase{"BitmapConverted", Args({"bmp2pbmp", "@in.bmp", "@out/a.pbmp", "9", "4"}, MakeBitmap), 0,
                   Says("")},
        StatusCase{"BitmapRefused", Args({"bmp2pbmp", "@notes.txt", "@out/a.pbmp", "9", "4"}), 1,
                   Says("ShowMessage This is not a valid Bitmap file\n")},
        StatusCase{"BitmapIntoAFolder", Args({"bmp2pbmp", "@in.bmp", "@out", "9", "4"}, MakeBitmap), 1,
                   CannotWriteThen("out", "a folder of that name is in the way", "")},
        StatusCase{"PbaExtracted",
                   Args({"pba2bmp", "@in.pba", "@out/A", "@pals"},
                        [](const TempFolder& f) { f.Write("in.pba", PbaBytes({{.width = 2}, {.width = 3}})); }),
                   0, Says("ShowMessage 2 BMP files extracted from PBA\n")},
        StatusCase{"PbaOfNoImages",
                   Args({"pba2bmp", "@in.pba", "@out/A", "@pals"},
                        [](const TempFolder& f) { f.Write("in.pba", PbaBytes({})); }),
                   0, Says("ShowMessage 0 BMP files extracted from PBA\n")},
        StatusCase{"PbaRefused", Args({"pba2bmp", "@notes.txt", "@out/A", "@pals"}), 1,
                   Says("ShowMessage This is not a valid Rorazor Erivud Array file\n")},
        StatusCase{"PbaStoppedBeforeItsLastImage",
                   Args({"pba2bmp", "@in.pba", "@out/A", "@pals"},
                        [](const TempFolder& f) {
                            f.Write("in.pba", PbaBytes({{.width = 2}, {.width = 3}}));
                            MakeFifo(f, "out/A1.bmp");
                        }),
                   1, CannotWriteThen("out/A1.bmp", "it is not an ordinary file",
                                      "ShowMessage 1 BMP files extracted from PBA\n")},
        StatusCase{"PalettesExtracted",
                   Args({"ppl2pal", "@in.ppl", "@out", "@grey.pal"},
                        [](const TempFolder& f) { f.Write("in.ppl", PplBytes({ListPalette(500), ListPalette(501)})); }),
                   0, Says("ShowMessage 2 PAL file(s) extracted.\n")},
        StatusCase{"PalettesKeptByTheAnswerNo",
                   Args({"--replace", "no", "ppl2pal", "@in.ppl", "@out", "@grey.pal"},
                        [](const TempFolder& f) {
                            f.Write("in.ppl", PplBytes({ListPalette(500), ListPalette(501)}));
                            f.Write("out/500.pal", {'o', 'l', 'd'});
                            f.Write("out/501.pal", {'o', 'l', 'd'});
                        }),
                   0,
                   Says("ConfirmReplace PAL file exists. Do you wish to replace it?\n"
                        "ConfirmReplace PAL file exists. Do you wish to replace it?\n"
                        "ShowMessage 0 PAL file(s) extracted.\n")},
        StatusCase{"PalettesStoppedAtAReadOnlyFile",
                   Args({"--replace", "yes", "ppl2pal", "@in.ppl", "@out", "@grey.pal"},
                        [](const TempFolder& f) {
                            f.Write("in.ppl", PplBytes({ListPalette(500), ListPalette(501)}));
                            f.Write("out/501.pal", {'o', 'l', 'd'});
                            std::filesystem::permissions(f.Path("out/501.pal"), std::filesystem::perms::owner_read);
                        }),
                   1,
                   [](const TempFolder& f) {
                       return "ConfirmReplace PAL file exists. Do you wish to replace it?\n" +
                              CannotWriteThen("out/501.pal", "the file is read-only",
                                              "ShowMessage 1 PAL file(s) extracted.\n")(f);
                   }},
        StatusCase{"PalettesWithoutTheirTemplate", Args({"ppl2pal", "@notes.txt", "@out", "@absent.pal"}), 1,
                   [](const TempFolder& f) {
                       return "ShowMessage Cannot read \"" + f.Path("absent.pal") +
                              "\": it does not exist.\nShowMessage 0 PAL file(s) extracted.\n";
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_NE(Driver({"--help"}).output.find("is shown as \\x and two hex digits"), std::string::npos);
    EXPECT_NE(Driver({"--help"}).output.find("\nexit status: 0 when the command did what was asked"), std::string::npos);
    EXPECT_EQ(Driver({"--version"}).output, std::string("formats-driver ") + KESTRAVA_VERSION + "\n");
}

// How a driver run under a limit ended.
struct LimitedRun {
    int status = -1; // the exit status, when it exited
    int signal = 0;  // the signal that ended it, when one did
    std::string out;
    std::string err;
};

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The driver with `args`, started in a child process that `prepare` sets up
// first (its standard output and error, limits, signals, environment); when
// that fails, the child ends with 120.
pid_t StartDriver(const std::vector<std::string>& args, const std::function<bool()>& prepare)
{
    std::vector<std::string> line = {KESTRAVA_FORMATS_DRIVER};
    line.insert(line.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : line)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!prepare())
            ::_exit(120);
        ::execv(argv[0], argv.data());
        ::_exit(121);
    }
    return child;
}

// How the child ended: its exit status, or the signal that ended it.
void WaitFor(pid_t child, LimitedRun& run)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
}

// In the child: standard output on `out` (left as it is when -1), standard
// error into the file `err`.
bool Redirect(int out, const std::string& err)
{
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return e >= 0 && ::dup2(e, 2) >= 0 && (out < 0 || ::dup2(out, 1) >= 0);
}

// The driver with `args`, under the limit `resource` of `bytes`, with every
// signal's action at its default; its standard output and error go to files
// in `folder`, which need a few bytes only.
LimitedRun DriverUnderLimit(const std::vector<std::string>& args, int resource, rlim_t bytes, const TempFolder& folder)
{
    const std::string out = folder.Path("driver.out");
    const std::string err = folder.Path("driver.err");
    LimitedRun run;
    const pid_t child = StartDriver(args, [&] {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const rlimit limit{bytes, bytes};
        if (o < 0 || !Redirect(o, err) || ::setrlimit(resource, &limit) != 0)
            return false;
        for (int s = 1; s < NSIG; ++s)
            std::signal(s, SIG_DFL);
        return true;
    });
    if (child < 0)
        return run;
    WaitFor(child, run);
    run.out = Contents(out);
    run.err = Contents(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

// A file of `size` bytes: `head`, a hole of zeros that takes no disk, and `tail` at its end.
void WriteSparse(const std::string& path, const ByteVector& head, std::uint64_t size, const ByteVector& tail)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    ASSERT_EQ(::truncate(path.c_str(), off_t(size - tail.size())), 0);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, tail.data(), tail.size()), ssize_t(tail.size()));
    ::close(fd);
}

// A volume of one stored member of `size` bytes that lie in a hole after its directory.
void WriteLargeVolume(const std::string& path, std::int32_t size)
{
    VolFile volume = VolBytes({{"big.bin", ""}});
    const auto dataOffset = std::int32_t(volume.bytes.size());
    PutI32(volume.bytes, volume.EntryAt(0) + 8, dataOffset);
    PutI32(volume.bytes, volume.EntryAt(0) + 12, size);
    WriteSparse(path, volume.bytes, std::uint64_t(dataOffset) + 8 + std::uint64_t(size), {});
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif
constexpr const char* AddressSanitizerReserves =
    "the address sanitizer reserves far more address space than any limit this case sets";

// A limit met on the way gets its message, and nothing else happens: the
// program is not ended by a signal, no file is left on the way, and the older
// output stays as it was.
struct LimitCase {
    const char* name;
    int resource;
    rlim_t limit;
    std::function<std::vector<std::string>(const TempFolder&)> make; // the inputs; gives the arguments
    std::string out;      // the output, which holds "old" before
    int status;           // the driver's exit status
    bool onStandardError; // the message is on standard error, not shown as a message
    std::string problem;  // about `about`, after "Cannot read/write "path": "
    std::string about;    // the file the message names
    bool write;           // "Cannot write", else "Cannot read"
};
void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class DriverLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DriverLimit, GetsItsMessageAndLeavesTheOlderOutput)
{
    const auto& c = GetParam();
    if (AddressSanitizer && c.resource == RLIMIT_AS)
        GTEST_SKIP() << AddressSanitizerReserves;
    TempFolder files;
    const std::vector<std::string> args = c.make(files);
    files.Write(c.out, {'o', 'l', 'd'});
    const auto before = files.Files();

    const LimitedRun run = DriverUnderLimit(args, c.resource, c.limit, files);

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string message =
        std::string(c.write ? "Cannot write \"" : "Cannot read \"") + files.Path(c.about) + "\": " + c.problem + ".";
    EXPECT_EQ(c.onStandardError ? run.err : run.out, c.onStandardError ? message + "\n" : "ShowMessage " + message + "\n");
    EXPECT_EQ(c.onStandardError ? run.out : run.err, "");
    EXPECT_EQ(files.Read(c.out), (ByteVector{'o', 'l', 'd'}));
    EXPECT_EQ(files.Files(), before);
}

constexpr rlim_t FileSizeLimit = 100 * 1024;
constexpr rlim_t AddressSpaceLimit = rlim_t(512) << 20;
constexpr std::int32_t LargeMember = std::int32_t(1) << 30;

INSTANTIATE_TEST_SUITE_P(
    Table, DriverLimit,
    ::testing::Values(
        LimitCase{"FileSizeOfABitmap", RLIMIT_FSIZE, FileSizeLimit,
                  [](const TempFolder& f) {
                      f.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
                      f.Write("in.bmp", PbmpBytes({.width = 512, .height = 512}));
                      return std::vector<std::string>{"pbmp2bmp", f.Path("in.bmp"), f.Path("out.bmp"),
                                                      f.Path("pals/")};
                  },
                  "out.bmp", 1, false, "the file would be larger than the disk allows", "out.bmp", true},
        LimitCase{"FileSizeOfAMember", RLIMIT_FSIZE, FileSizeLimit,
                  [](const TempFolder& f) {
                      f.Write("a.vol", VolBytes({{"a.bin", std::string(300 * 1024, 'm')}}).bytes);
                      return std::vector<std::string>{"vol-read", f.Path("a.vol"), "0", f.Path("a.bin")};
                  },
                  "a.bin", 1, true, "the file would be larger than the disk allows", "a.bin", true},
        LimitCase{"AddressSpaceForAMember", RLIMIT_AS, AddressSpaceLimit,
                  [](const TempFolder& f) {
                      WriteLargeVolume(f.Path("big.vol"), LargeMember);
                      return std::vector<std::string>{"vol-read", f.Path("big.vol"), "0", f.Path("big.bin")};
                  },
                  "big.bin", 1, true, "there is not enough memory for it", "big.vol", false},
        LimitCase{"AddressSpaceForAnImage", RLIMIT_AS, AddressSpaceLimit,
                  [](const TempFolder& f) {
                      f.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
                      PbmpImage image{.width = 32764, .height = 32767};
                      const ByteVector tail = Bytes().tag("DETL").i32(4).i32(1).tag("PiDX").i32(4).i32(0).v;
                      WriteSparse(f.Path("in.bmp"), PbmpHeaderBytes(image),
                                  PbmpHeaderBytes(image).size() + 32764ull * 32767ull + tail.size(), tail);
                      return std::vector<std::string>{"pbmp2bmp", f.Path("in.bmp"), f.Path("out.bmp"),
                                                      f.Path("pals/")};
                  },
                  "out.bmp", 1, false, "there is not enough memory for it", "in.bmp", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A palette list cut short by the memory left: under each limit from one
// too low to start to one that lets it finish, the count told is the files
// that are there, wherever the shortage came.
TEST(Driver, APaletteListCutShortByMemoryCountsTheFilesWritten)
{
    if (AddressSanitizer)
        GTEST_SKIP() << AddressSanitizerReserves;
    TempFolder files;
    files.Write("grey.pal", PaletteBytes(GreyRamp()));
    std::vector<PplPalette> palettes;
    for (std::int32_t k = 0; k < 4000; ++k)
        palettes.push_back({PatternColours(k % 7), 10000 + k});
    files.Write("in.ppl", PplBytes(palettes));
    const std::regex count("ShowMessage (\\d+) PAL file\\(s\\) extracted\\.\n$");
    bool finished = false;
    for (rlim_t limit = rlim_t(4) << 20; limit < (rlim_t(256) << 20) && !finished; limit += 128 << 10) {
        std::filesystem::remove_all(files.Path("out"));
        std::filesystem::create_directory(files.Path("out"));
        const LimitedRun run = DriverUnderLimit(
            {"--replace", "yes", "ppl2pal", files.Path("in.ppl"), files.Path("out"), files.Path("grey.pal")},
            RLIMIT_AS, limit, files);
        std::smatch told;
        if (!std::regex_search(run.out, told, count))
            continue; // too little to start
        EXPECT_EQ(std::stoul(told[1]), files.Files("out").size()) << limit << ": " << run.out;
        finished = told[1] == "4000";
    }
    EXPECT_TRUE(finished);
}

// Two runs into one empty folder at once, both answering No: each palette
// file is written by one of them, and the other asks before it, so that the
// counts told add up to the files there and no file is written twice
// without a question.
TEST(Driver, TwoPaletteRunsIntoOneFolderCountWhatEachWrote)
{
    TempFolder files;
    files.Write("grey.pal", PaletteBytes(GreyRamp()));
    constexpr std::int32_t Palettes = 4000;
    std::vector<PplPalette> palettes;
    for (std::int32_t k = 0; k < Palettes; ++k)
        palettes.push_back({PatternColours(k % 7), 10000 + k});
    files.Write("in.ppl", PplBytes(palettes));
    std::filesystem::create_directory(files.Path("out"));
    const std::vector<std::string> args = {"ppl2pal", files.Path("in.ppl"), files.Path("out"), files.Path("grey.pal")};

    pid_t runs[2];
    for (int k = 0; k < 2; ++k) {
        const std::string out = files.Path("run" + std::to_string(k));
        runs[k] = StartDriver(args, [&] {
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            return o >= 0 && Redirect(o, out + ".err");
        });
        ASSERT_GE(runs[k], 0);
    }
    const std::regex count("ShowMessage (\\d+) PAL file\\(s\\) extracted\\.\n$");
    const std::string ask = "ConfirmReplace PAL file exists. Do you wish to replace it?\n";
    unsigned long told = 0;
    for (int k = 0; k < 2; ++k) {
        LimitedRun run;
        WaitFor(runs[k], run);
        EXPECT_EQ(run.status, 0);
        const std::string output = Contents(files.Path("run" + std::to_string(k)));
        std::smatch said;
        ASSERT_TRUE(std::regex_search(output, said, count)) << output.substr(0, 200);
        std::size_t asked = 0;
        for (std::size_t at = output.find(ask); at != std::string::npos; at = output.find(ask, at + ask.size()))
            ++asked;
        EXPECT_EQ(std::stoul(said[1]) + asked, std::size_t(Palettes)) << k;
        told += std::stoul(said[1]);
    }
    EXPECT_EQ(told, files.Files("out").size());
    EXPECT_EQ(files.Files("out").size(), std::size_t(Palettes));
}

// Whatever the command, what it could not print is not done: a write to
// standard output that fails is told on standard error, and the driver ends
// with 1. vol-list tells it in its own words.
TEST(Driver, TellsAStandardOutputThatCannotBeWritten)
{
    TempFolder files;
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    files.Write("in.bmp", PbmpBytes({.width = 4, .height = 3}));
    files.Write("a.vol", VolBytes({{"a.bin", "abc"}}).bytes);
    const std::string full = "Cannot write to standard output: the disk is full.\n";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--help"}, full},
        {{"--version"}, full},
        {{"--trace", "pbmp2bmp", files.Path("in.bmp"), files.Path("out.bmp"), files.Path("pals")}, full},
        {{"pbmp2bmp", files.Path("absent.bmp"), files.Path("out.bmp"), files.Path("pals")}, full},
        {{"vol-list", files.Path("a.vol")},
         "Cannot write the listing of \"" + files.Path("a.vol") + "\" to standard output.\n"},
    };
    for (const auto& [args, told] : cases) {
        LimitedRun run;
        const pid_t child = StartDriver(args, [&] {
            const int full = ::open("/dev/full", O_WRONLY);
            return full >= 0 && Redirect(full, files.Path("err"));
        });
        ASSERT_GE(child, 0);
        WaitFor(child, run);
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_EQ(Contents(files.Path("err")), told) << args[0];
    }
}

// A pseudo-terminal in raw mode, so that what is written reaches the master
// side byte for byte; both sides, or -1 when the system has none to give.
struct Terminal {
    int master = -1;
    int slave = -1;
};

Terminal OpenTerminal()
{
    Terminal t;
    t.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    termios mode {};
    if (t.master < 0 || ::grantpt(t.master) != 0 || ::unlockpt(t.master) != 0 ||
        (t.slave = ::open(::ptsname(t.master), O_RDWR | O_NOCTTY)) < 0 || ::tcgetattr(t.slave, &mode) != 0)
        return t;
    ::cfmakeraw(&mode);
    ::tcsetattr(t.slave, TCSANOW, &mode);
    return t;
}

// How many bytes a terminal takes before a writer has to wait for its reader.
std::size_t TerminalCapacity()
{
    Terminal t = OpenTerminal();
    std::size_t taken = 0;
    if (t.slave >= 0 && ::fcntl(t.slave, F_SETFL, O_NONBLOCK) == 0) {
        const std::string line(63, 'x');
        for (ssize_t wrote; (wrote = ::write(t.slave, (line + "\n").data(), 64)) > 0;)
            taken += std::size_t(wrote);
    }
    ::close(t.slave);
    ::close(t.master);
    return taken;
}

// On a terminal each line is written as it is printed. The trace before the
// bitmap is in place is a few times what the terminal holds, and less than
// the driver's buffer: while the test reads only the first line, the driver
// waits on the full terminal, and the bitmap cannot be there yet.
TEST(Driver, OnATerminalEachLineIsWrittenAsItIsPrinted)
{
    const std::size_t capacity = TerminalCapacity();
    ASSERT_GT(capacity, 0u);
    // Each progress line is at least 24 bytes long.
    const auto height = std::int32_t(capacity / 10 + 64);
    TempFolder files;
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    files.Write("in.bmp", PbmpBytes({.width = 4, .height = height}));
    Terminal terminal = OpenTerminal();
    ASSERT_GE(terminal.slave, 0);
    const pid_t child = StartDriver(
        {"--trace", "pbmp2bmp", files.Path("in.bmp"), files.Path("out.bmp"), files.Path("pals")},
        [&] { return ::close(terminal.master) == 0 && Redirect(terminal.slave, files.Path("err")); });
    ASSERT_GE(child, 0);
    ::close(terminal.slave);

    std::string trace;
    char c = 0;
    while (c != '\n' && ::read(terminal.master, &c, 1) == 1)
        trace += c;
    EXPECT_EQ(trace, "ResetRowProgress\n");
    EXPECT_FALSE(files.Exists("out.bmp"));

    // The rest, until the driver has closed the terminal (EIO on Linux).
    char buffer[4096];
    for (ssize_t got; (got = ::read(terminal.master, buffer, sizeof buffer)) > 0;)
        trace.append(buffer, std::size_t(got));
    ::close(terminal.master);
    LimitedRun run;
    WaitFor(child, run);
    EXPECT_EQ(run.status, 0) << Contents(files.Path("err"));
    std::string expected = "ResetRowProgress\n";
    for (std::int32_t row = 0; row <= height; ++row)
        expected += "ReportRowProgress " + std::to_string(row) + " " + std::to_string(height) + "\n";
    EXPECT_EQ(trace, expected + "BitmapSize 4 " + std::to_string(height) + "\n");
    EXPECT_TRUE(files.Exists("out.bmp"));
}

// /dev/stdout leads to /proc/self/fd/1, whose text is no path ("pipe:[N]",
// "/x/out.txt (deleted)"): what it leads to is judged, and no file is made
// under its text. An ordinary file that it leads to by name is replaced.
TEST(Driver, AnOutputThroughDevStdoutIsWhatItLeadsTo)
{
    TempFolder files;
    files.Write("a.vol", VolBytes({{"a.bin", "abc"}}).bytes);
    const std::vector<std::string> args = {"vol-read", files.Path("a.vol"), "0", "/dev/stdout"};
    const std::string err = files.Path("err");
    auto readTo = [&](int out) {
        LimitedRun run;
        const pid_t child = StartDriver(args, [&] { return Redirect(out, err) && ::chdir(files.Folder().c_str()) == 0; });
        ::close(out);
        WaitFor(child, run);
        run.err = Contents(err);
        std::filesystem::remove(err);
        return run;
    };

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    LimitedRun run = readTo(ends[1]);
    char got[16];
    EXPECT_EQ(::read(ends[0], got, sizeof got), 0);
    ::close(ends[0]);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot write \"/dev/stdout\": it is not an ordinary file.\n");

    const int deleted = ::open(files.Path("out.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(deleted, 0);
    ASSERT_EQ(::unlink(files.Path("out.txt").c_str()), 0);
    run = readTo(deleted);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot write \"/dev/stdout\": it leads to a file that was deleted or that no name leads "
                       "to, so it cannot be replaced.\n");
    EXPECT_EQ(files.Files(), std::vector<std::string>{"a.vol"});

    run = readTo(::open(files.Path("named.txt").c_str(), O_WRONLY | O_CREAT, 0644));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(files.Read("named.txt"), (ByteVector{'a', 'b', 'c'}));
    EXPECT_EQ(files.Files(), (std::vector<std::string>{"a.vol", "named.txt"}));
}

// An output name that leads to the input only through the descriptor that the
// driver opened it by (/dev/fd/3, not open when it started; /dev/stdout with
// standard output closed) is refused: the input is mapped and held open while
// its output is made, and stays as it was.
struct HeldInputCase {
    const char* name;
    std::function<std::vector<std::string>(const TempFolder&, const std::string& out)> make; // the input is "in"
    std::string out;
    int status;
    bool onStandardError; // the message is on standard error, not shown as a message
    std::string reason;   // after "Cannot write "out": "
};
void PrintTo(const HeldInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class DriverHeldInput : public ::testing::TestWithParam<HeldInputCase> {};

TEST_P(DriverHeldInput, IsNoOutputThroughItsDescriptor)
{
    const auto& c = GetParam();
    TempFolder files;
    const std::vector<std::string> args = c.make(files, c.out);
    const ByteVector input = files.Read("in");
    const auto before = files.Files();
    const bool closesStandardOutput = c.out == "/dev/stdout";
    LimitedRun run;
    const pid_t child = StartDriver(args, [&] {
        const int o = ::open(files.Path("driver.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || !Redirect(closesStandardOutput ? -1 : o, files.Path("driver.err")))
            return false;
        ::close_range(3, ~0u, 0); // the input's descriptor is then the first free one
        return !closesStandardOutput || ::close(1) == 0;
    });
    ASSERT_GE(child, 0);
    WaitFor(child, run);

    const std::string message = "Cannot write \"" + c.out + "\": " + c.reason + ".";
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(Contents(files.Path(c.onStandardError ? "driver.err" : "driver.out")),
              c.onStandardError ? message + "\n" : "ShowMessage " + message + "\n");
    EXPECT_EQ(files.Read("in"), input);
    std::filesystem::remove(files.Path("driver.out"));
    std::filesystem::remove(files.Path("driver.err"));
    EXPECT_EQ(files.Files(), before);
}

const std::string IsTheVolume = "it is the volume that the member is read from";
const std::string IsTheInput = "it leads to the file that it is made from";

std::vector<std::string> LargeMemberToRead(const TempFolder& f, const std::string& out)
{
    f.Write("in", VolBytes({{"a.bin", std::string(400000, 'm')}}).bytes);
    return {"vol-read", f.Path("in"), "0", out};
}

INSTANTIATE_TEST_SUITE_P(
    Table, DriverHeldInput,
    ::testing::Values(
        HeldInputCase{"VolumeThroughDevFd", LargeMemberToRead, "/dev/fd/3", 1, true, IsTheVolume},
        HeldInputCase{"VolumeThroughClosedStandardOutput", LargeMemberToRead, "/dev/stdout", 1, true, IsTheVolume},
        HeldInputCase{"PbmpThroughDevFd",
                      [](const TempFolder& f, const std::string& out) {
                          f.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
                          f.Write("in", PbmpBytes({.width = 512, .height = 512}));
                          return std::vector<std::string>{"pbmp2bmp", f.Path("in"), out, f.Path("pals/")};
                      },
                      "/dev/fd/3", 1, false, IsTheInput},
        HeldInputCase{"BitmapThroughDevFd",
                      [](const TempFolder& f, const std::string& out) {
                          f.Write("in", BmpBytes({.width = 512, .height = 512}));
                          return std::vector<std::string>{"bmp2pbmp", f.Path("in"), out, "0", "1"};
                      },
                      "/dev/fd/3", 1, false, IsTheInput}),
    [](const auto& info) { return std::string(info.param.name); });

// A bus signal that another program sends while the driver waits on a full
// pipe, with the action ignored: nothing happens, the whole trace arrives
// and the driver ends as ever. The action ignored with SA_SIGINFO is set
// before the driver's main, as a library loaded with it may leave it.
class DriverBusSignal : public ::testing::TestWithParam<bool> {};

TEST_P(DriverBusSignal, SentWhileWaitingOnAFullPipeChangesNothing)
{
    const bool withSigInfo = GetParam();
    TempFolder files;
    files.Write("pals/grey.pal", PaletteBytes(GreyRamp()));
    PbmpImage image{.width = 64, .height = 4096}; // mapped, and a trace larger than a pipe holds
    files.Write("in.bmp", PbmpBytes(image));
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = StartDriver(
        {"--trace", "pbmp2bmp", files.Path("in.bmp"), files.Path("out.bmp"), files.Path("pals")}, [&] {
            ::close(ends[0]);
            // The address sanitizer takes the signal for itself unless told not
            // to, and allows its runtime after a preloaded library when told.
            const char* asan = std::getenv("ASAN_OPTIONS");
            const std::string options = std::string(asan ? asan : "") + ":handle_sigbus=0:verify_asan_link_order=0";
            if (!Redirect(ends[1], files.Path("err")) || ::setenv("ASAN_OPTIONS", options.c_str(), 1) != 0)
                return false;
            if (!withSigInfo)
                return std::signal(SIGBUS, SIG_IGN) != SIG_ERR;
            return ::setenv("LD_PRELOAD", KESTRAVA_BUS_PRELOAD, 1) == 0;
        });
    ASSERT_GE(child, 0);
    ::close(ends[1]);
    // Waiting in a write to standard output, once the pipe is full.
    const std::string syscall = "/proc/" + std::to_string(child) + "/syscall";
    bool waiting = false;
    for (int k = 0; k < 20000 && !waiting; ++k) {
        std::string call, fd;
        std::ifstream(syscall) >> call >> fd;
        waiting = call == std::to_string(SYS_write) && fd == "0x1";
        if (!waiting)
            ::usleep(500);
    }
    EXPECT_TRUE(waiting);
    ::kill(child, SIGBUS);
    ::usleep(50 * 1000); // for the signal to arrive while the write waits
    std::string trace;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) != 0;)
        if (got > 0)
            trace.append(buffer, std::size_t(got));
    ::close(ends[0]);
    LimitedRun run;
    WaitFor(child, run);

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 0) << Contents(files.Path("err"));
    std::string expected = "ResetRowProgress\n";
    for (int row = 0; row <= image.height; ++row)
        expected += "ReportRowProgress " + std::to_string(row) + " 4096\n";
    EXPECT_EQ(trace, expected + "BitmapSize 64 4096\n");
}

INSTANTIATE_TEST_SUITE_P(Action, DriverBusSignal, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "IgnoredWithSigInfo" : "Ignored"; });

} // namespace
