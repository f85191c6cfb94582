#pragma once

#include <streambuf>

namespace kestrava {

// The driver's standard output: written through a buffer of its own, so that
// a write that fails (a full disk, a closed reader) is known with its reason.
class StandardOutput : public std::streambuf {
public:
    StandardOutput();
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // 0, or the errno value of the first write that failed; what came after it is dropped.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    char buffer_[64 * 1024];
    int error_ = 0;
};

} // namespace kestrava
