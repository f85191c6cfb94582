/*
 * Replaces the global operator new so that, while a MemoryShortage lives, each allocation on its
 * thread first asks the stored predicate. The first true answer disarms the predicate, marks it as
 * met and throws std::bad_alloc. The asking flag keeps the predicate's own allocations from being
 * checked.
 */
#include "memory_shortage.h"

#include <cstdlib>
#include <new>

namespace {

thread_local const std::function<bool()>* failWhen = nullptr;
thread_local bool asking = false; // `when` runs, and its own allocations are not asked about
thread_local bool met = false;

} // namespace

void* operator new(std::size_t size)
{
    if (failWhen != nullptr && !asking) {
        asking = true;
        const bool fail = (*failWhen)();
        asking = false;
        if (fail) {
            failWhen = nullptr;
            met = true;
            throw std::bad_alloc();
        }
    }
    // A zero-byte request still gets one byte, so a successful call returns a non-null pointer.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace testfiles {

MemoryShortage::MemoryShortage(std::function<bool()> when) : when_(std::move(when))
{
    met = false;
    failWhen = &when_;
}

MemoryShortage::~MemoryShortage()
{
    failWhen = nullptr;
}

bool MemoryShortage::Met() const
{
    return met;
}

} // namespace testfiles
