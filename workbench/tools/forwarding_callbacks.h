#pragma once

#include "formats/format_callbacks.h"

namespace kestrava {

// Callbacks that hand every call on to `shown` (as a rule the workbench's own
// callbacks): a window that wants to see some of the calls derives from it and
// overrides just those, handing each on in turn. Every call goes through
// Next(), for callbacks that must do something before any call is handed on.
class ForwardingCallbacks : public FormatCallbacks {
public:
    explicit ForwardingCallbacks(FormatCallbacks& shown) : shown_(shown) {}

    void ResetRowProgress() override { Next().ResetRowProgress(); }
    void ReportRowProgress(std::int32_t RowsDone, std::int32_t RowsTotal) override
    {
        Next().ReportRowProgress(RowsDone, RowsTotal);
    }
    void ResetEntryProgress() override { Next().ResetEntryProgress(); }
    void ReportEntryProgress(std::int32_t EntriesDone, std::int32_t EntriesTotal) override
    {
        Next().ReportEntryProgress(EntriesDone, EntriesTotal);
    }
    std::string ChooseWorldPalette() override { return Next().ChooseWorldPalette(); }
    void ShowMessage(const std::string& Text) override { Next().ShowMessage(Text); }
    bool ConfirmReplace(const std::string& Prompt) override { return Next().ConfirmReplace(Prompt); }

protected:
    // Where a call is handed on.
    virtual FormatCallbacks& Next() { return shown_; }
    FormatCallbacks& Shown() { return shown_; }

private:
    FormatCallbacks& shown_;
};

} // namespace kestrava
