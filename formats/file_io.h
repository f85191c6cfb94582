#pragma once

#include "result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrava {

// The whole file in one buffer, read with as few system calls as the size allows.
Result<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path);

// Reads at most `count` bytes from `offset` (fewer at the end of the file).
Result<std::vector<std::uint8_t>> ReadFileRange(const std::string& path, std::uint64_t offset, std::uint64_t count);

// Size of the file in bytes.
Result<std::uint64_t> FileSize(const std::string& path);

// Writes `bytes` under `path`, replacing any file there, so that the name only
// ever holds a whole file: the bytes go to a temporary file in the same folder,
// which is renamed over `path` once complete. On failure `path` is untouched.
Status WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

// `folder` + `name` when that file exists, matching the name without regard to
// letter case (also on case-sensitive file systems). `folder` ends in a separator.
std::optional<std::string> FindFileIgnoringCase(const std::string& folder, const std::string& name);

// Whether a file (not a folder) exists under exactly this path.
bool FileExists(const std::string& path);

} // namespace kestrava
