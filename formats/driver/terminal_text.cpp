/*
 * Makes byte strings fit for printing on a terminal, and gives standard output a buffer that
 * remembers the first failed write. TerminalText walks the text once: ASCII bytes are copied
 * unless they are controls or a backslash that would read as an escape, and bytes from 0x80 are
 * measured by Utf8Length so that whole valid characters are copied. StandardOutput collects output
 * in its fixed buffer, and both overflow and sync empty it through Drain.
 */
#include "terminal_text.h"

#include <cerrno>

#include <unistd.h>

namespace kestrava {

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool InRange(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

// The length of the valid UTF-8 character that starts at `at` (2 to 4), or 0
// when none does there: no overlong forms, surrogates or code points past U+10FFFF.
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    // Past the end this gives 0, which no continuation range accepts, so a character cut short by
    // the end of the text gets length 0.
    auto byte = [&](std::size_t k) { return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0; };
    const unsigned char lead = byte(0);
    auto continued = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (!InRange(byte(k), 0x80, 0xBF))
                return false;
        return true;
    };
    if (InRange(lead, 0xC2, 0xDF))
        return continued(1, 2) ? 2 : 0;
    if (InRange(lead, 0xE0, 0xEF)) {
        // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
        // be a surrogate (ED A0 80 is U+D800 and gets 0).
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return InRange(byte(1), low, high) && continued(2, 3) ? 3 : 0;
    }
    if (InRange(lead, 0xF0, 0xF4)) {
        // After F0 the second byte must be 90 or more, so the form is not overlong; after F4 it
        // must be 8F or less, which keeps code points at or below U+10FFFF.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return InRange(byte(1), low, high) && continued(2, 4) ? 4 : 0;
    }
    return 0;
}

} // namespace

std::string TerminalText(std::string_view text)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    auto escape = [&](unsigned char byte) {
        // Byte 0x0A gives Digits[0] and Digits[10], which is "\x0a".
        shown += {'\\', 'x', Digits[byte >> 4], Digits[byte & 15]};
    };
    for (std::size_t k = 0; k < text.size();) {
        const auto byte = static_cast<unsigned char>(text[k]);
        if (byte < 0x80) {
            const bool control = byte < 0x20 || byte == 0x7F;
            // A folder separator stands for itself, unless what follows it would read as an escape.
            const bool ambiguous = byte == '\\' && k + 3 < text.size() && text[k + 1] == 'x' &&
                                   IsHexDigit(text[k + 2]) && IsHexDigit(text[k + 3]);
            if (control || ambiguous)
                escape(byte);
            else
                shown += text[k];
            ++k;
            continue;
        }
        const std::size_t length = Utf8Length(text, k);
        // C2 followed by 80 to 9F encodes U+0080 to U+009F; a length of 2 ensures that text[k + 1]
        // exists.
        const bool c1Control = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[k + 1]) <= 0x9F;
        if (length == 0) {
            // A byte of no character: a C1 control to a terminal that takes them.
            if (byte <= 0x9F)
                escape(byte);
            else
                shown += text[k];
            ++k;
        } else if (c1Control) {
            escape(byte);
            escape(static_cast<unsigned char>(text[k + 1]));
            k += 2;
        } else {
            shown.append(text, k, length);
            k += length;
        }
    }
    return shown;
}

StandardOutput::StandardOutput()
{
    setp(buffer_, buffer_ + sizeof buffer_);
}

StandardOutput::int_type StandardOutput::overflow(int_type c)
{
    // Overflow is reached with the buffer full, so it is emptied first and only then is c stored
    // in the fresh buffer.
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
    // A result of -1 makes the stream's flush fail, which is how RunVolList's check of std::cout
    // learns of the error.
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
    // This runs even after a failure; because later drains write nothing once error_ is set, what
    // follows is dropped.
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
}

} // namespace kestrava
