/*
 * Runs whole launch-menu sessions against string streams and a RecordingInterpreter, then checks
 * the transcript, the ordered commands and clearings, the returned status and the input left
 * unread. RunMenu gathers these into a MenuRun. The row table maps each choice to its command
 * line, and the dialogues trace incorrect, odd and ending input. The expected transcript is
 * rebuilt from the clear marks, since each incorrect choice clears the screen, writes the error
 * and shows the screen again.
 */
#include "launch_menu.h"
#include "recording_interpreter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace corvath {
namespace {

using testing::kClearMark;
using testing::RecordingInterpreter;

// The whole screen as written with kUtf8Box, ending at the prompt with no newline; expected
// transcripts are built from copies of it.
const std::string kUtf8Screen =
    "\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
    "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2557\n"
    "\u2551Welcome to the corvath v1.11a\u2551\n"
    "\u255A\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
    "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u255D\n"
    "\n"
    "Please select the menu item of your choice.\n"
    "\n"
    "1. Brimfell (Regular)\n"
    "2. Brimfell (Dedicated w/ Dizodiruvuvov)\n"
    "3. Brimfell (Dedicated w/o Dizodiruvuvov)\n"
    "4. Exit\n"
    "\n"
    "Your Choice: ";

// The clear mark leads because RecordingInterpreter writes it into the transcript, which shows
// that the message came after the clearing.
const std::string kIncorrect = std::string(kClearMark) + "Incorrect Menu Choice. Try again.\n";

// consoleAtRun is the transcript at the moment the last command ran; unread is the input the menu
// left behind.
struct MenuRun {
    std::string console;
    std::vector<std::string> events;
    std::string consoleAtRun;
    int status = 0;
    std::string unread;
};

MenuRun RunMenu(const std::string& input, int commandStatus = 0, const BoxCharacters& box = kUtf8Box)
{
    std::istringstream in(input);
    std::ostringstream out;
    LauncherConsole console(in, out, box);
    RecordingInterpreter interpreter(out, commandStatus);

    MenuRun run;
    run.status = ShowLaunchMenu(console, interpreter);
    // The console holds output until its next read, so it is flushed before the transcript is
    // taken.
    console.Flush();
    run.console = out.str();
    run.events = interpreter.events;
    run.consoleAtRun = interpreter.consoleAtRun;
    in.clear();
    run.unread = std::string(std::istreambuf_iterator<char>(in), {});
    return run;
}

struct MenuRow {
    const char* input;
    const char* commandLine; // nullptr: none runs
    int commandStatus;
    int launcherStatus;

    friend void PrintTo(const MenuRow& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.input)); }
};

class MenuRows : public ::testing::TestWithParam<MenuRow> {};

TEST_P(MenuRows, RunsTheRowsCommandAndEndsWithItsStatus)
{
    const MenuRow& row = GetParam();
    const MenuRun run = RunMenu(row.input, row.commandStatus);

    EXPECT_EQ(run.status, row.launcherStatus);
    if (row.commandLine != nullptr) {
        EXPECT_EQ(run.events, std::vector<std::string>{row.commandLine});
        EXPECT_EQ(run.consoleAtRun, kUtf8Screen) << "the screen reaches the console before the command runs";
    } else {
        EXPECT_TRUE(run.events.empty());
    }
    EXPECT_EQ(run.console, kUtf8Screen) << "nothing is written after the choice";
}

// The launcher's status is the command's, -1 included; choosing 4 runs nothing and ends with 0, so
// the 9 that the interpreter would return is never seen.
INSTANTIATE_TEST_SUITE_P(Table, MenuRows,
                         ::testing::Values(MenuRow{"1\n", "Sundral.exe -mod Brimfell", 3, 3},
                                           MenuRow{"2\n", "Dizodiruvuvov.exe *Sundral.exe -mod Brimfell -dedicated", 0, 0},
                                           MenuRow{"3\n", "Sundral.exe -mod Brimfell -dedicated", 255, 255},
                                           MenuRow{"1\n", "Sundral.exe -mod Brimfell", -1, -1},
                                           MenuRow{"4\n", nullptr, 9, 0}));

TEST(LaunchMenu, IncorrectChoiceHeadsTheClearedScreen)
{
    const MenuRun run = RunMenu("7\n4\n");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, kUtf8Screen + kIncorrect + kUtf8Screen);
}

TEST(LaunchMenu, WritesTheBoxInCodePage437)
{
    const MenuRun run = RunMenu("4\n", 0, kCodePage437Box);

    // In code page 437 each box character is one byte, so 29 fill bytes match the 29-character
    // title line.
    const std::string rule(29, '\xCD');
    const std::string head = "\xC9" + rule + "\xBB\n" + "\xBAWelcome to the corvath v1.11a\xBA\n" + "\xC8" + rule + "\xBC\n";
    EXPECT_EQ(run.console.substr(0, head.size()), head);
    // Past the box, the transcript matches the UTF-8 screen byte for byte; the + 1 skips the
    // border's newline, which head already holds, and keeps the blank line.
    EXPECT_EQ(run.console.substr(head.size()), kUtf8Screen.substr(kUtf8Screen.find("\n\nPlease") + 1));
}

TEST(LaunchMenu, EndOfInputEndsWithoutShowingTheMenuAgain)
{
    // No input, only blank lines, or a lone sign all count as the end of input: one newline
    // follows the prompt and no second screen is shown.
    for (const char* input : {"", " \n\n", "-"}) {
        const MenuRun run = RunMenu(input);
        EXPECT_EQ(run.status, kEndOfInputStatus) << '"' << input << '"';
        EXPECT_TRUE(run.events.empty());
        EXPECT_EQ(run.console, kUtf8Screen + "\n");
    }
}

struct Dialogue {
    const char* name;
    const char* input;
    std::vector<std::string> events;
    int status;
    const char* unread; // what is left for the command, or after the end

    friend void PrintTo(const Dialogue& c, std::ostream* os) { *os << c.name; }
};

class Dialogues : public ::testing::TestWithParam<Dialogue> {};

TEST_P(Dialogues, ClearsOnEveryIncorrectChoiceThenActs)
{
    const Dialogue& d = GetParam();
    const MenuRun run = RunMenu(d.input, 42);

    EXPECT_EQ(run.events, d.events);
    EXPECT_EQ(run.status, d.status);
    EXPECT_EQ(run.unread, d.unread);

    // One error and one screen for each clear mark, plus the closing newline only when the input
    // ran out.
    std::string screens = kUtf8Screen;
    for (const std::string& event : d.events) {
        if (event == kClearMark)
            screens += kIncorrect + kUtf8Screen;
    }
    if (d.status == kEndOfInputStatus)
        screens += "\n";
    EXPECT_EQ(run.console, screens);
}

const std::string kCleared = kClearMark;
const std::string kRegular = kRegularCommandLine;
const std::string kWithRespawner = kDedicatedWithRespawnerCommandLine;
const std::string kDedicated = kDedicatedCommandLine;

// After an incorrect choice the rest of its line is still read, so in "5 3" the 3 acts without
// waiting, but letters drop their line. After a correct choice its whole line is consumed, so
// later lines stay for the command. 4294967297 would be 1 if wrapped to 32 bits and is still
// rejected, and -4 is not taken as 4. "0x3" gives 0 and then letters, which makes two clearings
// before 4 exits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Dialogues,
    ::testing::Values(
        Dialogue{"SecondNumberOnTheLineTakenWithoutWaiting", "5 3\n", {kCleared, kDedicated}, 42, ""},
        Dialogue{"LettersDropTheirLine", "abc 2\n4\n", {kCleared}, 0, ""},
        Dialogue{"EmptyLinesAreSkipped", "\n\n   \n1\n", {kRegular}, 42, ""},
        Dialogue{"TooLarge", "99999999999999999999\n1\n", {kCleared, kRegular}, 42, ""},
        Dialogue{"TooLargeNotWrapped", "4294967297\n4\n", {kCleared}, 0, ""},
        Dialogue{"MinusOneAndZero", "-1\n0\n2\n", {kCleared, kCleared, kWithRespawner}, 42, ""},
        Dialogue{"NegatedChoice", "-4\n4\n", {kCleared}, 0, ""},
        Dialogue{"LeadingBlanks", "   \t2\n", {kWithRespawner}, 42, ""},
        Dialogue{"PlusSign", "+2\n", {kWithRespawner}, 42, ""},
        Dialogue{"TrailingLettersNeverRead", "2xyz\n", {kWithRespawner}, 42, ""},
        Dialogue{"WindowsLineEnds", "7\r\n3\r\n", {kCleared, kDedicated}, 42, ""},
        Dialogue{"HexReadAsZeroThenLetters", "0x3\n4\n", {kCleared, kCleared}, 0, ""},
        Dialogue{"LeadingZeroStaysDecimal", "010\n04\n", {kCleared}, 0, ""},
        Dialogue{"LinesAfterTheChoiceAreTheCommands", "7\n3 rest\nstatus\nquit\n", {kCleared, kDedicated}, 42,
                 "status\nquit\n"},
        Dialogue{"IncorrectThenEndOfInput", "7", {kCleared}, kEndOfInputStatus, ""},
        Dialogue{"LettersThenEndOfInput", "exit\n", {kCleared}, kEndOfInputStatus, ""}),
    [](const ::testing::TestParamInfo<Dialogue>& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvath
