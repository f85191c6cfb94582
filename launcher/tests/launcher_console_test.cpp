/*
 * Tests LauncherConsole: output is held until the next read or Flush, and ReadWholeNumber is
 * checked against a table of inputs for its outcome, its value and the exact input it leaves
 * unread.
 */
#include "launcher_console.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

namespace corvath {
namespace {

// Collects what the reader left in the stream, so each case can check how far the read went.
std::string Unread(std::istream& in)
{
    in.clear();
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Nothing reaches out until ReadWholeNumber, so a prompt written before a read shows before the
// wait; output after the last read shows only at Flush.
TEST(LauncherConsole, KeepsOutputUntilTheNextRead)
{
    std::istringstream in("4\n");
    std::ostringstream out;
    LauncherConsole console(in, out, kUtf8Box);

    console.WriteLine("first");
    console.Write("prompt: ");
    EXPECT_EQ(out.str(), "");
    console.ReadWholeNumber();
    EXPECT_EQ(out.str(), "first\nprompt: ");

    console.WriteLine("last");
    EXPECT_EQ(out.str(), "first\nprompt: ");
    console.Flush();
    EXPECT_EQ(out.str(), "first\nprompt: last\n");
}

struct ReadCase {
    const char* name;
    const char* input;
    ReadOutcome outcome;
    int value;
    const char* unread;

    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ReadWholeNumber : public ::testing::TestWithParam<ReadCase> {};

// A read consumes only what forms the number and leaves the line end, trailing letters or a second
// number in the stream, except NotANumber, which drops the rest of its line.
TEST_P(ReadWholeNumber, ReadsAsTheConsoleStreamDoes)
{
    const ReadCase& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream out;
    LauncherConsole console(in, out, kUtf8Box);

    const NumberRead read = console.ReadWholeNumber();

    EXPECT_EQ(read.outcome, c.outcome);
    if (c.outcome == ReadOutcome::Number) {
        EXPECT_EQ(read.value, c.value);
    }
    EXPECT_EQ(Unread(in), c.unread);
}

// 2147483647 and -2147483648 are the int limits and fit, while 2147483648 is one too many.
// 4294967297 would be 1 after wrapping to 32 bits and is OutOfRange instead. Out of range still
// consumes every digit, so "x\n" stays after thirty digits. A lone sign at the end of input is
// EndOfInput, but a sign before a line end or a blank is NotANumber.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadWholeNumber,
    ::testing::Values(
        ReadCase{"Plain", "3\n", ReadOutcome::Number, 3, "\n"},
        ReadCase{"BlanksAndEmptyLinesSkipped", " \t\n\r\n  2\n", ReadOutcome::Number, 2, "\n"},
        ReadCase{"PlusSign", "+2\n", ReadOutcome::Number, 2, "\n"},
        ReadCase{"MinusSign", "-1\n", ReadOutcome::Number, -1, "\n"},
        ReadCase{"TrailingLettersStay", "2abc\n4\n", ReadOutcome::Number, 2, "abc\n4\n"},
        ReadCase{"SecondNumberOnTheLineStays", "5 3\n", ReadOutcome::Number, 5, " 3\n"},
        ReadCase{"DecimalDespiteLeadingZero", "010\n", ReadOutcome::Number, 10, "\n"},
        ReadCase{"HexPrefixIsNotANumberPart", "0x3\n", ReadOutcome::Number, 0, "x3\n"},
        ReadCase{"LargestValue", "2147483647\n", ReadOutcome::Number, 2147483647, "\n"},
        ReadCase{"SmallestValue", "-2147483648\n", ReadOutcome::Number, -2147483647 - 1, "\n"},
        ReadCase{"EndsAtEndOfInput", "4", ReadOutcome::Number, 4, ""},
        ReadCase{"TooLarge", "2147483648 1\n", ReadOutcome::OutOfRange, 0, " 1\n"},
        ReadCase{"TooSmall", "-2147483649\n", ReadOutcome::OutOfRange, 0, "\n"},
        ReadCase{"TooLargeEvenModulo32Bits", "4294967297\n", ReadOutcome::OutOfRange, 0, "\n"},
        ReadCase{"ManyDigits", "123456789012345678901234567890x\n", ReadOutcome::OutOfRange, 0, "x\n"},
        ReadCase{"LettersDropTheLine", "abc 2\n4\n", ReadOutcome::NotANumber, 0, "4\n"},
        ReadCase{"SignAloneDropsTheLine", "+\n4\n", ReadOutcome::NotANumber, 0, "4\n"},
        ReadCase{"SignThenBlankDropsTheLine", "- 3\n4\n", ReadOutcome::NotANumber, 0, "4\n"},
        ReadCase{"LettersUpToEndOfInput", "x", ReadOutcome::NotANumber, 0, ""},
        ReadCase{"Empty", "", ReadOutcome::EndOfInput, 0, ""},
        ReadCase{"OnlyBlanks", " \n\n", ReadOutcome::EndOfInput, 0, ""},
        ReadCase{"SignAtEndOfInput", "-", ReadOutcome::EndOfInput, 0, ""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvath
