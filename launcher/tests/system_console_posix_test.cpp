#include "system_console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace corvath {
namespace {

class ScopedTerm {
public:
    explicit ScopedTerm(const char* value)
    {
        if (const char* old = std::getenv("TERM"))
            saved_ = old;
        if (value != nullptr)
            setenv("TERM", value, 1);
        else
            unsetenv("TERM");
    }
    ~ScopedTerm()
    {
        if (saved_)
            setenv("TERM", saved_->c_str(), 1);
        else
            unsetenv("TERM");
    }
    ScopedTerm(const ScopedTerm&) = delete;
    ScopedTerm& operator=(const ScopedTerm&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST(SystemInterpreter, GivesTheInterpretersExitStatus)
{
    std::ostringstream console;
    SystemInterpreter interpreter(console);

    EXPECT_EQ(interpreter.Run("exit 0"), 0);
    EXPECT_EQ(interpreter.Run("exit 3"), 3);
    EXPECT_EQ(interpreter.Run("exit 255"), 255);
    EXPECT_EQ(interpreter.Run("no-such-program-of-corvath"), 127);
}

TEST(SystemInterpreter, InterpreterEndedBySignalGives128PlusItsNumber)
{
    std::ostringstream console;
    SystemInterpreter interpreter(console);

    EXPECT_EQ(interpreter.Run("kill -KILL $$"), 128 + SIGKILL);
    // The launcher ignores the keyboard's interrupt while it waits; the command must not inherit that.
    EXPECT_EQ(interpreter.Run("kill -INT $$; exit 5"), 128 + SIGINT);
}

TEST(SystemInterpreter, RestoresTheKeyboardSignalsAfterTheCommand)
{
    std::ostringstream console;
    SystemInterpreter interpreter(console);
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);

    interpreter.Run("exit 0");

    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(SystemInterpreter, MinusOneWhenTheInterpreterCannotStart)
{
    std::ostringstream console;
    SystemInterpreter interpreter(console, 1, "/nonexistent/corvath/sh");

    EXPECT_EQ(interpreter.Run("exit 0"), -1);
}

TEST(SystemInterpreter, RunsTheCommandLineWithoutFileNameExpansion)
{
    std::ostringstream console;
    SystemInterpreter interpreter(console);

    // The test's folder holds files, so an expanded "*" would not stay "*".
    EXPECT_EQ(interpreter.Run("set -- *; test \"$#\" = 1 && test \"$1\" = '*'"), 0);
}

struct ClearCase {
    const char* name;
    bool terminal;
    const char* term;
    bool clears;

    friend void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }
};

class ClearConsole : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearConsole, WritesTheClearSequenceOnlyToATerminal)
{
    const ClearCase& c = GetParam();
    int fd = -1;
    if (c.terminal) {
        fd = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(isatty(fd), 1);
    } else {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        fd = ends[1];
    }
    ScopedTerm term(c.term);
    std::ostringstream console;
    SystemInterpreter interpreter(console, fd);

    interpreter.ClearConsole();
    close(fd);

    EXPECT_EQ(console.str(), c.clears ? "\x1b[H\x1b[2J\x1b[3J" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ClearConsole,
                         ::testing::Values(ClearCase{"Terminal", true, "xterm-256color", true},
                                           ClearCase{"DumbTerminal", true, "dumb", false},
                                           ClearCase{"TerminalWithoutTerm", true, nullptr, false},
                                           ClearCase{"Pipe", false, "xterm-256color", false}),
                         [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvath
