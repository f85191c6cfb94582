#pragma once

#include <string>

namespace kestrava {

// Gives the new file open as `fd`, which is about to take the place of the
// file at `replaced`, that file's access list and its other extended
// attributes, as far as this user may set them: what the file system or a
// name refuses (security.* and trusted.* for most users) is left out without
// a word. When the replaced file had no access list, one that the new file
// inherited from its folder's default goes, so that no one may open the new
// file who could not open the old one. Attributes that belong to the old bytes
// rather than to the file (file capabilities, integrity hashes) are not copied.
//
// Call it while the new file is still the owner's to write, before its
// permissions are set: an access list rewrites the permission bits, and the
// permissions set afterwards rewrite the list's mask to match.
void CopyFileAttributes(const std::string& replaced, int fd);

} // namespace kestrava
