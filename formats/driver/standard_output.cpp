/*
 * Implements a stream buffer over descriptor 1 that keeps the first write error it meets. When
 * output is not a terminal, the put area spans buffer_ and is written out when it is full or
 * synced. On a terminal the put area stays empty, so characters arrive through overflow or xsputn.
 * These gather them in buffer_, counted by pending_, and write whenever a newline arrives. Drain
 * does the writing in both modes and empties the buffer.
 */
#include "standard_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace kestrava {

StandardOutput::StandardOutput() : lineByLine_(::isatty(STDOUT_FILENO) == 1)
{
    // On a terminal every character comes through overflow or xsputn, which see where a line ends.
    if (!lineByLine_)
        setp(buffer_, buffer_ + sizeof buffer_);
}

StandardOutput::int_type StandardOutput::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return Drain() ? traits_type::not_eof(c) : traits_type::eof();
    const char character = traits_type::to_char_type(c);
    if (lineByLine_)
        return xsputn(&character, 1) == 1 ? c : traits_type::eof();
    if (!Drain())
        return traits_type::eof();
    *pptr() = character;
    pbump(1);
    return c;
}

std::streamsize StandardOutput::xsputn(const char* text, std::streamsize count)
{
    if (!lineByLine_)
        return std::streambuf::xsputn(text, count);
    std::streamsize put = 0;
    while (put < count) {
        // A line longer than the buffer is written in pieces before its newline arrives.
        if (pending_ == sizeof buffer_ && !Drain())
            return put;
        const auto room = std::size_t(std::min<std::streamsize>(std::streamsize(sizeof buffer_ - pending_), count - put));
        std::memcpy(buffer_ + pending_, text + put, room);
        pending_ += room;
        const bool lineEnds = std::memchr(text + put, '\n', room) != nullptr;
        put += std::streamsize(room);
        if (lineEnds && !Drain())
            return put;
    }
    return put;
}

int StandardOutput::sync()
{
    return Drain() ? 0 : -1;
}

bool StandardOutput::Drain()
{
    const char* const end = lineByLine_ ? buffer_ + pending_ : pptr();
    // EINTR is retried; any other error stops all writing, and the error is kept.
    for (const char* from = buffer_; from < end && error_ == 0;) {
        const ssize_t wrote = ::write(STDOUT_FILENO, from, std::size_t(end - from));
        if (wrote < 0 && errno != EINTR)
            error_ = errno;
        else if (wrote > 0)
            from += wrote;
    }
    // The count is cleared even after a failure, so the unwritten bytes are dropped.
    pending_ = 0;
    if (!lineByLine_)
        setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
}

} // namespace kestrava
