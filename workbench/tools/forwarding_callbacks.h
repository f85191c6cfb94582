#pragma once

#include "formats/format_callbacks.h"

namespace kestrava {

// Callbacks that hand every call on to `shown` (as a rule the workbench's own
// callbacks): a window that wants to see some of the calls derives from it and
// overrides just those, handing each on in turn.
class ForwardingCallbacks : public FormatCallbacks {
public:
    explicit ForwardingCallbacks(FormatCallbacks& shown) : shown_(shown) {}

    void ResetRowProgress() override { shown_.ResetRowProgress(); }
    void ReportRowProgress(std::int32_t RowsDone, std::int32_t RowsTotal) override
    {
        shown_.ReportRowProgress(RowsDone, RowsTotal);
    }
    void ResetEntryProgress() override { shown_.ResetEntryProgress(); }
    void ReportEntryProgress(std::int32_t EntriesDone, std::int32_t EntriesTotal) override
    {
        shown_.ReportEntryProgress(EntriesDone, EntriesTotal);
    }
    std::string ChooseWorldPalette() override { return shown_.ChooseWorldPalette(); }
    void ShowMessage(const std::string& Text) override { shown_.ShowMessage(Text); }
    bool ConfirmReplace(const std::string& Prompt) override { return shown_.ConfirmReplace(Prompt); }

private:
    FormatCallbacks& shown_;
};

} // namespace kestrava
