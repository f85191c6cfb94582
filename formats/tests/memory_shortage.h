#pragma once

// Memory that runs out at a chosen moment, for the tests of what the routines
// tell then: the test program's allocations go through an operator new of its
// own, which fails once where asked.

#include <functional>

namespace testfiles {

// While it lives, the first allocation for which `when` is true throws
// std::bad_alloc, and the others succeed. `when` must not allocate.
class MemoryShortage {
public:
    explicit MemoryShortage(std::function<bool()> when);
    ~MemoryShortage();
    MemoryShortage(const MemoryShortage&) = delete;
    MemoryShortage& operator=(const MemoryShortage&) = delete;

    // Whether the allocation has failed.
    bool Met() const;

private:
    std::function<bool()> when_;
};

} // namespace testfiles
