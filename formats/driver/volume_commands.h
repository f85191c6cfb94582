#pragma once

#include <string>

namespace kestrava {

// vol-list VOL: one tab-separated line per directory entry, in index order,
// each name as ShownName shows it.
int RunVolList(const std::string& VolPath);
// vol-read VOL INDEX OUT: writes the bytes of entry INDEX (from 0) to OUT.
int RunVolRead(const std::string& VolPath, const std::string& Index, const std::string& OutPath);

} // namespace kestrava
