/*
 * Reads the whole input and refuses it with the caller's message unless its first four bytes are
 * the given tag; a failed read is returned as it came.
 */
#include "tagged_input.h"

#include "byte_reader.h"
#include "messages.h"

namespace kestrava {

Result<FileBytes> ReadTaggedInput(const std::string& InPath, std::string_view tag, const char* notTagged)
{
    auto input = ReadFileBytes(InPath);
    if (!input)
        return input;
    if (!ByteReader(*input).tag_is(0, tag))
        return CheckedAgainst(*input, Result<FileBytes>(Failure{notTagged}));
    return input;
}

Failure StoppedAfterForWantOfMemory(const std::string& path)
{
    return Failure{messages::StoppedAfterForWantOfMemory(path), FailureKind::CannotWrite};
}

} // namespace kestrava
