#include "base/file_paths.h"

#include <QDir>
#include <QFile>

namespace kestrava {

std::string RoutinePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

std::string RoutineFolder(const QString& folder)
{
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return RoutinePath(native);
}

std::filesystem::path FileSystemPath(const QString& path)
{
#ifdef _WIN32
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(RoutinePath(path));
#endif
}

QString FromFileSystemName(const std::filesystem::path& name)
{
#ifdef _WIN32
    return QString::fromStdWString(name.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(name.native()));
#endif
}

} // namespace kestrava
