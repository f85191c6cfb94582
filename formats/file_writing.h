#pragma once

// Writing a file whole, so that its name only ever holds a complete file.

#include "file_reading.h"
#include "result.h"

#include <optional>
#include <span>
#include <string>

namespace kestrava {

// The failure that names the output `path` and says there is not enough memory for it.
Failure NotEnoughMemoryToWrite(const std::string& path);

// WithinMemory for the steps that make the output `path`, callbacks among
// them: memory that runs out there is the output's shortage, not the input's.
template <class Write>
auto WithinMemoryToWrite(const std::string& path, const Write& write) -> decltype(write())
{
    return WithinMemory(path, write, NotEnoughMemoryToWrite);
}

// Writes `bytes` under `path`, replacing any file there, so that the name only
// ever holds a whole file: the bytes go to a file of no name in the same folder
// (where the file system allows, else of a temporary name), which takes the
// place of `path` once complete. On failure `path` is untouched, and a
// temporary that cannot be deleted is named in the message. A killed process
// leaves no unnamed file behind, and one stopped by SIGINT, SIGTERM, SIGHUP or
// SIGQUIT no temporary either.
// A file that is replaced keeps its permissions, set-id bits included, its
// access list and extended attributes (as CopyFileAttributes tells) and,
// where the system allows, its owner and group; when `path` is a symbolic
// link, the file it leads to is replaced and the link stays. What
// WhyNotReplaceable() names is refused, and stays as it was.
Status WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                          const FileBytes* source = nullptr);

// The same for a file made of `pieces`, written one after another in one
// gathered write, so that parts of a file already in memory (the rows of an
// image) need not be copied into one buffer first. When the pieces come from
// `source`, the file takes its place only while `source` is Whole(), and
// otherwise the failure is source's.
Status WriteFileReplacing(const std::string& path, std::span<const ByteSpan> pieces,
                          const FileBytes* source = nullptr);

// Writes `bytes` as the new file `path` only while no file has that name:
// true once it is there; false, with nothing written, when a file has the
// name by the time the new one would take it (one that another program made
// since the caller looked). Otherwise as WriteFileReplacing.
Result<bool> WriteFileIfAbsent(const std::string& path, std::span<const std::uint8_t> bytes,
                               const FileBytes* source = nullptr);

// For tests: the moments of a replacement at which a stop by a signal must
// leave the old file or the new one, and nothing else: while the bytes are
// written, and once the new file has its temporary name.
enum class ReplacementMoment { Writing, Named };
extern void (*replacementMomentHook)(ReplacementMoment);

// Why writing `path` would not replace what is there, after following the
// links there as writing does. A link is followed only where the system would
// follow it: another user's link in a world-writable folder with the sticky bit
// (such as /tmp) is not, while the system protects such folders
// (fs.protected_symlinks, as on most systems), unless the folder is that user's.
// A link that the system resolves by itself, whose text is no path
// (/proc/self/fd/1, which /dev/stdout leads to: "pipe:[N]", "/x/out (deleted)"),
// is judged by what it leads to, and no file is made under its text. Such a
// link to a descriptor by which the program holds an input (IsHeldInput) is
// refused: it leads there only because the program opened that input.
enum class ReplaceRefusal {
    Folder,            // a folder of that name is in the way
    NotAnOrdinaryFile, // a device, a named pipe, a socket
    ReadOnly,          // no write permission at all, or none that lets this user write it
    LinkNotFollowed,   // a link that the system would not follow for this user
    NoNameOfItsOwn,    // through a link such as /dev/stdout, a file that was deleted
    IsItsInput,        // through /dev/fd/N or the like, the input that the program holds by N
};

// Nothing when the file there may be replaced, or when nothing is there (a new
// file is made, in the folder the last link leads to), or when the path cannot
// be looked at (the write then tells what it met).
std::optional<ReplaceRefusal> WhyNotReplaceable(const std::string& path);

// The reason in WriteFileReplacing's words, for "Cannot write "path": reason.":
// the folder's "a folder of that name is in the way", "it is not an ordinary
// file", "the file is read-only", or the one for a link not followed or for a
// deleted file, or "it leads to the file that it is made from".
std::string ReplaceRefusalReason(ReplaceRefusal refusal);

// Whether both paths name one existing file (the same device and inode), also
// by other names or through symbolic links.
bool SameFile(const std::string& first, const std::string& second);

} // namespace kestrava
