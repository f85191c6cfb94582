#pragma once

// Volume archives for the extractor's tests and benchmarks, laid out by the
// shared builder of the format tests from members given as the window lists them.

#include "formats/tests/test_files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrava::testing {

struct VolumeMember {
    std::string name;             // as stored; its NUL is added
    testfiles::ByteVector data;   // the member's bytes
    std::uint8_t compression = 0; // 0 = stored
};

testfiles::ByteVector VolumeBytes(const std::vector<VolumeMember>& members);

} // namespace kestrava::testing
