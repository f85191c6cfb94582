#include "tagged_input.h"

#include "byte_reader.h"

namespace kestrava {

Result<FileBytes> ReadTaggedInput(const std::string& InPath, std::string_view tag, const char* notTagged)
{
    auto input = ReadFileBytes(InPath);
    if (!input)
        return input;
    if (!ByteReader(*input).tag_is(0, tag))
        return Failure{notTagged};
    return input;
}

} // namespace kestrava
