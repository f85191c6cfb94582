/*
 * Tests the POSIX SystemInterpreter against the real /bin/sh: exit statuses, death by signal,
 * restored keyboard signals, a shell that cannot start, disabled file-name expansion, lookup in
 * the current folder before the search path, and when ClearConsole writes its sequence. ScopedTerm
 * and ProgramFolders change process-wide state (TERM, the current folder and PATH) and put it back
 * in their destructors, so nothing carries over into later tests.
 */
#include "system_console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace corvath {
namespace {

class ScopedTerm {
public:
    // Sets TERM, or removes it for nullptr, and keeps the old value, or its absence, in saved_ for
    // the destructor to restore.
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
    // 127 is the shell's status for a command it cannot find; Run passes it on as the shell's exit
    // status.
    EXPECT_EQ(interpreter.Run("no-such-program-of-corvath"), 127);
}

TEST(SystemInterpreter, InterpreterEndedBySignalGives128PlusItsNumber)
{
    std::ostringstream console;
    SystemInterpreter interpreter(console);

    // SIGKILL ends the shell process itself, so Run reports 128 plus the signal number, as a shell
    // would.
    EXPECT_EQ(interpreter.Run("kill -KILL $$"), 128 + SIGKILL);
    // The launcher ignores the keyboard's interrupt while it waits; the command must not inherit that.
    EXPECT_EQ(interpreter.Run("kill -INT $$; exit 5"), 128 + SIGINT);
}

TEST(SystemInterpreter, RestoresTheKeyboardSignalsAfterTheCommand)
{
    std::ostringstream console;
    SystemInterpreter interpreter(console);
    // Only the handler is compared: Run ignores SIGINT while it waits and must hand back whatever
    // handler was there before.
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
    // A shell path that does not exist is expected to give -1, as for an interpreter that could
    // not be started, and not an exit status of it.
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

// A scratch folder made the current folder for one test, with programs in it
// and in a folder of its own put in front of the search path.
class ProgramFolders {
public:
    // Makes root/game the current folder and puts root/bin in front of PATH; mkdtemp gives the
    // root a unique name, so runs never share folders.
    ProgramFolders()
    {
        char pattern[] = "/tmp/corvath-lookup.XXXXXX";
        root_ = mkdtemp(pattern);
        here_ = root_ + "/game";
        path_ = root_ + "/bin";
        mkdir(here_.c_str(), 0755);
        mkdir(path_.c_str(), 0755);
        char cwd[4096];
        saved_ = getcwd(cwd, sizeof cwd);
        if (const char* old = std::getenv("PATH"))
            savedPath_ = old;
        if (chdir(here_.c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << here_;
        setenv("PATH", (path_ + ":" + savedPath_).c_str(), 1);
    }
    ~ProgramFolders()
    {
        if (chdir(saved_.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << saved_;
        setenv("PATH", savedPath_.c_str(), 1);
        // Removes the whole scratch tree, programs included, after returning to the saved folder.
        std::system(("rm -rf '" + root_ + "'").c_str());
    }
    ProgramFolders(const ProgramFolders&) = delete;
    ProgramFolders& operator=(const ProgramFolders&) = delete;

    // A program that ends with `status`, in the current folder or on the search path.
    void InCurrentFolder(const std::string& name, int status, bool executable = true) const
    {
        Write(here_ + "/" + name, status, executable);
    }
    void OnSearchPath(const std::string& name, int status) const { Write(path_ + "/" + name, status, true); }

private:
    static void Write(const std::string& path, int status, bool executable)
    {
        // Each program is a shell script that only exits with status; without the executable bit,
        // the lookup must pass over it.
        std::ofstream(path) << "#!/bin/sh\nexit " << status << "\n";
        chmod(path.c_str(), executable ? 0755 : 0644);
    }

    std::string root_, here_, path_, saved_, savedPath_;
};

TEST(SystemInterpreter, LooksForTheProgramInTheCurrentFolderFirst)
{
    // Each step adds to the files that earlier steps made, so the order matters. notes.txt in the
    // current folder lacks execute permission, so the path's copy runs. A file named exit loses to
    // the shell's built-in command, because command -v gives no slash for it.
    ProgramFolders folders;
    std::ostringstream console;
    SystemInterpreter interpreter(console);

    folders.InCurrentFolder("Sundral.exe", 11);
    EXPECT_EQ(interpreter.Run("Sundral.exe -mod Brimfell"), 11); // only in the current folder

    folders.OnSearchPath("Sundral.exe", 22);
    EXPECT_EQ(interpreter.Run("Sundral.exe -mod Brimfell"), 11); // in both places: the current folder's

    folders.OnSearchPath("Dizodiruvuvov.exe", 33);
    EXPECT_EQ(interpreter.Run("Dizodiruvuvov.exe *Sundral.exe -mod Brimfell -dedicated"), 33); // only on the path

    folders.InCurrentFolder("notes.txt", 44, false); // not a program: the path is searched
    folders.OnSearchPath("notes.txt", 55);
    EXPECT_EQ(interpreter.Run("notes.txt"), 55);

    folders.InCurrentFolder("exit", 66); // a built-in command comes first, as cmd.exe's do
    EXPECT_EQ(interpreter.Run("exit 3"), 3);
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
    // A pseudo-terminal from posix_openpt passes isatty, and a pipe's write end stands for
    // redirected output; only the descriptor is tested, while the sequence itself goes to the
    // string stream.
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

// Clearing needs both a terminal descriptor and a TERM that is set and not dumb; each case takes
// away one of these conditions.
INSTANTIATE_TEST_SUITE_P(Cases, ClearConsole,
                         ::testing::Values(ClearCase{"Terminal", true, "xterm-256color", true},
                                           ClearCase{"DumbTerminal", true, "dumb", false},
                                           ClearCase{"TerminalWithoutTerm", true, nullptr, false},
                                           ClearCase{"Pipe", false, "xterm-256color", false}),
                         [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvath
