#pragma once

// The start that the readers of tagged files share: the input read whole,
// once, before anything is written (so that the output may replace it), then
// its tag tested; and the end they share: a failure shown as it is returned.

#include "file_io.h"
#include "format_callbacks.h"
#include "result.h"

#include <new>
#include <string>
#include <string_view>

namespace kestrava {

// The input's bytes when it can be read and begins with `tag`; for any other
// beginning, the failure `notTagged`, the text the user knows for that format.
Result<FileBytes> ReadTaggedInput(const std::string& InPath, std::string_view tag, const char* notTagged);

// A routine's result from bytes of `input`: when the input became shorter
// while it was read, the failure is that, not what the missing bytes seemed to say.
template <class T>
Result<T> CheckedAgainst(const FileBytes& input, Result<T> result)
{
    if (!result)
        if (auto whole = input.Whole(); !whole)
            return whole.failure();
    return result;
}

// The steps that come after the output `path` is in place, up to the next
// output's own: memory that runs out there stops the routine with a message
// that says so and names that file as it is on disk, but does not deny it.
Failure StoppedAfterForWantOfMemory(const std::string& path);
template <class Step>
auto WithinMemoryAfter(const std::string& path, const Step& step) -> decltype(step())
{
    return WithinMemory(path, step, StoppedAfterForWantOfMemory);
}

// Shows the text that `message` makes through the callbacks. Memory that runs
// out on the way, in the text or in the callback, leaves nothing to tell it
// with: the routine still ends with what it did, and no exception leaves it.
template <class Message>
void TellWithinMemory(FormatCallbacks& callbacks, const Message& message)
{
    try {
        callbacks.ShowMessage(message());
    } catch (const std::bad_alloc&) {
    }
}

// Shows a failure's message through the callbacks and hands the result on.
template <class T>
Result<T> Shown(Result<T> result, FormatCallbacks& callbacks)
{
    if (!result)
        TellWithinMemory(callbacks, [&]() -> const std::string& { return result.error(); });
    return result;
}

} // namespace kestrava
