#include "shown_name.h"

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

// The length of the valid UTF-8 character of two to four bytes that starts at
// `at`, or 0 when none does there: no overlong forms, surrogates or code
// points past U+10FFFF.
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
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
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return InRange(byte(1), low, high) && continued(2, 3) ? 3 : 0;
    }
    if (InRange(lead, 0xF0, 0xF4)) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return InRange(byte(1), low, high) && continued(2, 4) ? 4 : 0;
    }
    return 0;
}

} // namespace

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
            const bool readsAsEscape = byte == '\\' && k + 3 < bytes.size() && bytes[k + 1] == 'x' &&
                                       IsHexDigit(bytes[k + 2]) && IsHexDigit(bytes[k + 3]);
            if (control || readsAsEscape)
                escape(byte);
            else
                shown += bytes[k];
            ++k;
            continue;
        }
        const std::size_t length = Utf8Length(bytes, k);
        if (length == 0) {
            // Only this byte: the next one may begin a valid character.
            escape(byte);
            ++k;
        } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[k + 1]) <= 0x9F) {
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
