// Runs one media-format routine with plain callbacks, for tests and benchmarks.
#include "conversions.h"
#include "messages.h"
#include "plain_callbacks.h"
#include "shown_name.h"
#include "standard_output.h"
#include "volume_commands.h"

#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace kestrava;

namespace {

// Printed whole on --help and after every usage error; the defaults it names (Grey, no) must match
// the starting values in Run.
const char* const Usage =
    "usage: formats-driver [--trace] [--world NAME] [--replace yes|no] COMMAND ARGUMENTS...\n"
    "       formats-driver --help | --version\n"
    "Runs one routine of Kestrava's formats library without a window.\n"
    "\n"
    "commands:\n"
    "  pbmp2bmp IN OUT PALETTEFOLDER      a PBMP image (the game names them .bmp) to an 8-bit bitmap\n"
    "  bmp2pbmp IN OUT PALETTE OPTION     an 8-bit bitmap to a PBMP skin: PALETTE is the row 0 to 19\n"
    "                                     of ZozuDivu+'s palette list, OPTION its attribute 1 to 5\n"
    "  pba2bmp IN OUTPREFIX PALETTEFOLDER every image of a PBA to OUTPREFIX0.bmp, OUTPREFIX1.bmp, ...\n"
    "  ppl2pal IN OUTFOLDER TEMPLATE      every palette of a PPL to OUTFOLDER/NUMBER.pal, built on\n"
    "                                     the template palette (grey.pal)\n"
    "  vol-list VOL                       the volume's directory, one line per entry: lead value, name\n"
    "                                     offset, data offset, size, compression and name, by tabs\n"
    "  vol-read VOL INDEX OUT             the stored member INDEX (from 0) to the file OUT\n"
    "A folder may be given with or without its trailing \"/\".\n"
    "In the listing and in every message, each byte of a name or path that is a control or\n"
    "no part of a valid UTF-8 character is shown as \\x and two hex digits (a newline as \\x0A,\n"
    "the byte 0xFF as \\xFF), and a \"\\\" that \"x\" and two hex digits follow as \\x5C: the\n"
    "form that the workbench shows too (README.md, \"How names are shown\").\n"
    "\n"
    "options:\n"
    "  --trace            print every progress call too, not only messages and questions\n"
    "  --world NAME       the answer to the world-palette question (default Grey)\n"
    "  --replace yes|no   the answer to \"PAL file exists. Do you wish to replace it?\" (default no)\n"
    "  -h, --help         print this help and exit\n"
    "  --version          print the program's version and exit\n"
    "\n"
    "exit status: 0 when the command did what was asked (also when --replace no kept a\n"
    "palette file), 1 when it stopped without doing it (an input refused or unreadable, an\n"
    "output or standard output that could not be written), 2 for a command line it does not\n"
    "understand.\n";

int UsageError(const std::string& problem)
{
    // The problem can quote a command-line argument, so it is shown through ShownName; usage
    // errors go to standard error, not through the checked standard output.
    std::cerr << "formats-driver: " << ShownName(problem) << "\n\n" << Usage;
    return 2;
}

// The routines take a folder with its separator, as the workbench builds it.
std::string AsFolder(const std::string& folder)
{
    // An empty string stays empty rather than becoming "/"; "pal" becomes "pal/", and "pal/" is
    // kept as it is.
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// 0 when the routine ran to its end, also where the user's answer kept a
// file; 1 when it stopped without doing what was asked (its input refused, a
// file it could not read or write), as the routine itself gives back.
template <class T>
int ExitStatus(const Result<T>& outcome)
{
    // Only the truth of the outcome counts; a routine that let the user keep a file reports
    // success, so that case gives 0.
    return outcome ? 0 : 1;
}

struct Command {
    // The argument names serve both to check how many arguments were given and to word the usage
    // error.
    std::vector<const char*> arguments;
    // Receives exactly arguments.size() strings, in order, because Run checks the count first; its
    // return value is the exit status.
    std::function<int(const std::vector<std::string>&, PlainCallbacks&)> run;
    // When true, main prints no standard-output failure line of its own.
    bool tellsItsOwnOutputFailure = false; // vol-list, in its own words
};

const std::map<std::string, Command>& Commands()
{
    // Built once, on the first call, and shared by every later lookup.
    static const std::map<std::string, Command> commands = {
        {"pbmp2bmp", {{"IN", "OUT", "PALETTEFOLDER"}, [](const auto& a, PlainCallbacks& cb) {
                          // Only the palette folder gets its trailing separator here; IN and OUT
                          // pass unchanged.
                          auto size = ConvertPbmpToBmp(a[0], a[1], AsFolder(a[2]), cb);
                          // The size line is printed only on success, after the routine's own
                          // callback lines on the same stream.
                          if (size)
                              std::cout << "BitmapSize " << size->Width << ' ' << size->Height << '\n';
                          return ExitStatus(size);
                      }}},
        {"bmp2pbmp", {{"IN", "OUT", "PALETTE", "OPTION"}, [](const auto& a, PlainCallbacks& cb) {
                          return ExitStatus(ConvertBmpToPbmp(a[0], a[1], a[2], a[3], cb));
                      }}},
        {"pba2bmp", {{"IN", "OUTPREFIX", "PALETTEFOLDER"}, [](const auto& a, PlainCallbacks& cb) {
                         return ExitStatus(ExtractPbaToBmp(a[0], a[1], AsFolder(a[2]), cb));
                     }}},
        {"ppl2pal", {{"IN", "OUTFOLDER", "TEMPLATE"}, [](const auto& a, PlainCallbacks& cb) {
                         return ExitStatus(ExtractPplPalettes(a[0], AsFolder(a[1]), a[2], cb));
                     }}},
        {"vol-list", {{"VOL"}, [](const auto& a, PlainCallbacks&) { return RunVolList(a[0]); }, true}},
        {"vol-read", {{"VOL", "INDEX", "OUT"}, [](const auto& a, PlainCallbacks&) {
                          return RunVolRead(a[0], a[1], a[2]);
                      }}},
    };
    return commands;
}

std::string Arguments(const Command& command)
{
    std::string names;
    for (const char* name : command.arguments)
        names += std::string(names.empty() ? "" : " ") + name;
    return names;
}

// The exit status; `outputFailureTold` when the command has told a failure
// of standard output itself.
int Run(const std::vector<std::string>& args, bool& outputFailureTold)
{
    bool trace = false;
    bool replace = false;
    std::string world = "Grey";
    std::size_t i = 0;
    // Everything before the command that starts with "-" is an option: no
    // command does, so "-h" is never taken for one.
    for (; i < args.size() && args[i].size() > 1 && args[i][0] == '-'; ++i) {
        // Help and version print and return 0 at once, so nothing after them is checked, not even
        // a bad option.
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << Usage;
            return 0;
        } else if (args[i] == "--version") {
            std::cout << "formats-driver " << KESTRAVA_VERSION << '\n';
            return 0;
        } else if (args[i] == "--trace") {
            trace = true;
        } else if (args[i] == "--world") {
            if (i + 1 == args.size())
                return UsageError("--world needs the name of a world palette after it.");
            // Takes the next argument whatever it is, even one that starts with "-".
            world = args[++i];
        } else if (args[i] == "--replace") {
            // The value is checked before it is consumed, so "--replace maybe" is a usage error
            // rather than being taken as a command.
            if (i + 1 == args.size() || (args[i + 1] != "yes" && args[i + 1] != "no"))
                return UsageError("--replace needs \"yes\" or \"no\" after it.");
            replace = args[++i] == "yes";
        } else {
            // A lone "-" has size 1 and ends the loop instead, so it is looked up as a command and
            // refused there.
            return UsageError("\"" + args[i] + "\" is not an option.");
        }
    }
    if (i >= args.size())
        return UsageError("no command was given.");
    auto command = Commands().find(args[i]);
    if (command == Commands().end())
        return UsageError("\"" + args[i] + "\" is not a command.");
    // Everything after the command name is an argument to it: an option placed there, such as
    // --trace, counts toward the argument number.
    std::vector<std::string> rest(args.begin() + std::ptrdiff_t(i) + 1, args.end());
    // For example, "pbmp2bmp a b" gives "pbmp2bmp takes IN OUT PALETTEFOLDER, not 2 arguments."
    if (rest.size() != command->second.arguments.size())
        return UsageError(command->first + " takes " + Arguments(command->second) + ", not " +
                          std::to_string(rest.size()) + (rest.size() == 1 ? " argument." : " arguments."));
    // The callbacks write to std::cout, which main has routed through StandardOutput, so their
    // lines share its buffering and its error check.
    PlainCallbacks callbacks(std::cout, trace, world, replace);
    // Set before the command runs, so the flag holds whether the command succeeds or fails.
    outputFailureTold = command->second.tellsItsOwnOutputFailure;
    return command->second.run(rest, callbacks);
}

} // namespace

int main(int argc, char** argv)
{
    // A file-size limit then fails the write (EFBIG), which is told, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    StandardOutput output;
    // Every write through cout now goes through `output`; the old buffer is kept so that it can be
    // put back.
    std::streambuf* const standard = std::cout.rdbuf(&output);
    bool outputFailureTold = false;
    int status = Run(std::vector<std::string>(argv + 1, argv + argc), outputFailureTold);
    // The flush writes out what is still buffered, so a failure there is recorded before
    // output.error() is read.
    std::cout.flush();
    // The old buffer is restored before `output` is destroyed at the end of main, so cout is never
    // left pointing at a destroyed buffer.
    std::cout.rdbuf(standard);
    // What was not printed did not happen.
    if (output.error() != 0 && !outputFailureTold) {
        std::cerr << "Cannot write to standard output: " << messages::WriteReason(output.error()) << ".\n";
        // A standard-output failure replaces whatever Run returned, including 0 or 2.
        status = 1;
    }
    return status;
}
