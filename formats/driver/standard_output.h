#pragma once

#include <cstddef>
#include <streambuf>

namespace kestrava {

// The driver's standard output: written through a buffer of its own, so that
// a write that fails (a full disk, a closed reader) is known with its reason.
// Into a file or a pipe the buffer fills before it is written, for speed; on
// a terminal each line is written as soon as it ends, so that a trace shows
// what a routine does while it does it and a killed driver loses no line.
class StandardOutput : public std::streambuf {
public:
    StandardOutput();
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // 0, or the errno value of the first write that failed; what came after it is dropped.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    bool Drain();

    char buffer_[64 * 1024];
    const bool lineByLine_;
    std::size_t pending_ = 0; // line by line: what the buffer holds, the stream's put area being unused
    int error_ = 0;
};

} // namespace kestrava
