// Extended attributes through the system's calls, without the acl library:
// an access list is the attribute system.posix_acl_access, copied as bytes.
#include "file_attributes.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <sys/xattr.h>

namespace kestrava {

namespace {

constexpr const char* AccessList = "system.posix_acl_access";

// File capabilities act like set-id bits, and were granted to the program
// that the old bytes were: the system drops them whenever a file is written,
// and so does a replacement. Integrity hashes and signatures would only
// describe the old bytes.
bool BelongsToTheOldBytes(std::string_view name)
{
    return name == "security.capability" || name == "security.ima" || name == "security.evm";
}

// The whole of what `get` gives into `into` (the names or a value, of any
// size): asked for its size first, and again while it grows in between.
// False when there is nothing, or it cannot be read.
template <class Get>
bool ReadWhole(const Get& get, std::vector<char>& into)
{
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return false;
        into.resize(std::size_t(size));
        if (size == 0)
            return true;
        const ssize_t got = get(into.data(), into.size());
        if (got >= 0) {
            into.resize(std::size_t(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

} // namespace

void CopyFileAttributes(const std::string& replaced, int fd)
{
    // The file itself: it is what a chain of links led to, and a link put
    // there since is not followed.
    const char* path = replaced.c_str();
    std::vector<char> names;
    if (!ReadWhole([path](char* list, std::size_t size) { return ::llistxattr(path, list, size); }, names))
        names.clear();

    bool hadAccessList = false;
    std::vector<char> accessList;
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        const std::size_t length = ::strnlen(name, names.size() - at);
        at += length + 1;
        if (length == 0 || BelongsToTheOldBytes({name, length}))
            continue;
        std::vector<char>& into = std::strcmp(name, AccessList) == 0 ? accessList : value;
        if (!ReadWhole([path, name](char* bytes, std::size_t size) { return ::lgetxattr(path, name, bytes, size); },
                       into))
            continue;
        if (&into == &accessList) {
            hadAccessList = true;
            continue; // last: it may take away the owner's right to write the rest
        }
        // A name that this file system or this user may not set stays behind.
        ::fsetxattr(fd, name, value.data(), value.size(), 0);
    }
    // Without the old list, none inherited from the folder stays either.
    if (!hadAccessList || ::fsetxattr(fd, AccessList, accessList.data(), accessList.size(), 0) != 0)
        ::fremovexattr(fd, AccessList);
}

} // namespace kestrava
