/*
 * Sends the conversions' progress, palette choice, messages and replace questions to the
 * workbench's screens. Row progress goes to ProgressForm's second bar and entry progress to its
 * first, and each call does nothing while ProgressForm is null. Every report sets the bar's
 * maximum again, so a total that changes between calls is followed.
 */
#include "tools/workbench_callbacks.h"

#include "base/file_paths.h"
#include "forms/window_drawing.h"
#include "tools/frm_progress.h"
#include "tools/palette_chooser.h"
#include "tools/progress_form.h"
#include "widgets/message_box.h"

namespace kestrava {
namespace {

ProgressBar* OverallBar()
{
    return Module1::ProgressForm ? Module1::ProgressForm->ProgressBar1 : nullptr;
}

ProgressBar* RowBar()
{
    return Module1::ProgressForm ? Module1::ProgressForm->ProgressBar2 : nullptr;
}

void Reset(ProgressBar* bar)
{
    if (!bar)
        return;
    bar->SetMin(0);
    bar->SetValue(0);
}

void Report(ProgressBar* bar, std::int32_t done, std::int32_t total)
{
    // Without a progress form there is no bar, and the report is dropped.
    if (!bar)
        return;
    bar->SetMax(static_cast<float>(total));
    // A report of 3 of 12 sets the maximum to 12 and the value to 3.
    bar->SetValue(static_cast<float>(done));
}

} // namespace

void WorkbenchCallbacks::ResetRowProgress() { Reset(RowBar()); }

void WorkbenchCallbacks::ReportRowProgress(std::int32_t RowsDone, std::int32_t RowsTotal)
{
    Report(RowBar(), RowsDone, RowsTotal);
}

void WorkbenchCallbacks::ResetEntryProgress() { Reset(OverallBar()); }

void WorkbenchCallbacks::ReportEntryProgress(std::int32_t EntriesDone, std::int32_t EntriesTotal)
{
    Report(OverallBar(), EntriesDone, EntriesTotal);
}

std::string WorkbenchCallbacks::ChooseWorldPalette()
{
    // The batch waits on the user from here: what it has reached is on screen.
    FramePacer::DrawAllWaiting();
    return kestrava::ChooseWorldPalette().toStdString();
}

void WorkbenchCallbacks::ShowMessage(const std::string& Text)
{
    ShowMessageBox(nullptr, FromRoutineText(Text));
}

bool WorkbenchCallbacks::ConfirmReplace(const std::string& Prompt)
{
    // Only a Yes answer gives true; any other answer counts as a refusal.
    return ShowMessageBox(nullptr, FromRoutineText(Prompt), MessageButtons::YesNo) == MessageAnswer::Yes;
}

} // namespace kestrava
