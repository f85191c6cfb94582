#pragma once

#include <streambuf>

namespace corvath {

// Input taken a byte at a time, through `readByte(char&)`: true with the next
// byte, false at the end or on a failure. A buffered read would take from a
// pipe or a file the lines meant for the command that the launcher starts,
// which shares the input; a choice is a short line, so the bytes cost nothing.
template <class ReadByte>
class ByteInput final : public std::streambuf {
public:
    explicit ByteInput(ReadByte readByte) : readByte_(readByte) {}

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (!readByte_(byte_))
            return traits_type::eof();
        setg(&byte_, &byte_, &byte_ + 1);
        return traits_type::to_int_type(byte_);
    }

private:
    ReadByte readByte_;
    char byte_ = 0;
};

} // namespace corvath
