#pragma once

#include <cstdint>
#include <string>

namespace kestrava {

// What a window supplies to a conversion: progress, the world-palette choice,
// messages and the replace question. A routine uses it only during the call.
class FormatCallbacks {
public:
    virtual ~FormatCallbacks() = default;

    virtual void ResetRowProgress() = 0;
    virtual void ReportRowProgress(std::int32_t RowsDone, std::int32_t RowsTotal) = 0;
    virtual void ResetEntryProgress() = 0;
    virtual void ReportEntryProgress(std::int32_t EntriesDone, std::int32_t EntriesTotal) = 0;
    // Returns the base name of the chosen world palette's file.
    virtual std::string ChooseWorldPalette() = 0;
    virtual void ShowMessage(const std::string& Text) = 0;
    // True for Yes.
    virtual bool ConfirmReplace(const std::string& Prompt) = 0;
};

} // namespace kestrava
