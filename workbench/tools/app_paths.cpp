#include "tools/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace kestrava {
namespace {

std::string WithSeparator(QString folder)
{
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return QFile::encodeName(folder).toStdString();
}

} // namespace

const std::string& ApplicationFolder()
{
    static const std::string folder = WithSeparator(QCoreApplication::applicationDirPath());
    return folder;
}

const std::string& PaletteFolder()
{
    static const std::string folder = ApplicationFolder() + "pals" + QFile::encodeName(QDir::separator()).toStdString();
    return folder;
}

const std::string& PaletteTemplatePath()
{
    static const std::string path = ApplicationFolder() + "grey.pal";
    return path;
}

} // namespace kestrava
