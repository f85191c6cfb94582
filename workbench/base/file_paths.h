#pragma once

// Text that names a file, turned into the path the file system takes: for the
// formats library, for std::filesystem and back.
//
// On POSIX a name is bytes, and not every name is valid UTF-8 (names in a code
// page, copied from elsewhere). Such a name still gets a text of its own that
// leads back to exactly its bytes: valid UTF-8 reads as its characters, and
// every byte that is not part of valid UTF-8 becomes the lone surrogate U+DC00
// plus the byte (U+DC80 to U+DCFF), which no valid name decodes to. Turning the
// text back gives the bytes again, so a listed name leads to its own file and
// two names never read as one text. ShownText is the form for the screen. On
// Windows names are UTF-16 already, and nothing is escaped.

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrava {

// A path as the conversion routines take it (the file system's encoding).
std::string RoutinePath(const QString& path);

// `folder` in the platform's separators and ending in one, as a routine takes it.
std::string RoutineFolder(const QString& folder);

// A path for std::filesystem.
std::filesystem::path FileSystemPath(const QString& path);

// A name that std::filesystem gave back, as text.
QString FromFileSystemName(const std::filesystem::path& name);

// Bytes the routines give back (a path, or a message that names one) as
// text, and text as such bytes: the file names in them kept byte for byte.
QString FromRoutineText(std::string_view bytes);
std::string RoutineText(const QString& text);

// The process's current folder with "/" separators, its name kept as above;
// empty when it has gone.
QString CurrentFolderPath();

// Whether `text[at]` is a byte of a name that is no valid UTF-8 (a lone
// U+DC80 to U+DCFF), and which byte.
bool IsEscapedByte(const QString& text, qsizetype at);
unsigned char EscapedByte(QChar escaped);

// `text` as the user sees it, in the form that the formats driver prints too
// (ShownName): each byte of a name that is no valid UTF-8 and each control
// written as "\xFF", "\x0A", and a "\" that "x" and two hex digits follow
// written as "\x5C", so that no two texts show alike; everything else as it is.
QString ShownText(const QString& text);

} // namespace kestrava
