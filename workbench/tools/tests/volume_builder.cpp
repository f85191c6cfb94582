#include "tools/tests/volume_builder.h"

namespace kestrava::testing {

testfiles::ByteVector VolumeBytes(const std::vector<VolumeMember>& members)
{
    testfiles::Bytes file;
    file.tag("PVOL").i32(0); // the directory offset, set once known
    std::vector<std::int32_t> dataOffsets;
    for (const VolumeMember& member : members) {
        dataOffsets.push_back(std::int32_t(file.v.size()));
        file.tag("VBLK").i32(std::int32_t(member.data.size())).raw(member.data);
    }
    const auto directory = std::uint32_t(file.v.size());
    for (int i = 0; i < 4; ++i)
        file.v[std::size_t(4 + i)] = std::uint8_t(directory >> (8 * i));

    std::string names;
    std::vector<std::int32_t> nameOffsets;
    for (const VolumeMember& member : members) {
        nameOffsets.push_back(std::int32_t(names.size()));
        names += member.name;
        names += '\0';
    }
    file.tag("vols").i32(std::int32_t(names.size())).tag(names);
    if (names.size() % 2 == 1)
        file.u8(0);
    file.tag("voli").i32(std::int32_t(17 * members.size()));
    for (std::size_t k = 0; k < members.size(); ++k) {
        file.i32(0)
            .i32(nameOffsets[k])
            .i32(dataOffsets[k])
            .i32(std::int32_t(members[k].data.size()))
            .u8(members[k].compression);
    }
    return std::move(file.v);
}

} // namespace kestrava::testing
