#include "tools/batch.h"

#include "base/file_paths.h"
#include "base/workbench_messages.h"
#include "tools/frm_progress.h"
#include "tools/workbench_callbacks.h"

#include <QListWidget>

#include <exception>

namespace kestrava {
namespace {

void TellFailure(const QString& name, const std::string& what)
{
    WorkbenchCallbacks callbacks;
    callbacks.ShowMessage(RoutineText(workbench_messages::CannotProcess(name, FromRoutineText(what))));
}

// Sets the caption back when the frame ends, before the window hides.
class CaptionReset {
public:
    explicit CaptionReset(frmProgress* progress) : progress_(progress) {}
    ~CaptionReset()
    {
        if (progress_)
            progress_->SetCaption(QStringLiteral("Progress"));
    }

private:
    frmProgress* progress_;
};

int CountSelected(const QListWidget& list)
{
    int selected = 0;
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->isSelected())
            ++selected;
    }
    return selected;
}

} // namespace

int PassOverSelected(const QListWidget& list, const EntryStep& step, const AfterEntry& afterEntry)
{
    const int entries = list.count();
    int done = 0;
    bool stopped = false;
    for (int row = 0; row < entries && !stopped; ++row) {
        const QListWidgetItem* entry = list.item(row);
        if (entry && entry->isSelected()) {
            ++done;
            const QString name = entry->text();
            try {
                stopped = step(row, name) == Flow::Stop;
            } catch (const std::exception& failure) {
                // The routines report their own failures; anything else that
                // goes wrong with one entry is told, and the pass goes on.
                TellFailure(name, failure.what());
            } catch (...) {
                TellFailure(name, "an unexpected error");
            }
        }
        if (afterEntry)
            afterEntry(done);
    }
    return done;
}

ProgressShown::ProgressShown(frmProgress* progress) : progress_(progress)
{
    if (progress_)
        progress_->ShowForBatch();
}

ProgressShown::~ProgressShown()
{
    if (progress_)
        progress_->HideAfterBatch();
}

void ShowBatchEntryCaption(frmProgress* progress, const QString& name)
{
    if (progress)
        progress->SetCaption(QStringLiteral("Progress - ") + ShownText(name));
}

void DrawBeforeSilentStep(frmProgress* progress, std::uint64_t bytes)
{
    // A few milliseconds of writing on a fast disk, about a frame on a slow
    // one: a smaller step ends before what waits is much late, and many small
    // members keep to one drawing a frame.
    constexpr std::uint64_t SilentStepBytes = 4u << 20;
    if (progress && bytes >= SilentStepBytes)
        progress->Pacer()->DrawWaiting();
}

void RunProgressBatch(frmProgress* progress, const QListWidget& list, const EntryStep& step, BatchCaption caption)
{
    const ProgressShown shown(progress);
    const CaptionReset reset(progress);
    if (progress)
        progress->SetOverallRange(CountSelected(list));
    PassOverSelected(
        list,
        [&](int row, const QString& name) {
            if (caption == BatchCaption::BeforeStep)
                ShowBatchEntryCaption(progress, name);
            return step(row, name);
        },
        [progress](int done) {
            if (progress)
                progress->SetOverallPosition(done);
        });
}

} // namespace kestrava
