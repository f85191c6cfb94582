#include "tools/app_paths.h"

#include "base/file_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace kestrava {
namespace {

#ifndef _WIN32
// The program's own path as the system names it. Qt's text of it loses the
// bytes of a folder whose name is no valid UTF-8.
std::string ProgramPath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && program.is_absolute())
        return program.native();
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}
#endif

} // namespace

const std::string& ApplicationFolder()
{
#ifdef _WIN32
    static const std::string folder = RoutineFolder(QCoreApplication::applicationDirPath());
#else
    static const std::string folder = ApplicationFolderOf(ProgramPath());
#endif
    return folder;
}

std::string ApplicationFolderOf(const std::string& ExePath)
{
    const QString program = QDir::fromNativeSeparators(FromRoutineText(ExePath));
    const qsizetype last = program.lastIndexOf(QLatin1Char('/'));
    return RoutineFolder(last < 0 ? QStringLiteral(".") : program.left(last));
}

const std::string& PaletteFolder()
{
    static const std::string folder = RoutineFolder(FromRoutineText(ApplicationFolder()) + QStringLiteral("pals"));
    return folder;
}

const std::string& PaletteTemplatePath()
{
    static const std::string path = ApplicationFolder() + "grey.pal";
    return path;
}

} // namespace kestrava
