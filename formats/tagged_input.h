#pragma once

// The start that the readers of tagged files share: the input read whole,
// once, before anything is written (so that the output may replace it), then
// its tag tested; and the end they share: a failure shown as it is returned.

#include "file_io.h"
#include "format_callbacks.h"
#include "result.h"

#include <string>
#include <string_view>

namespace kestrava {

// The input's bytes when it can be read and begins with `tag`; for any other
// beginning, the failure `notTagged`, the text the user knows for that format.
Result<FileBytes> ReadTaggedInput(const std::string& InPath, std::string_view tag, const char* notTagged);

// Shows a failure's message through the callbacks and hands the result on.
template <class T>
Result<T> Shown(Result<T> result, FormatCallbacks& callbacks)
{
    if (!result)
        callbacks.ShowMessage(result.error());
    return result;
}

} // namespace kestrava
