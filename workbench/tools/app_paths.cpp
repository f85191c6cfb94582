#include "tools/app_paths.h"

#include "base/file_paths.h"

#include <QCoreApplication>

namespace kestrava {

const std::string& ApplicationFolder()
{
    static const std::string folder = RoutineFolder(QCoreApplication::applicationDirPath());
    return folder;
}

const std::string& PaletteFolder()
{
    static const std::string folder = RoutineFolder(QString::fromStdString(ApplicationFolder()) + "pals");
    return folder;
}

const std::string& PaletteTemplatePath()
{
    static const std::string path = ApplicationFolder() + "grey.pal";
    return path;
}

} // namespace kestrava
