#include "shown_name.h"
#include "shown_name_cases.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace kestrava;
using namespace testfiles;

namespace {

TEST(ShownName, ShowsEachNameInTheOneForm)
{
    for (const auto& c : ShownNameCases)
        EXPECT_EQ(ShownName(c.bytes), c.shown) << c.label;
}

bool IsAscii(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Over every name of one and two bytes: no two are shown alike, no control
// byte is shown, and only a valid character that is no C1 control is shown
// as it is; everything else is shown in ASCII.
TEST(ShownName, NoTwoShortNamesReadAlike)
{
    std::set<std::string> seen;
    auto check = [&](const std::string& name, bool validCharacter) {
        const std::string shown = ShownName(name);
        EXPECT_TRUE(seen.insert(shown).second) << shown;
        for (char c : shown)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << shown;
        if (validCharacter)
            EXPECT_EQ(shown, name);
        else
            EXPECT_TRUE(IsAscii(shown)) << shown;
    };
    for (int first = 0; first < 256; ++first) {
        check(std::string(1, char(first)), false);
        for (int second = 0; second < 256; ++second) {
            // A character of two bytes from U+00A0 (U+0080 to U+009F are the C1 controls).
            const bool valid = (first == 0xC2 && second >= 0xA0 && second <= 0xBF) ||
                               (first >= 0xC3 && first <= 0xDF && second >= 0x80 && second <= 0xBF);
            check(std::string{char(first), char(second)}, valid);
        }
    }
}

} // namespace
