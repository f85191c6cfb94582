#include "standard_output.h"

#include <cerrno>

#include <unistd.h>

namespace kestrava {

StandardOutput::StandardOutput()
{
    setp(buffer_, buffer_ + sizeof buffer_);
}

StandardOutput::int_type StandardOutput::overflow(int_type c)
{
    if (!Drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StandardOutput::sync()
{
    return Drain() ? 0 : -1;
}

bool StandardOutput::Drain()
{
    for (const char* from = pbase(); from < pptr() && error_ == 0;) {
        const ssize_t wrote = ::write(STDOUT_FILENO, from, std::size_t(pptr() - from));
        if (wrote < 0 && errno != EINTR)
            error_ = errno;
        else if (wrote > 0)
            from += wrote;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
}

} // namespace kestrava
