/*
 * Turns the tests' VolumeMember list into volume archive bytes through the format tests' VolBytes
 * builder, copying each member's data and compression and ending its name with a NUL.
 */
#include "tools/tests/volume_builder.h"

namespace kestrava::testing {

testfiles::ByteVector VolumeBytes(const std::vector<VolumeMember>& members)
{
    std::vector<testfiles::VolMember> laid;
    laid.reserve(members.size());
    for (const VolumeMember& member : members) {
        testfiles::VolMember entry;
        // The stored name range carries its terminator, so a member named "a" gives the two bytes
        // 'a' and 0.
        entry.nameRange = member.name + '\0';
        entry.data.assign(member.data.begin(), member.data.end());
        entry.compression = member.compression;
        laid.push_back(std::move(entry));
    }
    return testfiles::VolBytes(laid).bytes;
}

} // namespace kestrava::testing
