// Runs one media-format routine with plain callbacks, for tests and benchmarks.
#include "conversions.h"
#include "plain_callbacks.h"
#include "volume_commands.h"

#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace kestrava;

namespace {

const char* const Usage =
    "usage: formats-driver [--trace] [--world NAME] [--replace yes|no] COMMAND ARGS...\n"
    "  pbmp2bmp IN OUT PALETTEFOLDER\n"
    "  bmp2pbmp IN OUT PALETTECHOICE ATTRIBUTEOPTION\n"
    "  pba2bmp IN OUTPREFIX PALETTEFOLDER\n"
    "  ppl2pal IN OUTFOLDER TEMPLATE\n"
    "  vol-list VOL\n"
    "  vol-read VOL INDEX OUT\n";

int UsageError()
{
    std::cerr << Usage;
    return 2;
}

struct Command {
    std::size_t arguments;
    std::function<int(const std::vector<std::string>&, PlainCallbacks&)> run;
};

const std::map<std::string, Command>& Commands()
{
    static const std::map<std::string, Command> commands = {
        {"pbmp2bmp", {3, [](const auto& a, PlainCallbacks& cb) {
                          if (auto size = ConvertPbmpToBmp(a[0], a[1], a[2], cb))
                              std::cout << "BitmapSize " << size->Width << ' ' << size->Height << '\n';
                          return 0;
                      }}},
        {"bmp2pbmp", {4, [](const auto& a, PlainCallbacks& cb) {
                          ConvertBmpToPbmp(a[0], a[1], a[2], a[3], cb);
                          return 0;
                      }}},
        {"pba2bmp", {3, [](const auto& a, PlainCallbacks& cb) {
                         ExtractPbaToBmp(a[0], a[1], a[2], cb);
                         return 0;
                     }}},
        {"ppl2pal", {3, [](const auto& a, PlainCallbacks& cb) {
                         ExtractPplPalettes(a[0], a[1], a[2], cb);
                         return 0;
                     }}},
        {"vol-list", {1, [](const auto& a, PlainCallbacks&) { return RunVolList(a[0]); }}},
        {"vol-read", {3, [](const auto& a, PlainCallbacks&) { return RunVolRead(a[0], a[1], a[2]); }}},
    };
    return commands;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool trace = false;
    bool replace = false;
    std::string world = "Grey";
    std::size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        if (args[i] == "--trace") {
            trace = true;
        } else if (args[i] == "--world" && i + 1 < args.size()) {
            world = args[++i];
        } else if (args[i] == "--replace" && i + 1 < args.size() && (args[i + 1] == "yes" || args[i + 1] == "no")) {
            replace = args[++i] == "yes";
        } else {
            return UsageError();
        }
    }
    if (i >= args.size())
        return UsageError();
    auto command = Commands().find(args[i]);
    std::vector<std::string> rest(args.begin() + std::ptrdiff_t(i) + 1, args.end());
    if (command == Commands().end() || rest.size() != command->second.arguments)
        return UsageError();
    PlainCallbacks callbacks(std::cout, trace, world, replace);
    int status = command->second.run(rest, callbacks);
    std::cout.flush();
    return status;
}
