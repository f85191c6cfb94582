#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QListWidget;

namespace kestrava {

class frmProgress;

// The batch pieces of the tool windows' drivers. A batch runs inside the
// "START" click, on the user-interface thread, to its end.

// What a step tells the pass: go on with the next entry, or end the run.
enum class Flow { Next, Stop };
using EntryStep = std::function<Flow(int row, const QString& name)>;
// Runs after every entry of the pass, selected or not, with the number of
// selected entries reached so far.
using AfterEntry = std::function<void(int done)>;

// Goes through `list` from its first entry to its last (the count taken before
// the pass) and runs `step` for each entry that is selected when the pass
// reaches it, with its row and its text as listed. A step that throws is told
// in a message naming the entry, and the pass goes on: one entry never ends
// the program. Returns the number of selected entries reached.
int PassOverSelected(const QListWidget& list, const EntryStep& step, const AfterEntry& afterEntry = {});

// Shows the progress window and draws it completely for as long as it lives;
// hides it at the end, however the batch ended. A null window is left alone.
class ProgressShown {
public:
    explicit ProgressShown(frmProgress* progress);
    ~ProgressShown();
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    frmProgress* progress_;
};

// The batch frame of the drivers with progress display: the progress window
// shown and drawn; the selected entries counted and the overall bar's range
// set to that count; the pass over the selection, where each selected entry
// counts as done and, with BatchCaption::BeforeStep, puts "Progress - " and
// its name into the caption before its step runs; after every entry the
// overall bar's position is the count done. At the end, also when a step
// failed or stopped the run, the caption is "Progress" again and the window
// hidden. With BatchCaption::ByStep the step sets the caption itself, with
// ShowBatchEntryCaption, where its window wants it.
enum class BatchCaption { BeforeStep, ByStep };
void RunProgressBatch(frmProgress* progress, const QListWidget& list, const EntryStep& step,
                      BatchCaption caption = BatchCaption::BeforeStep);
void ShowBatchEntryCaption(frmProgress* progress, const QString& name);

// Before a step that tells no progress while it handles `bytes` bytes (a
// member written byte for byte, a temporary file): when it may outlast a
// display frame, what the progress window holds back is drawn now, so that
// the step's caption is on the screen during the step, not after it.
void DrawBeforeSilentStep(frmProgress* progress, std::uint64_t bytes);

} // namespace kestrava
