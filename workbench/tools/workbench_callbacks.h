#pragma once

#include "formats/format_callbacks.h"

namespace kestrava {

// The workbench's callbacks for the conversions: progress on ProgressForm's
// bars (whether it is visible or not), the world palette from the chooser,
// messages and the replace question in message boxes titled "Kestrava". It
// holds nothing itself, so one object serves every call.
class WorkbenchCallbacks final : public FormatCallbacks {
public:
    void ResetRowProgress() override;
    void ReportRowProgress(std::int32_t RowsDone, std::int32_t RowsTotal) override;
    void ResetEntryProgress() override;
    void ReportEntryProgress(std::int32_t EntriesDone, std::int32_t EntriesTotal) override;
    std::string ChooseWorldPalette() override;
    void ShowMessage(const std::string& Text) override;
    bool ConfirmReplace(const std::string& Prompt) override;
};

} // namespace kestrava
