#pragma once

// The start that the readers of tagged files share: the input read whole,
// once, before anything is written (so that the output may replace it), then
// its tag tested.

#include "file_io.h"
#include "format_callbacks.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrava {

// The input's bytes when it can be read and begins with `tag`. Otherwise shows
// what is wrong, `notTagged` (the Part's text) for any other beginning, and
// gives nothing.
std::optional<FileBytes> ReadTaggedInput(const std::string& InPath, std::string_view tag, const char* notTagged,
                                         FormatCallbacks& callbacks);

} // namespace kestrava
