#pragma once

// Text that names a file, turned into the path the file system takes: for the
// formats library, for std::filesystem and back.

#include <QString>

#include <filesystem>
#include <string>

namespace kestrava {

// A path as the conversion routines take it (the file system's encoding).
std::string RoutinePath(const QString& path);

// `folder` in the platform's separators and ending in one, as a routine takes it.
std::string RoutineFolder(const QString& folder);

// A path for std::filesystem.
std::filesystem::path FileSystemPath(const QString& path);

// A name that std::filesystem gave back, as text.
QString FromFileSystemName(const std::filesystem::path& name);

} // namespace kestrava
