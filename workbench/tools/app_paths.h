#pragma once

#include <string>

namespace kestrava {

// The folder of the running executable, ending in the path separator.
const std::string& ApplicationFolder();
// The folder of the program at `ExePath` (a full path as the routines take
// it), ending in the path separator; every byte of its name kept.
std::string ApplicationFolderOf(const std::string& ExePath);
// Where the palettes are read: the application folder, "pals" and a separator.
const std::string& PaletteFolder();
// The template palette "grey.pal" in the application folder itself.
const std::string& PaletteTemplatePath();

} // namespace kestrava
