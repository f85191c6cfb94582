#pragma once

#include "format_callbacks.h"
#include "shown_name.h"

#include <iostream>
#include <string>

namespace kestrava {

// Callbacks for running a routine without windows: one line per call on `out`,
// the questions answered from the options. A message names files, so it is
// shown as ShownName.
class PlainCallbacks : public FormatCallbacks {
public:
    PlainCallbacks(std::ostream& out, bool trace, std::string world, bool replace)
        : out_(out), trace_(trace), world_(std::move(world)), replace_(replace)
    {
    }

    void ResetRowProgress() override
    {
        if (trace_)
            out_ << "ResetRowProgress\n";
    }
    void ReportRowProgress(std::int32_t RowsDone, std::int32_t RowsTotal) override
    {
        if (trace_)
            out_ << "ReportRowProgress " << RowsDone << ' ' << RowsTotal << '\n';
    }
    void ResetEntryProgress() override
    {
        if (trace_)
            out_ << "ResetEntryProgress\n";
    }
    void ReportEntryProgress(std::int32_t EntriesDone, std::int32_t EntriesTotal) override
    {
        if (trace_)
            out_ << "ReportEntryProgress " << EntriesDone << ' ' << EntriesTotal << '\n';
    }
    std::string ChooseWorldPalette() override
    {
        out_ << "ChooseWorldPalette\n";
        return world_;
    }
    void ShowMessage(const std::string& Text) override { out_ << "ShowMessage " << ShownName(Text) << '\n'; }
    bool ConfirmReplace(const std::string& Prompt) override
    {
        out_ << "ConfirmReplace " << ShownName(Prompt) << '\n';
        return replace_;
    }

private:
    std::ostream& out_;
    bool trace_;
    std::string world_;
    bool replace_;
};

} // namespace kestrava
