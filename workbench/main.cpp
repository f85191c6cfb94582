#include "command_line.h"
#include "module1.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    using namespace kestrava;
    // A file-size limit then fails the write (EFBIG), which is told, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Without a display Qt would end the program before it could answer
    // "--help" or say what is missing, so the command line is read without it.
    if (DisplayMissing(argc, argv)) {
        const QCoreApplication app(argc, argv);
        if (const std::optional<int> status = AnswerCommandLine(QCoreApplication::arguments()))
            return *status;
        std::fputs(NoDisplayLine, stderr);
        return 1;
    }
    return RunWorkbench(argc, argv, {}, [] { return AnswerCommandLine(QCoreApplication::arguments()); });
}
