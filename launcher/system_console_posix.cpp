#include "system_console.h"

#include "byte_input.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvath {

const BoxCharacters& ConsoleBoxCharacters()
{
    return kUtf8Box;
}

std::ostream& ConsoleOutput()
{
    return std::cout;
}

std::istream& ConsoleInput()
{
    static ByteInput buffer([](char& byte) {
        ssize_t got = 0;
        do
            got = read(0, &byte, 1);
        while (got < 0 && errno == EINTR);
        return got == 1;
    });
    static std::istream input(&buffer);
    return input;
}

SystemInterpreter::SystemInterpreter(std::ostream& console, int consoleFd, std::string shell)
    : console_(console), consoleFd_(consoleFd), shell_(std::move(shell))
{
}

namespace {

// While the command runs, an interrupt from the keyboard is meant for it; the
// launcher stays to report how it ended, as system() does.
class IgnoredKeyboardSignals {
public:
    IgnoredKeyboardSignals()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &savedInterrupt_);
        sigaction(SIGQUIT, &ignore, &savedQuit_);
    }
    ~IgnoredKeyboardSignals()
    {
        sigaction(SIGINT, &savedInterrupt_, nullptr);
        sigaction(SIGQUIT, &savedQuit_, nullptr);
    }
    IgnoredKeyboardSignals(const IgnoredKeyboardSignals&) = delete;
    IgnoredKeyboardSignals& operator=(const IgnoredKeyboardSignals&) = delete;

    // The signals the command gets back in their default handling: those the
    // launcher itself did not inherit as ignored.
    sigset_t SignalsToDefault() const
    {
        sigset_t set;
        sigemptyset(&set);
        if (savedInterrupt_.sa_handler != SIG_IGN)
            sigaddset(&set, SIGINT);
        if (savedQuit_.sa_handler != SIG_IGN)
            sigaddset(&set, SIGQUIT);
        return set;
    }

private:
    struct sigaction savedInterrupt_ {};
    struct sigaction savedQuit_ {};
};

// The Windows interpreter looks for the program that a command line names in
// the current folder before it looks along the search path, and the game
// folder is where a player runs the launcher; the shell looks only along the
// path. This first shell therefore finds the line's first word in the current
// folder, unless the shell has a built-in command of that name (as cmd.exe's
// own commands come first too), and then becomes the shell that runs the line,
// which it gets as $1, with "./" in front when the program lies here.
constexpr const char* kFromCurrentFolderFirst = R"sh(line=$1
program=${line%%[[:blank:]]*}
case $program in
*/* | "") ;;
*)
  if [ -f "./$program" ] && [ -x "./$program" ]; then
    case $(command -v -- "$program") in
    */* | "") line=./$line ;;
    esac
  fi
  ;;
esac
exec "$0" -f -c "$line"
)sh";

} // namespace

int SystemInterpreter::Run(const std::string& commandLine)
{
    IgnoredKeyboardSignals keyboardSignals;

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return -1;
    const sigset_t toDefault = keyboardSignals.SignalsToDefault();
    posix_spawnattr_setsigdefault(&attributes, &toDefault);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    // -f: the fixed command lines need no file-name expansion, and
    // "*Sundral.exe" must reach the respawning program as written even in a
    // folder that holds Sundral.exe.
    std::string shell = shell_;
    std::string noGlob = "-f";
    std::string command = "-c";
    std::string lookUp = kFromCurrentFolderFirst;
    std::string line = commandLine;
    char* arguments[] = {shell.data(), noGlob.data(), command.data(), lookUp.data(), shell.data(), line.data(),
                         nullptr};

    pid_t child = 0;
    const int spawnError = posix_spawn(&child, shell_.c_str(), nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawnError != 0)
        return -1;

    int status = 0;
    while (waitpid(child, &status, 0) == -1) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

void SystemInterpreter::ClearConsole()
{
    // Only a terminal shows the sequence as a cleared screen; a file or a pipe
    // would keep it as stray bytes, and a dumb terminal would print it.
    if (!isatty(consoleFd_))
        return;
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0)
        return;
    // Home, erase the screen, then the scroll-back, as "cls" leaves nothing behind.
    console_ << "\x1b[H\x1b[2J\x1b[3J";
    console_.flush();
}

} // namespace corvath
