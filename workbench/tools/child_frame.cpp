/*
 * Gives a non-sizable form's MDI sub-window the frame its ChildFrame names. The keeper watches the
 * form's own events, and on each parent change or show it sets the sub-window's flags and icon
 * once per sub-window, turning off rubber-band resizing for a tool window. On every pass it pins
 * the sub-window to its size hint.
 */
#include "tools/child_frame.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

namespace kestrava {
namespace {

constexpr Qt::WindowFlags FixedFlags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
constexpr Qt::WindowFlags ToolWindowFlags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

} // namespace

ChildFrameKeeper::ChildFrameKeeper(QWidget* form, ChildFrame frame) : QObject(form), form_(form), frame_(frame)
{
    form->installEventFilter(this);
}

bool ChildFrameKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        Apply();
    // Returning false leaves each event to the form's own handling.
    return false;
}

void ChildFrameKeeper::Apply()
{
    auto* frame = qobject_cast<QMdiSubWindow*>(form_->parentWidget());
    if (!frame)
        return;
    // framedBy_ is a QPointer, so a destroyed sub-window reads as null, and a new sub-window is
    // framed again.
    if (framedBy_ != frame) {
        framedBy_ = frame;
        frame->setWindowFlags(frame_ == ChildFrame::Fixed ? FixedFlags : ToolWindowFlags);
        if (frame_ == ChildFrame::ToolWindow)
            frame->setOption(QMdiSubWindow::RubberBandResize, false);
        frame->setWindowIcon(form_->windowIcon());
    }
    // The size is pinned only while the sub-window is not minimized, and setFixedSize is skipped
    // when both limits already match the hint.
    if (!frame->isMinimized()) {
        const QSize size = frame->sizeHint();
        if (frame->minimumSize() != size || frame->maximumSize() != size)
            frame->setFixedSize(size);
    }
}

} // namespace kestrava
