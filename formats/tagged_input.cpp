#include "tagged_input.h"

#include "byte_reader.h"

namespace kestrava {

std::optional<FileBytes> ReadTaggedInput(const std::string& InPath, std::string_view tag, const char* notTagged,
                                         FormatCallbacks& callbacks)
{
    auto input = ReadFileBytes(InPath);
    if (!input) {
        callbacks.ShowMessage(input.error());
        return std::nullopt;
    }
    if (!ByteReader(*input).tag_is(0, tag)) {
        callbacks.ShowMessage(notTagged);
        return std::nullopt;
    }
    return std::move(*input);
}

} // namespace kestrava
