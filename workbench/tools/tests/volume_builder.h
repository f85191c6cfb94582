#pragma once

// Volume archives for the extractor's tests and benchmarks, laid out field by
// field with our own little-endian writer.

#include "formats/tests/test_files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrava::testing {

struct VolumeMember {
    std::string name;            // as stored, without its NUL
    testfiles::ByteVector data;  // the member's bytes
    std::uint8_t compression = 0; // 0 = stored
};

// File header ("PVOL", directory offset); each member's data record (an
// 8-byte head that nothing reads, then its bytes); then the directory: names
// block (each name and a NUL; a pad byte when its size is odd) and the index
// of 17-byte entries (lead value, name offset, data offset, size, compression).
testfiles::ByteVector VolumeBytes(const std::vector<VolumeMember>& members);

} // namespace kestrava::testing
