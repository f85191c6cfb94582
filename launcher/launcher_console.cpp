/*
 * Collects written text in a pending string that reaches the output only on Flush, which every
 * read calls first, so a prompt shows before input is awaited. Numbers are read with peek and get,
 * one character at a time, so whatever cannot continue the number stays in the stream for the next
 * read or for a started command.
 */
#include "launcher_console.h"

#include <cstdint>
#include <limits>

namespace corvath {

namespace {

// The "C" locale's white space, whatever locale the process runs in.
bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

} // namespace

LauncherConsole::LauncherConsole(std::istream& in, std::ostream& out, const BoxCharacters& box)
    : in_(in), out_(out), box_(box)
{
}

void LauncherConsole::Write(std::string_view text)
{
    pending_.append(text);
}

void LauncherConsole::WriteLine(std::string_view text)
{
    pending_.append(text);
    pending_.push_back('\n');
}

void LauncherConsole::Flush()
{
    if (!pending_.empty()) {
        out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
        pending_.clear();
    }
    out_.flush();
}

NumberRead LauncherConsole::ReadWholeNumber()
{
    Flush();
    constexpr int kEnd = std::char_traits<char>::eof();

    int c = in_.peek();
    while (c != kEnd && IsBlank(c)) {
        in_.get();
        c = in_.peek();
    }
    if (c == kEnd)
        return {ReadOutcome::EndOfInput, 0};

    bool negative = false;
    // A sign followed by the end of input counts as the end of input, not as a bad choice.
    if (c == '+' || c == '-') {
        negative = c == '-';
        in_.get();
        c = in_.peek();
        if (c == kEnd)
            return {ReadOutcome::EndOfInput, 0};
    }
    if (!IsDigit(c)) {
        // The stream's flags are cleared first, since ignore does nothing on a stream in a failed
        // state.
        in_.clear();
        DropRestOfLine();
        return {ReadOutcome::NotANumber, 0};
    }

    // The magnitude of the most negative value is the largest one that can fit.
    constexpr std::int64_t kLimit = -static_cast<std::int64_t>(std::numeric_limits<int>::min());
    std::int64_t magnitude = 0;
    bool tooLarge = false;
    while (c != kEnd && IsDigit(c)) {
        in_.get();
        // Once the magnitude passes kLimit (2147483648), further digits are consumed but not
        // added, so the 64-bit sum cannot overflow however long the digits run.
        if (!tooLarge) {
            magnitude = magnitude * 10 + (c - '0');
            tooLarge = magnitude > kLimit;
        }
        c = in_.peek();
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // "-2147483648" reaches exactly kLimit and fits; "2147483648" gives the same magnitude but
    // exceeds the largest int, so it is OutOfRange.
    if (tooLarge || value > std::numeric_limits<int>::max())
        return {ReadOutcome::OutOfRange, 0};
    return {ReadOutcome::Number, static_cast<int>(value)};
}

void LauncherConsole::HandOverInput()
{
    // At the end of the input there is no line left to drop.
    if (!in_.eof())
        DropRestOfLine();
}

void LauncherConsole::DropRestOfLine()
{
    in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

} // namespace corvath
