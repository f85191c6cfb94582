/*
 * Turns raw name bytes into printable text one character at a time. ASCII bytes are kept or
 * escaped on their own. Any byte from 0x80 up goes to ValidUtf8Sequence, whose result decides
 * whether one byte is escaped, a C1 control's two bytes are escaped, or the whole character is
 * copied. Each escape is "\x" and two upper-case hex digits.
 */
#include "shown_name.h"

namespace kestrava {

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsContinuation(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

} // namespace

int ValidUtf8Sequence(std::string_view bytes, std::size_t at, char32_t& code)
{
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The caller must pass an at below bytes.size(), since the lead byte is read before any length
    // check.
    const unsigned char lead = byte(at);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // The lead byte fixes the length and the range the second byte must fall in; E0 9F is refused
    // as overlong, because E0 A0 80, U+0800, is the smallest three-byte form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;  // overlong below
        else if (lead == 0xED)
            high = 0x9F; // U+D800 to U+DFFF above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;  // overlong below
        else if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF above
    } else {
        return 0;
    }
    // Checked before the second byte is read, so a character cut off by the end gives 0.
    if (bytes.size() - at < std::size_t(length))
        return 0;
    const unsigned char second = byte(at + 1);
    if (second < low || second > high)
        return 0;
    code = (code << 6) | (second & 0x3F);
    for (int i = 2; i < length; ++i) {
        const unsigned char next = byte(at + std::size_t(i));
        if (!IsContinuation(next))
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    return length;
}

std::string ShownName(std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(bytes.size());
    auto escape = [&](unsigned char byte) {
        shown += {'\\', 'x', Digits[byte >> 4], Digits[byte & 15]};
    };
    for (std::size_t k = 0; k < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[k]);
        if (byte < 0x80) {
            const bool control = byte < 0x20 || byte == 0x7F;
            // k + 3 < size keeps the three look-ahead reads in range; "\x41" in a name is shown as
            // "\x5Cx41".
            const bool readsAsEscape = byte == '\\' && k + 3 < bytes.size() && bytes[k + 1] == 'x' &&
                                       IsHexDigit(bytes[k + 2]) && IsHexDigit(bytes[k + 3]);
            if (control || readsAsEscape)
                escape(byte);
            else
                shown += bytes[k];
            ++k;
            continue;
        }
        char32_t code = 0;
        const auto length = std::size_t(ValidUtf8Sequence(bytes, k, code));
        if (length == 0) {
            // Only this byte: the next one may begin a valid character.
            escape(byte);
            ++k;
        } else if (code <= 0x9F) {
            // A C1 control, which a terminal would act on.
            escape(byte);
            escape(static_cast<unsigned char>(bytes[k + 1]));
            k += 2;
        } else {
            shown.append(bytes, k, length);
            k += length;
        }
    }
    return shown;
}

} // namespace kestrava
